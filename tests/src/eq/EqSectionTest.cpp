#include "EqTestCoeff.h"
#include "eq/EqDesign1.h"
#include "eq/EqDesign2.h"
#include "eq/EqSection1.h"
#include "eq/EqSection2.h"
#include "eq/EqShelf2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double kFs = 48000.0;

std::vector<float> Sine(double f, size_t n, double amp = 0.5)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amp * std::sin(2.0 * M_PI * f * static_cast<double>(i) / kFs));
    return x;
}

// A test signal with some of everything, different per channel.
std::vector<float> Noise(size_t n, unsigned seed)
{
    std::vector<float> x(n);
    unsigned s = seed * 2654435761u + 1u;
    for (auto& v : x)
    {
        s = s * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<int>(s >> 8) - (1 << 23)) / static_cast<float>(1 << 24);
    }
    return x;
}

// Amplitude of a settled sine from its power over whole cycles at the end.
double AmplitudeOfTail(const std::vector<float>& y, size_t tail)
{
    double sum = 0.0;
    for (size_t i = y.size() - tail; i < y.size(); ++i)
        sum += static_cast<double>(y[i]) * y[i];
    return std::sqrt(2.0 * sum / static_cast<double>(tail));
}
} // namespace

TEST(EqSection, SteadySinesComeOutAtTheDesignsGain)
{
    // A sine at the design frequency (a whole number of samples per cycle)
    // settles at the amplitude the transfer function promises.
    const double f = 1000.0;
    const std::vector<float> x = Sine(f, 48000);
    const struct
    {
        Eq2Coeff k;
        double wantDb;
    } cases[] = {
        {EqMapParametric(kFs, f, 1.0, 6.0, 1.0), 6.0},
        {EqMapParametric(kFs, f, 0.5, -12.0, 1.0), -12.0},
        {EqMapBandPass(kFs, f, 1.0, 1.0), 0.0},
        {EqMapLowShelf2(kFs, f, 6.0, 1.0), 3.0},
    };
    for (const auto& c : cases)
    {
        std::vector<float> y(x.size());
        double state[2] = {0.0, 0.0};
        Eq2ProcNoInterp(x.data(), y.data(), x.size(), &c.k, state);
        EXPECT_NEAR(20.0 * std::log10(AmplitudeOfTail(y, 480) / 0.5), c.wantDb, 0.01) << c.wantDb;
    }
    const Eq1Coeff lp = EqMap1PLowPass(kFs, f, 1.0);
    std::vector<float> y(x.size());
    double w1 = 0.0;
    Eq1ProcNoInterp(x.data(), y.data(), x.size(), &lp, &w1);
    EXPECT_NEAR(20.0 * std::log10(AmplitudeOfTail(y, 480) / 0.5), -3.0103, 0.01);
}

TEST(EqSection, ChannelFormsAgreeWithOneChannelRuns)
{
    // Every multichannel form filters each channel on its own state exactly
    // as the one-channel processor does, in place or not, and moves the
    // channel cursors on by the samples done.
    const size_t n = 300;
    const Eq2Coeff k2 = EqMapParametric(kFs, 3000.0, 1.5, 9.0, 0.7);
    const Eq1Coeff k1 = EqMapHighShelf(kFs, 3000.0, -7.0, 0.7);
    const std::vector<float> x[3] = {Noise(n, 1), Noise(n, 2), Noise(n, 3)};

    std::vector<float> want2[3], want1[3];
    for (int c = 0; c < 3; ++c)
    {
        want2[c].resize(n);
        want1[c].resize(n);
        double s2[2] = {0.0, 0.0};
        double s1 = 0.0;
        Eq2ProcNoInterp(x[c].data(), want2[c].data(), n, &k2, s2);
        Eq1ProcNoInterp(x[c].data(), want1[c].data(), n, &k1, &s1);
    }

    // Mx, in place, in two calls.
    std::vector<float> buf2[3] = {x[0], x[1], x[2]};
    std::vector<float> buf1[3] = {x[0], x[1], x[2]};
    float* p2[3] = {buf2[0].data(), buf2[1].data(), buf2[2].data()};
    float* p1[3] = {buf1[0].data(), buf1[1].data(), buf1[2].data()};
    double st2[6] = {};
    double st1[3] = {};
    Eq2MxProcNoInterp(3, p2, p2, 100, &k2, st2);
    Eq2MxProcNoInterp(3, p2, p2, n - 100, &k2, st2);
    Eq1MxProcNoInterp(3, p1, p1, 100, &k1, st1);
    Eq1MxProcNoInterp(3, p1, p1, n - 100, &k1, st1);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(p2[c], buf2[c].data() + n);
        EXPECT_EQ(buf2[c], want2[c]) << c;
        EXPECT_EQ(buf1[c], want1[c]) << c;
    }

    // Interleaved.
    std::vector<float> il(3 * n), out2(3 * n), out1(3 * n);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            il[3 * i + c] = x[c][i];
    double is2[6] = {};
    double is1[3] = {};
    Eq2MxILeafProcNoInterp(3, il.data(), out2.data(), n, &k2, is2);
    Eq1MxILeafProcNoInterp(3, il.data(), out1.data(), n, &k1, is1);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
        {
            ASSERT_EQ(out2[3 * i + c], want2[c][i]) << c << " " << i;
            ASSERT_EQ(out1[3 * i + c], want1[c][i]) << c << " " << i;
        }
}

