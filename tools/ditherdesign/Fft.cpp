/*
 * Computes an in-place iterative radix-2 FFT. It first reorders the data into bit-reversed order,
 * then combines it in butterfly passes whose length doubles from 2 to n. The twiddle table is
 * cached, and the inverse transform conjugates each twiddle and divides by n. The length must be a
 * power of two.
 */
#include "Fft.h"

#include <cmath>
#include <utility>

namespace
{
// Twiddles e^{-i 2 pi k / n} for k < n / 2, each from its own cos/sin so that
// no rounding accumulates; kept for the last length used (the design uses one).
const std::vector<std::complex<double>>& Twiddles(size_t n)
{
    static std::vector<std::complex<double>> table;
    // The table is rebuilt only when the length changes.
    if (table.size() != n / 2)
    {
        table.resize(n / 2);
        for (size_t k = 0; k < n / 2; ++k)
        {
            const double angle = -2.0 * M_PI * double(k) / double(n);
            table[k] = {std::cos(angle), std::sin(angle)};
        }
    }
    return table;
}
} // namespace

void FftTransform(std::vector<std::complex<double>>& data, bool inverse)
{
    const size_t n = data.size();
    const auto& tw = Twiddles(n);
    // j is kept as the bit-reverse of i by carrying from the top bit down. Swapping only when i <
    // j exchanges each pair once.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        // A pass of length len needs e^{-i2πk/len}, which is entry k x n/len. For example, with n
        // = 8 and len = 4 the stride is 2, so the pass uses tw[0] and tw[2].
        const size_t stride = n / len;
        for (size_t start = 0; start < n; start += len)
        {
            for (size_t k = 0; k < len / 2; ++k)
            {
                const std::complex<double> w = inverse ? std::conj(tw[k * stride]) : tw[k * stride];
                const std::complex<double> a = data[start + k];
                const std::complex<double> b = data[start + k + len / 2] * w;
                data[start + k] = a + b;
                data[start + k + len / 2] = a - b;
            }
        }
    }
    if (inverse)
    {
        for (auto& v : data)
            v /= double(n);
    }
}
