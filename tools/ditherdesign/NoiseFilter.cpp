/*
 * Computes the noise transfer function's dB curve at the 65 stored points, tests whether every
 * zero of H lies inside a given radius, and finds the largest zero radius by bisecting on that
 * test. NoiseFilterZeroRadius calls NoiseFilterZerosWithin once per step.
 */
#include "NoiseFilter.h"

#include <cmath>
#include <complex>

std::vector<double> NoiseCurveDb(const std::vector<float>& b)
{
    std::vector<double> curve(kCurvePoints);
    for (int j = 0; j < kCurvePoints; ++j)
    {
        // x_j / rate = j / 128: the curve does not depend on the rate itself.
        const double w = 2.0 * M_PI * double(j) / 128.0;
        std::complex<double> h = 1.0;
        for (size_t k = 0; k < b.size(); ++k)
            h -= double(b[k]) * std::polar(1.0, -w * double(k + 1));
        curve[size_t(j)] = 20.0 * std::log10(std::abs(h));
    }
    return curve;
}

bool NoiseFilterZerosWithin(const std::vector<float>& b, double radius)
{
    // a[0] = 1, a[k] = -b[k-1] / radius^k: the zeros of this polynomial are
    // those of H divided by the radius.
    std::vector<double> a(b.size() + 1);
    a[0] = 1.0;
    double scale = 1.0;
    for (size_t k = 1; k < a.size(); ++k)
    {
        scale /= radius;
        a[k] = -double(b[k - 1]) * scale;
    }
    // Each step takes a[p] as a reflection coefficient, and any magnitude of 1 or more fails. With
    // no coefficients the loop never runs, so every radius passes.
    for (size_t p = a.size() - 1; p >= 1; --p)
    {
        const double kp = a[p];
        if (!(std::fabs(kp) < 1.0))
            return false;
        const double den = 1.0 - kp * kp;
        std::vector<double> down(p);
        down[0] = 1.0;
        for (size_t i = 1; i < p; ++i)
            down[i] = (a[i] - kp * a[p - i]) / den;
        a.swap(down);
    }
    return true;
}

double NoiseFilterZeroRadius(const std::vector<float>& b)
{
    double lo = 0.0;
    double hi = 1.0;
    if (!NoiseFilterZerosWithin(b, hi))
    {
        // Doubling brackets zeros outside the unit circle, for example 1 then 2 then 4, leaving lo
        // = 2 once 4 passes.
        while (!NoiseFilterZerosWithin(b, hi))
            hi *= 2.0;
        lo = hi / 2.0;
    }
    while (hi - lo > 1e-7)
    {
        const double mid = 0.5 * (lo + hi);
        if (NoiseFilterZerosWithin(b, mid))
            hi = mid;
        else
            lo = mid;
    }
    // hi always passes the test, so it is the returned bound.
    return hi;
}