TEST(EqSection, SweepStepsTheCoefficientsBeforeEachSample)
{
    const size_t n = 64;
    const Eq2Coeff from = EqMapParametric(kFs, 1000.0, 1.0, 3.0, 1.0);
    const Eq2Coeff to = EqMapParametric(kFs, 1500.0, 1.0, 6.0, 1.0);
    const Eq2Coeff step = EqCoeffStep(from, to, n);
    const std::vector<float> x = Noise(n, 7);

    // Sample i runs on from + (i + 1) step: the last sample on the target.
    std::vector<float> want(n);
    double ws[2] = {0.0, 0.0};
    Eq2Coeff k = from;
    for (size_t i = 0; i < n; ++i)
    {
        k = {k.b0 + step.b0, k.b1 + step.b1, k.b2 + step.b2, k.a1 + step.a1, k.a2 + step.a2};
        Eq2ProcNoInterp(&x[i], &want[i], 1, &k, ws);
    }

    // Two channels of the same input sweep alike from the same start.
    std::vector<float> a = x, b = x;
    float* chans[2] = {a.data(), b.data()};
    double st[4] = {};
    Eq2Coeff cur = from;
    Eq2MxProcInterp(2, chans, chans, n, &cur, &step, st);
    EXPECT_EQ(a, want);
    EXPECT_EQ(b, want);
    EXPECT_NEAR(cur.a1, to.a1, 1e-12);
    EXPECT_NEAR(cur.b0, to.b0, 1e-12);

    // First order: a zero step is the steady processor.
    const Eq1Coeff k1 = EqMapLowShelf(kFs, 200.0, 4.0, 1.0);
    const Eq1Coeff zero = {0.0, 0.0, 0.0};
    std::vector<float> y1(n), y2(n);
    double s1 = 0.0, s2 = 0.0;
    Eq1Coeff k1Copy = k1;
    Eq1ProcNoInterp(x.data(), y1.data(), n, &k1, &s1);
    Eq1ProcInterp(x.data(), y2.data(), n, &k1Copy, &zero, &s2);
    EXPECT_EQ(y1, y2);
}

TEST(EqSection, CrossfadeMixesBothSectionsByTheGain)
{
    const size_t n = 200;
    const Eq2Coeff kOld = EqMapParametric(kFs, 500.0, 1.0, 6.0, 1.0);
    const Eq2Coeff kNew = EqMap2P2ZHighPass(kFs, 2000.0, 1.0);
    const std::vector<float> x = Noise(n, 11);
    std::vector<float> yOld(n), yNew(n);
    double so[2] = {}, sn[2] = {};
    Eq2ProcNoInterp(x.data(), yOld.data(), n, &kOld, so);
    Eq2ProcNoInterp(x.data(), yNew.data(), n, &kNew, sn);

    // A ramp from 0 by 1/n: sample i is yNew i/n + yOld (1 - i/n); both
    // sections keep their own state.
    std::vector<float> y = x;
    float* ch[1] = {y.data()};
    double sOld[2] = {}, sNew[2] = {};
    const float dg = 1.0f / static_cast<float>(n);
    const float reached = Eq2MxProcInterpX(1, ch, ch, n, &kOld, sOld, &kNew, sNew, 0.0f, dg);
    float g = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        ASSERT_FLOAT_EQ(y[i], yNew[i] * g + yOld[i] * (1.0f - g)) << i;
        g += dg;
    }
    EXPECT_FLOAT_EQ(reached, g);
    EXPECT_EQ(sOld[0], so[0]);
    EXPECT_EQ(sNew[1], sn[1]);

    // The first-order twin at the ends of the ramp is one section or the other.
    const Eq1Coeff a = EqMapLowShelf(kFs, 300.0, 6.0, 1.0);
    const Eq1Coeff b = EqMap1P1ZHighPass(kFs, 300.0, 1.0);
    std::vector<float> ya(n), atOne = x;
    double sa = 0.0;
    Eq1ProcNoInterp(x.data(), ya.data(), n, &b, &sa);
    float* c1[1] = {atOne.data()};
    double s1o = 0.0, s1n = 0.0;
    EXPECT_EQ(Eq1MxProcInterpX(1, c1, c1, n, &a, &s1o, &b, &s1n, 1.0f, 0.0f), 1.0f);
    EXPECT_EQ(atOne, ya);
}
