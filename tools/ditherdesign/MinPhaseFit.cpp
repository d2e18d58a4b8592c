#include "MinPhaseFit.h"

#include "Fft.h"
#include "NoiseFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr int kHalf = kFftSize / 2;

double AnchorLevel(const CurveAnchor& a, const std::vector<double>& curve)
{
    switch (a.kind)
    {
        case CurveAnchor::kLowest:
            return *std::min_element(curve.begin(), curve.end());
        case CurveAnchor::kHighest:
            return *std::max_element(curve.begin(), curve.end());
        case CurveAnchor::kAtPoint:
            break;
    }
    return curve[size_t(a.point)];
}

// Solves m x = rhs in place (Gaussian elimination, partial pivoting).
bool SolveLinear(std::vector<std::vector<double>> m, std::vector<double>& rhs)
{
    const size_t n = rhs.size();
    for (size_t c = 0; c < n; ++c)
    {
        size_t pivot = c;
        for (size_t row = c + 1; row < n; ++row)
        {
            if (std::fabs(m[row][c]) > std::fabs(m[pivot][c]))
                pivot = row;
        }
        if (!(std::fabs(m[pivot][c]) > 1e-300))
            return false;
        std::swap(m[c], m[pivot]);
        std::swap(rhs[c], rhs[pivot]);
        for (size_t row = c + 1; row < n; ++row)
        {
            const double f = m[row][c] / m[c][c];
            for (size_t k = c; k < n; ++k)
                m[row][k] -= f * m[c][k];
            rhs[row] -= f * rhs[c];
        }
    }
    for (size_t c = n; c-- > 0;)
    {
        for (size_t k = c + 1; k < n; ++k)
            rhs[c] -= m[c][k] * rhs[k];
        rhs[c] /= m[c][c];
    }
    return true;
}

// Levenberg-Marquardt on the coefficients themselves: the curve's level in
// dB fitted to the target at twice the curve's density, with the anchors, and
// the lowest and highest levels at every curve point, held by heavy weights.
class LogFit
{
public:
    LogFit(const std::vector<double>& target, int taps, const std::vector<CurveAnchor>& anchors,
           double anchorWeight)
        : n(size_t(taps)), anchorList(anchors), weight2(anchorWeight * anchorWeight),
          cosTab(kFitPoints * n), sinTab(kFitPoints * n)
    {
        for (size_t i = 0; i < kFitPoints; ++i)
        {
            fitTarget[i] = target[i * (kHalf / (kFitPoints - 1))];
            const double w = M_PI * double(i) / double(kFitPoints - 1);
            for (size_t k = 0; k < n; ++k)
            {
                cosTab[i * n + k] = std::cos(w * double(k + 1));
                sinTab[i * n + k] = std::sin(w * double(k + 1));
            }
        }
    }

    FitResult Run(std::vector<double> b) const
    {
        double lambda = 1e-3;
        Point pts[kFitPoints];
        double cost = Evaluate(b, pts, false);
        std::vector<double> normal(n * n);
        std::vector<double> grad(n);
        int iter = 0;
        for (bool done = false; iter < kMaxIterations && !done; ++iter)
        {
            Evaluate(b, pts, true);
            // Every residual row of a point shares the point's derivative, so
            // the normal equations need one rank-1 update per point.
            std::fill(normal.begin(), normal.end(), 0.0);
            std::fill(grad.begin(), grad.end(), 0.0);
            for (const Point& p : pts)
            {
                for (size_t r = 0; r < n; ++r)
                {
                    grad[r] += p.pull * p.deriv[r];
                    const double scaled = p.weight2 * p.deriv[r];
                    for (size_t c = r; c < n; ++c)
                        normal[r * n + c] += scaled * p.deriv[c];
                }
            }
            bool accepted = false;
            for (; !accepted && lambda < 1e12; lambda *= 4.0)
            {
                std::vector<std::vector<double>> m(n, std::vector<double>(n));
                for (size_t r = 0; r < n; ++r)
                {
                    for (size_t c = 0; c < n; ++c)
                        m[r][c] = r <= c ? normal[r * n + c] : normal[c * n + r];
                    m[r][r] *= 1.0 + lambda;
                }
                std::vector<double> step = grad;
                if (!SolveLinear(std::move(m), step))
                    continue;
                std::vector<double> next = b;
                for (size_t k = 0; k < n; ++k)
                    next[k] -= step[k];
                const double nextCost = Evaluate(next, pts, false);
                if (nextCost < cost)
                {
                    done = cost - nextCost < 1e-8 * cost;
                    b = std::move(next);
                    cost = nextCost;
                    lambda = std::max(lambda / 12.0, 1e-12); // /3 after the loop's *4
                    accepted = true;
                }
            }
            if (!accepted)
                break;
        }
        FitResult out;
        for (double v : b)
            out.b.push_back(float(v));
        out.curve = NoiseCurveDb(out.b);
        out.worstAnchorError = 0.0;
        for (const auto& a : anchorList)
            out.worstAnchorError =
                std::max(out.worstAnchorError, std::fabs(AnchorLevel(a, out.curve) - a.db));
        return out;
    }

private:
    // Twice the curve's density: the fit also holds the curve between its
    // points.
    static constexpr size_t kFitPoints = 2 * (kCurvePoints - 1) + 1;
    // Enough for every figure to settle well inside 0.01 dB.
    static constexpr int kMaxIterations = 40;

