#pragma once

// Welch's estimate of a signal's power spectrum with the project's own
// transform, for the tests that measure the dither's noise.

#include "ditherdesign/Fft.h"

#include <cmath>
#include <complex>
#include <vector>

// The mean power of bins 0..seg/2 over Hann-windowed periodograms of seg
// points (a power of two) overlapping by half, scaled so that white noise of
// variance v reads v in every bin.
inline std::vector<double> WelchPsd(const std::vector<double>& x, size_t seg)
{
    std::vector<double> win(seg);
    double winPower = 0.0;
    for (size_t i = 0; i < seg; ++i)
    {
        win[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(seg));
        winPower += win[i] * win[i];
    }
    std::vector<double> psd(seg / 2 + 1, 0.0);
    size_t segments = 0;
    for (size_t at = 0; at + seg <= x.size(); at += seg / 2, ++segments)
    {
        std::vector<std::complex<double>> buf(seg);
        for (size_t i = 0; i < seg; ++i)
            buf[i] = x[at + i] * win[i];
        FftTransform(buf, false);
        for (size_t k = 0; k <= seg / 2; ++k)
            psd[k] += std::norm(buf[k]) / winPower;
    }
    for (double& p : psd)
        p /= double(segments > 0 ? segments : 1);
    return psd;
}
