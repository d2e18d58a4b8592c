/*
 * Implements element-wise float and double arithmetic, format conversion and range checks over
 * channel buffers. Each multi-channel _mc form runs the matching one-channel function over
 * channels 0 to nch−1 through EachChannel. The channel pointers come from the caller, and the
 * length is the same for every channel. Most lengths are unsigned 64-bit. The windowing and sum
 * functions take int, so a zero or negative n does nothing.
 */
#include "util/ArrayMath.h"

#include "util/ArrayLib.h"

namespace
{
// Runs a per-channel operation over channels 0..nch-1.
template <typename Fn>
void EachChannel(int nch, Fn fn)
{
    for (int c = 0; c < nch; ++c)
        fn(c);
}

template <typename D, typename S>
void ConvertCopy(D* dst, const S* src, uint64_t n)
{
    // Each element is converted by static_cast, so a double too large for float follows the
    // language's conversion rules.
    for (uint64_t i = 0; i < n; ++i)
        dst[i] = static_cast<D>(src[i]);
}
} // namespace

void f_add(float* dst, const float* src, uint64_t n)
{
    // Accumulates in place: dst becomes dst plus src, sample by sample.
    for (uint64_t i = 0; i < n; ++i)
        dst[i] += src[i];
}
void f_sub(float* dst, const float* src, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i)
        dst[i] -= src[i];
}
void f_add_mc(float** dst, float** src, int nch, uint64_t n)
{
    EachChannel(nch, [&](int c) { f_add(dst[c], src[c], n); });
}
void f_sub_mc(float** dst, float** src, int nch, uint64_t n)
{
    EachChannel(nch, [&](int c) { f_sub(dst[c], src[c], n); });
}
void d_add(double* dst, const double* src, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i)
        dst[i] += src[i];
}
void d_add_mc(double** dst, double** src, int nch, uint64_t n)
{
    EachChannel(nch, [&](int c) { d_add(dst[c], src[c], n); });
}

void f_mix(float* dst, const float* a, const float* b, uint64_t n)
{
    // Averages the two inputs. For example, a = 1.0 and b = 0.5 give 0.75.
    for (uint64_t i = 0; i < n; ++i)
        dst[i] = (a[i] + b[i]) * 0.5f;
}
void f_mono_mix(float* dst, const float* a, const float* b, uint64_t n)
{
    // The sum is taken in float, then scaled by the constant in double and narrowed back to float.
    for (uint64_t i = 0; i < n; ++i)
        dst[i] = static_cast<float>((a[i] + b[i]) * 0.707106781);
}

void f_window(float* buf, const float* win, int n)
{
    // Scales each sample by the matching window value. The window is shared by every channel in
    // f_window_mc.
    for (int i = 0; i < n; ++i)
        buf[i] *= win[i];
}
void f_window_mc(float** buf, const float* win, int nch, int n)
{
    EachChannel(nch, [&](int c) { f_window(buf[c], win, n); });
}
void f_add_window(float* dst, const float* src, const float* win, int n)
{
    // Adds the windowed source onto dst instead of replacing it.
    for (int i = 0; i < n; ++i)
        dst[i] += src[i] * win[i];
}
double f_sum(const float* buf, int n)
{
    // The sum is kept in double, so a long float buffer loses less precision. An empty buffer
    // gives 0.
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += buf[i];
    return s;
}

void f_copy_mul_scalar(float* dst, const float* src, uint64_t n, float k)
{
    for (uint64_t i = 0; i < n; ++i)
        dst[i] = src[i] * k;
}
void f_copy_add_scalar(float* dst, const float* src, uint64_t n, float k)
{
    for (uint64_t i = 0; i < n; ++i)
        dst[i] = src[i] + k;
}
void f_mul_scalar(float* buf, uint64_t n, float k)
{
    // Scales in place by passing the same buffer as source and destination. This works because
    // each element is read before it is written.
    f_copy_mul_scalar(buf, buf, n, k);
}
void f_mul_scalar_mc(float** buf, uint64_t n, int nch, float k)
{
    EachChannel(nch, [&](int c) { f_mul_scalar(buf[c], n, k); });
}

void f_clear_mc(float** buf, int nch, uint64_t n)
{
    EachChannel(nch, [&](int c) { f_clear(buf[c], n); });
}
void f_copy_mc(float** dst, float** src, int nch, uint64_t n)
{
    EachChannel(nch,
                [&](int c)
                {
                    // A channel whose destination and source pointers match is left alone instead
                    // of being copied onto itself.
                    if (dst[c] != src[c])
                        f_copy(dst[c], src[c], n);
                });
}
void f_copy_modulate(float* dst, const float* a, const float* b, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i)
        dst[i] = a[i] * b[i];
}
void f_copy_modulate_mc(float** dst, float** src, const float* mod, int nch, uint64_t n)
{
    EachChannel(nch, [&](int c) { f_copy_modulate(dst[c], src[c], mod, n); });
}

void f_shuffle(float* a, float* b, uint64_t n, float k)
{
    for (uint64_t i = 0; i < n; ++i)
    {
        // Both inputs are read before either is written, since a and b are updated in place. With
        // x = 3, y = 1 and k = 0.5, a becomes 2 and b becomes 1.
        const float x = a[i];
        const float y = b[i];
        a[i] = (x + y) * k;
        b[i] = (x - y) * k;
    }
}

int f_check_buf(const float* buf, uint64_t n, float limit)
{
    // Stops at the first sample outside ±limit and returns 0. Returns 1 only when every sample is
    // in range.
    for (uint64_t i = 0; i < n; ++i)
        if (buf[i] < -limit || buf[i] > limit)
            return 0;
    return 1;
}
int f_check_buf_mc(float** buf, int nch, uint64_t n, float limit)
{
    // One failing channel makes the whole check fail. The remaining channels are not examined.
    for (int c = 0; c < nch; ++c)
        if (!f_check_buf(buf[c], n, limit))
            return 0;
    return 1;
}

void f_l_copy(float* dst, const int32_t* src, uint64_t n)
{
    // Maps int32 full scale to about ±1.0: 2147483647 gives 1.0, and 1073741824 gives about 0.5.
    // The product is formed in double, then narrowed to float.
    constexpr double kScale = 1.0 / 2147483647.0;
    for (uint64_t i = 0; i < n; ++i)
        dst[i] = static_cast<float>(src[i] * kScale);
}
void d_f_copy(double* dst, const float* src, uint64_t n)
{
    ConvertCopy(dst, src, n);
}
void f_d_copy(float* dst, const double* src, uint64_t n)
{
    // Narrows double to float, so precision beyond float's is lost.
    ConvertCopy(dst, src, n);
}
void d_f_copy_mc(double** dst, float** src, int nch, uint64_t n)
{
    EachChannel(nch, [&](int c) { d_f_copy(dst[c], src[c], n); });
}
void f_d_copy_mc(float** dst, double** src, int nch, uint64_t n)
{
    EachChannel(nch, [&](int c) { f_d_copy(dst[c], src[c], n); });
}