    struct Point
    {
        double weight2; // sum of the squared weights of its residual rows
        double pull;    // sum of weight^2 x residual over its rows
        std::vector<double> deriv;
    };

    // Sum of squared residuals; fills each point's rows when withRows.
    double Evaluate(const std::vector<double>& b, Point* pts, bool withRows) const
    {
        constexpr double kDbPerLn2 = 10.0 / M_LN10; // dB per unit of ln |H|^2
        double level[kFitPoints];
        double re[kFitPoints];
        double im[kFitPoints];
        for (size_t i = 0; i < kFitPoints; ++i)
        {
            double hr = 1.0;
            double hi = 0.0;
            for (size_t k = 0; k < n; ++k)
            {
                hr -= b[k] * cosTab[i * n + k];
                hi += b[k] * sinTab[i * n + k];
            }
            re[i] = hr;
            im[i] = hi;
            level[i] = kDbPerLn2 * std::log(hr * hr + hi * hi);
        }
        double cost = 0.0;
        double w2[kFitPoints];
        double pull[kFitPoints];
        const auto add = [&](size_t i, double r, double wt2)
        {
            cost += wt2 * r * r;
            w2[i] += wt2;
            pull[i] += wt2 * r;
        };
        for (size_t i = 0; i < kFitPoints; ++i)
        {
            w2[i] = 0.0;
            pull[i] = 0.0;
            add(i, level[i] - fitTarget[i], 1.0);
        }
        for (const auto& a : anchorList)
        {
            add(size_t(a.point) * 2, level[size_t(a.point) * 2] - a.db, weight2);
            if (a.kind == CurveAnchor::kAtPoint)
                continue;
            for (size_t j = 0; j < size_t(kCurvePoints); ++j)
            {
                const double over = level[2 * j] - a.db;
                if (a.kind == CurveAnchor::kLowest ? over < 0.0 : over > 0.0)
                    add(2 * j, over, weight2);
            }
        }
        if (!withRows)
            return cost;
        for (size_t i = 0; i < kFitPoints; ++i)
        {
            Point& p = pts[i];
            p.weight2 = w2[i];
            p.pull = pull[i];
            p.deriv.resize(n);
            const double scale = -2.0 * kDbPerLn2 / (re[i] * re[i] + im[i] * im[i]);
            // d|H|^2/db_k = -2 Re(conj(H) e^{-iw(k+1)}).
            for (size_t k = 0; k < n; ++k)
                p.deriv[k] = scale * (re[i] * cosTab[i * n + k] - im[i] * sinTab[i * n + k]);
        }
        return cost;
    }

    size_t n;
    const std::vector<CurveAnchor>& anchorList;
    double weight2;
    double fitTarget[kFitPoints];
    std::vector<double> cosTab, sinTab;
};
} // namespace

std::vector<float> MinPhaseTaps(const std::vector<double>& targetDb, int taps)
{
    // Real cepstrum of the log magnitude (natural log).
    std::vector<std::complex<double>> buf(kFftSize);
    const double toNeper = std::log(10.0) / 20.0;
    for (int k = 0; k <= kHalf; ++k)
        buf[size_t(k)] = targetDb[size_t(k)] * toNeper;
    for (int k = kHalf + 1; k < kFftSize; ++k)
        buf[size_t(k)] = buf[size_t(kFftSize - k)];
    FftTransform(buf, true);
    // Fold the anti-causal half onto the causal one: the minimum-phase
    // cepstrum. Dropping c[0] removes the mean log level, which a monic
    // minimum-phase filter must have at zero.
    buf[0] = 0.0;
    for (int n = 1; n < kHalf; ++n)
        buf[size_t(n)] = 2.0 * buf[size_t(n)].real();
    buf[size_t(kHalf)] = buf[size_t(kHalf)].real();
    for (int n = kHalf + 1; n < kFftSize; ++n)
        buf[size_t(n)] = 0.0;
    FftTransform(buf, false);
    for (auto& v : buf)
        v = std::exp(v);
    FftTransform(buf, true);
    // Truncated to T + 1 taps and made monic.
    const double h0 = buf[0].real();
    std::vector<float> b(static_cast<size_t>(taps));
    for (int k = 0; k < taps; ++k)
        b[size_t(k)] = float(-buf[size_t(k + 1)].real() / h0);
    return b;
}

FitResult FitNoiseFilter(const std::vector<double>& targetDb, int taps,
                         const std::vector<CurveAnchor>& anchors, double anchorWeight)
{
    const std::vector<float> start = MinPhaseTaps(targetDb, taps);
    return LogFit(targetDb, taps, anchors, anchorWeight)
        .Run(std::vector<double>(start.begin(), start.end()));
}
