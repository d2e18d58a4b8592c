#include "Pchip.h"

#include <algorithm>
#include <cmath>
#include <utility>

Pchip::Pchip(std::vector<double> x, std::vector<double> y)
    : xs(std::move(x)), ys(std::move(y)), slopes(xs.size(), 0.0)
{
    const size_t n = xs.size();
    if (n < 2)
        return;
    std::vector<double> h(n - 1), d(n - 1);
    for (size_t i = 0; i + 1 < n; ++i)
    {
        h[i] = xs[i + 1] - xs[i];
        d[i] = (ys[i + 1] - ys[i]) / h[i];
    }
    for (size_t i = 1; i + 1 < n; ++i)
    {
        // A point where the secants change sign is an extremum: flat there.
        if (d[i - 1] * d[i] > 0.0)
        {
            const double w1 = 2.0 * h[i] + h[i - 1];
            const double w2 = h[i] + 2.0 * h[i - 1];
            slopes[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i]);
        }
    }
    // The curve's ends are 0 Hz and half the rate, where a spectrum is even:
    // a zero slope there keeps the curve smooth across them.
    slopes[0] = 0.0;
    slopes[n - 1] = 0.0;
}

double Pchip::Eval(double x) const
{
    if (x <= xs.front())
        return ys.front();
    if (x >= xs.back())
        return ys.back();
    const size_t i = size_t(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin()) - 1;
    const double h = xs[i + 1] - xs[i];
    const double t = (x - xs[i]) / h;
    const double t2 = t * t;
    const double t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * ys[i] + (t3 - 2 * t2 + t) * h * slopes[i] +
           (-2 * t3 + 3 * t2) * ys[i + 1] + (t3 - t2) * h * slopes[i + 1];
}
