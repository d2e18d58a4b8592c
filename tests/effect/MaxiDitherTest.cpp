/*
 * Tests a word-length reducer that adds triangular dither and feeds back past rounding errors
 * through a per-channel FIR filter. The Dither helper creates a record, resets it, enables it, and
 * sets the bit depth and shape in that order. It then feeds audio to MaxiDitherProcess in blocks
 * of at most 512 samples. The tests check how setters clamp their values, how mute rounds, the
 * generator sequence, and that a reset makes the output repeat. They also check the error power
 * and spectrum against stored curves, clamping of huge or non-finite input, and how the FIR
 * history and feedback behave across shape changes.
 */
#include "MaxiDither.h"

#include "LogCapture.h"
#include "WelchPsd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
// These are indices into gDitherShapes as passed to MaxiDitherSetShape; shape 0 is the only one
// that sets the filter order to 0.
constexpr int kFlat = 0;
constexpr int kShape3Ultra = 6;
constexpr int kShape4 = 7;
constexpr int kShape4Ultra = 8;
constexpr int k96kUltra = 11;

// A dither record as the effect sets it up: created, reset, switched on.
struct Dither
{
    MaxiDither* d;
    // The default of 16 bits gives 65536 levels, so Step() is 1/32768 unless a test asks for
    // another depth.
    Dither(int chans, float rate, int shape, int bits = 16) : d(MaxiDitherNew(chans, rate))
    {
        MaxiDitherReset(d);
        MaxiDitherSetEnable(d, 1.0f);
        MaxiDitherSetNumBits(d, float(bits));
        MaxiDitherSetShape(d, float(shape));
    }
    ~Dither() { MaxiDitherDelete(d); }
    Dither(const Dither&) = delete;
    Dither& operator=(const Dither&) = delete;

    // This is the quantisation step over the full range [-1, 1): for example, 2 / 65536 = 1/32768
    // at 16 bits and 2 / 16 = 0.125 at 4 bits.
    double Step() const { return 2.0 / d->levels; }

    // Processes the channels in place, in blocks of at most 512 samples.
    void Run(std::vector<std::vector<float>>& chans) const
    {
        // Every channel is assumed to be as long as channel 0; 1000 samples run as blocks of 512
        // and 488, with the pointers rebuilt at each offset.
        const size_t n = chans[0].size();
        for (size_t at = 0; at < n; at += 512)
        {
            std::vector<float*> ptrs;
            for (auto& c : chans)
                ptrs.push_back(c.data() + at);
            MaxiDitherProcess(d, ptrs.data(), std::min<size_t>(512, n - at));
        }
    }
    // The input is taken by value and processed in place, so the caller's vector is left
    // unchanged.
    std::vector<float> RunMono(std::vector<float> x) const
    {
        std::vector<std::vector<float>> c{std::move(x)};
        Run(c);
        return c[0];
    }
};

// The values are uniform in [-amp, amp) and fixed by the seed, so two runs given the same seed see
// identical input.
std::vector<float> Noise(size_t n, float amp, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-amp, amp);
    std::vector<float> x(n);
    for (auto& v : x)
        v = u(gen);
    return x;
}

// This sums |coef| over taps 0..activeOrder of channel 0; the tests bound the feedback by this sum
// times 1.5 steps.
double SumAbsCoefs(const MaxiDither* d)
{
    double sum = 0.0;
    for (int k = 0; k <= d->fir[0]->activeOrder; ++k)
        sum += std::fabs(d->fir[0]->coef[k]);
    return sum;
}

} // namespace

TEST(MaxiDither, CreationDefaults)
{
    MaxiDither* d = MaxiDitherNew(2, 48000.0f);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->numChans, 2);
    EXPECT_EQ(d->wordLength, 16);
    EXPECT_EQ(d->levels, 65536.0);
    EXPECT_EQ(d->lcgMul, 0x6F31BD35u);
    EXPECT_EQ(d->lcgAdd, 0xA6259467u);
    EXPECT_EQ(d->shape, nullptr);
    EXPECT_EQ(d->ditherOn, 0);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ(d->fir[ch]->maxOrder, 64);
        EXPECT_EQ(d->fir[ch]->activeOrder, 64);
    }
    // Filters exist only for the channels requested, so the slot after the last channel stays
    // null.
    EXPECT_EQ(d->fir[2], nullptr);
    MaxiDitherDelete(d);
    // Deleting a null record must be accepted.
    MaxiDitherDelete(nullptr);

    MaxiDither* wide = MaxiDitherNew(12, 48000.0f);
    // A request for 12 channels is limited to 8.
    EXPECT_EQ(wide->numChans, 8);
    MaxiDitherDelete(wide);
}

TEST(MaxiDither, SettersLimitTheirValues)
{
    Dither t(1, 88200.0f, kFlat);
    const struct
    {
        float value;
        int bits;
    } bits[] = {{16.9f, 16}, {3.0f, 4}, {30.0f, 24}, {std::nanf(""), 4}, {24.0f, 24}, {4.0f, 4}};
    for (const auto& c : bits)
    {
        MaxiDitherSetNumBits(t.d, c.value);
        EXPECT_EQ(t.d->wordLength, c.bits) << c.value;
        EXPECT_EQ(t.d->levels, std::ldexp(1.0, c.bits));
    }
    const struct
    {
        float value;
        int shape;
    } shapes[] = {{11.7f, 11}, {-3.0f, 0}, {99.0f, 11}, {std::nanf(""), 0}, {7.2f, 7}};
    for (const auto& c : shapes)
    {
        MaxiDitherSetShape(t.d, c.value);
        EXPECT_EQ(t.d->shape, gDitherShapes[c.shape]) << c.value;
        EXPECT_EQ(t.d->rateIndex, 6); // 88200 Hz: 48 taps
        EXPECT_EQ(t.d->fir[0]->activeOrder, c.shape == 0 ? 0 : 47);
    }
    // Any nonzero mute value is stored as 1.
    MaxiDitherSetMute(t.d, 0.5f);
    EXPECT_EQ(t.d->mute, 1);
    MaxiDitherSetEnable(t.d, 0.0f);
    EXPECT_EQ(t.d->ditherOn, 0);
}

TEST(MaxiDither, MuteRoundsToTheNearestStepAndClamps)
{
    Dither t(2, 44100.0f, kShape4);
    MaxiDitherSetMute(t.d, 1.0f);
    const struct
    {
        float in;
        float out;
    } cases[] = {
        {0.3f, 9830.0f / 32768.0f},         {1.0f, 32767.0f / 32768.0f}, {-1.0f, -1.0f},
        {-0.3f, -9830.0f / 32768.0f},       {5.0f, 32767.0f / 32768.0f}, {-5.0f, -1.0f},
        {0.5f / 32768.0f, 1.0f / 32768.0f}, // half a step rounds away from zero
    };
    for (const auto& c : cases)
    {
        // The output is compared exactly over 1000 samples in two blocks, so any dither or
        // feedback noise would show.
        std::vector<std::vector<float>> chans(2, std::vector<float>(1000, c.in));
        t.Run(chans);
        for (const auto& ch : chans)
        {
            for (float y : ch)
                ASSERT_EQ(y, c.out) << c.in;
        }
    }
}

TEST(MaxiDither, GeneratorSequenceAfterReset)
{
    // Rounding 0 with the first eight triangular values of the sequence.
    const int steps[8] = {1, 0, 0, 0, -1, 0, 0, 0};
    Dither t(1, 44100.0f, kFlat);
    for (int pass = 0; pass < 2; ++pass)
    {
        const std::vector<float> y = t.RunMono(std::vector<float>(8, 0.0f));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(y[size_t(i)], float(steps[i] / 32768.0)) << i;
        // This is the generator state after eight values; the reset zeroes it, so the second pass
        // must repeat the same eight steps.
        EXPECT_EQ(t.d->lcgState, 1996558096u);
        MaxiDitherReset(t.d);
        EXPECT_EQ(t.d->lcgState, 0u);
    }

    // Channel 0 takes its 2n numbers first, then channel 1 the next 2n: a
    // stereo block of 4 is a mono run of 8 split in halves.
    Dither st(2, 44100.0f, kFlat);
    // Run processes channel 0 over the whole block before channel 1, so the channels take
    // consecutive stretches of the sequence.
    std::vector<std::vector<float>> chans(2, std::vector<float>(4, 0.0f));
    st.Run(chans);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(chans[0][size_t(i)], float(steps[i] / 32768.0));
        EXPECT_EQ(chans[1][size_t(i)], float(steps[i + 4] / 32768.0));
    }
}

TEST(MaxiDither, DitherOffPassesEverythingUnchanged)
{
    Dither t(1, 44100.0f, kShape4);
    MaxiDitherSetEnable(t.d, 0.0f);
    const std::vector<float> x = {1.5f, -3.0f, 0.1234567f, 1e-30f, -1.0f, 7e30f};
    // With dither off, even out-of-range values and tiny values pass bit-exact.
    EXPECT_EQ(t.RunMono(x), x);
}

TEST(MaxiDither, ResetMakesTheOutputRepeat)
{
    Dither t(2, 44100.0f, kShape4Ultra);
    std::vector<std::vector<float>> in{Noise(3000, 0.5f, 1), Noise(3000, 0.5f, 2)};
    auto first = in;
    t.Run(first);
    auto again = in;
    t.Run(again);
    // The second run continues from the generator and filter state left by the first, so its
    // output differs; only a reset restores it.
    EXPECT_NE(again, first);
    MaxiDitherReset(t.d);
    auto afterReset = in;
    t.Run(afterReset);
    EXPECT_EQ(afterReset, first);
}

// Flat: rounding error q^2/12 plus triangular dither q^2/6 = q^2/4, mean 0.
TEST(MaxiDither, FlatErrorHasTheTheoreticalPower)
{
    for (int bits : {8, 16, 20})
    {
        Dither t(1, 44100.0f, kFlat, bits);
        const std::vector<float> x = Noise(1 << 20, 0.5f, 7);
        const std::vector<float> y = t.RunMono(x);
        double sum = 0.0;
        double sum2 = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double e = double(y[i]) - double(x[i]);
            sum += e;
            sum2 += e * e;
        }
        const double q = t.Step();
        const double n = double(x.size());
        // The error has a standard deviation of q/2, so its mean over n samples has a deviation of
        // q/2/sqrt(n); this allows five of them.
        EXPECT_LT(std::fabs(sum / n), 5.0 * q / 2.0 / std::sqrt(n)) << bits;
        EXPECT_NEAR(10.0 * std::log10(sum2 / n / (q * q / 4.0)), 0.0, 0.1) << bits;
        // The flat shape feeds nothing back.
        EXPECT_EQ(t.d->errFeedback[0], 0.0);
    }
}

// The error y - x is the white q^2/4 error shaped by the curve: measured on a
// long run (Hann-windowed periodograms of 256 points), its power averaged over
// bands of 1378 Hz follows the stored curve within 1 dB.
TEST(MaxiDither, ErrorSpectrumFollowsTheCurve)
{
    constexpr size_t kSeg = 256;
    constexpr size_t kBand = 8; // bins
    for (int s = 1; s < kDitherShapeCount; ++s)
    {
        Dither t(1, 44100.0f, s);
        const std::vector<float> x = Noise(1 << 19, 0.25f, 11);
        const std::vector<float> y = t.RunMono(x);
        std::vector<double> error(x.size());
        for (size_t i = 0; i < x.size(); ++i)
            error[i] = double(y[i]) - double(x[i]);
        const std::vector<double> psd = WelchPsd(error, kSeg);
        const double q = t.Step();
        const TableCXY* curve = gDitherShapes[s]->curves[4];
        // 256 / 2 / 8 gives 16 bands of 8 bins of 172.3 Hz each, covering 0 to 22050 Hz.
        for (size_t band = 0; band < kSeg / 2 / kBand; ++band)
        {
            double measured = 0.0;
            double expected = 0.0;
            for (size_t k = band * kBand; k < (band + 1) * kBand; ++k)
            {
                measured += psd[k] / (q * q / 4.0);
                // The curve is in dB and is turned into a power ratio at the frequency of bin k,
                // which is k * 44100 / 256.
                expected += std::pow(10.0, TableCXYEval(curve, float(k * 44100.0 / kSeg)) / 10.0);
            }
            // The summed powers of each band must agree within ±1 dB.
            EXPECT_NEAR(10.0 * std::log10(measured / expected), 0.0, 1.0)
                << gDitherShapes[s]->name << " band " << band;
        }
    }
}

// At 4 bits the strongest shapes feed back several steps, so the noise swings
// across much of the range: the output must stay within the word, its
// low-frequency content must follow the input, and the feedback stay bounded.
TEST(MaxiDither, FourBitsClampWithoutRunaway)
{
    for (int shape : {kShape3Ultra, kShape4Ultra, k96kUltra})
    {
        for (float rate : {44100.0f, 96000.0f})
        {
            Dither t(1, rate, shape, 4);
            const double q = t.Step();
            std::vector<float> x(20000);
            // The first half is a 997 Hz sine at 0.999. The second half is 2500-sample stretches
            // alternating 0.999 and -1: i / 2500 is 4 at 10000, which is even, giving 0.999, and 5
            // at 12500, giving -1.
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = i < 10000 ? 0.999f * float(std::sin(2.0 * M_PI * 997.0 * double(i) / rate))
                                 : (i / 2500 % 2 ? -1.0f : 0.999f);
            const std::vector<float> y = t.RunMono(x);
            for (float v : y)
            {
                ASSERT_GE(v, -1.0f);
                // The top code is 1 - q, which is 0.875 at 4 bits.
                ASSERT_LE(v, float(1.0 - q));
            }
            for (size_t at = 10000; at < x.size(); at += 2500)
            {
                double mean = 0.0;
                for (size_t i = at; i < at + 2500; ++i)
                    mean += y[i] / 2500.0;
                // Each stretch's mean must share the input's sign, with a product above 0.5.
                EXPECT_GT(mean * x[at], 0.5) << gDitherShapes[shape]->name << " at " << at;
            }
            EXPECT_LE(std::fabs(t.d->errFeedback[0]), SumAbsCoefs(t.d) * 1.5 * q);
        }
    }
}

// Input the quantiser cannot represent (the limiter may be off): the output
// clamps, nothing overflows, and the error history is not poisoned: what
// follows sounds as it does without the wild samples.
TEST(MaxiDither, WildInputNeitherOverflowsNorPoisonsTheFeedback)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> wild = {1e9f,   -1e30f, inf,  -inf,  std::nanf(""), 3e38f,
                                     -3e38f, 300.0f, 1e9f, -1e9f, 5e8f};
    for (int bits : {4, 16, 24})
    {
        Dither t(1, 44100.0f, kShape4Ultra, bits);
        Dither clean(1, 44100.0f, kShape4Ultra, bits);
        const double q = t.Step();
        std::vector<float> x = wild;
        // The wild samples are followed by 20000 samples at 0.25, so the tail can be compared with
        // a run that never saw them.
        x.resize(x.size() + 20000, 0.25f);
        const std::vector<float> y = t.RunMono(x);
        const std::vector<float> ref = clean.RunMono(std::vector<float>(20000, 0.25f));
        // 1e9 clamps to the top code and -1e30 to -1.
        EXPECT_EQ(y[0], float(1.0 - q));
        EXPECT_EQ(y[1], -1.0f);
        double tail = 0.0;
        double refTail = 0.0;
        for (size_t i = 0; i < y.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(y[i])) << i;
            ASSERT_GE(y[i], -1.0f);
            ASSERT_LE(y[i], float(1.0 - q));
            if (i >= y.size() - 10000)
            {
                tail += y[i] / 10000.0;
                // The clean run lacks the wild prefix, so its index is shifted back by
                // wild.size().
                refTail += ref[i - wild.size()] / 10000.0;
            }
        }
        EXPECT_TRUE(std::isfinite(t.d->errFeedback[0]));
        EXPECT_LE(std::fabs(t.d->errFeedback[0]), SumAbsCoefs(t.d) * 1.5 * q);
        EXPECT_NEAR(tail, refTail, 0.01) << bits;
        // At 4 bits the step is 0.125, so the mean is allowed a much wider margin.
        EXPECT_NEAR(tail, 0.25, bits == 4 ? 0.15 : 0.001) << bits;
    }
}

// "Flat" has M = 0: its single history slot is reused and nothing is fed back,
// also right after a long shape.
TEST(MaxiDither, FlatAfterAShapeHasNoFeedback)
{
    Dither t(2, 44100.0f, kShape4Ultra);
    std::vector<std::vector<float>> chans{Noise(1000, 0.5f, 3), Noise(1000, 0.5f, 4)};
    t.Run(chans);
    // The history index advances once per sample and wraps at 23 slots for this shape at 44.1 kHz.
    EXPECT_EQ(t.d->fir[0]->writeIndex, 1000 % 23);
    MaxiDitherSetShape(t.d, float(kFlat));
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ(t.d->fir[ch]->activeOrder, 0);
        // Switching to flat zeroes every coefficient, not only the active ones.
        for (int k = 0; k <= kFirMaxOrder; ++k)
            ASSERT_EQ(t.d->fir[ch]->coef[k], 0.0f) << k;
    }
    chans = {Noise(5000, 0.5f, 5), Noise(5000, 0.5f, 6)};
    t.Run(chans);
    for (int ch = 0; ch < 2; ++ch)
    {
        // With order 0 the single slot is reused, so the index stays at 0.
        EXPECT_EQ(t.d->fir[ch]->writeIndex, 0);
        EXPECT_EQ(t.d->errFeedback[ch], 0.0);
    }
}

TEST(MaxiDither, ShapeChangeClearsHistoryButKeepsFeedback)
{
    Dither t(1, 48000.0f, kShape4);
    t.RunMono(Noise(777, 0.5f, 8));
    const double fb = t.d->errFeedback[0];
    // A nonzero value is required so that the next check proves the shape change kept the
    // feedback.
    ASSERT_NE(fb, 0.0);
    MaxiDitherSetShape(t.d, 3.0f);
    EXPECT_EQ(t.d->errFeedback[0], fb);
    EXPECT_EQ(t.d->fir[0]->writeIndex, 0);
    // Shape 3 at 48 kHz sets order 31, and the cleared history covers slots 0..31.
    EXPECT_EQ(t.d->fir[0]->activeOrder, 31);
    for (int k = 0; k <= 31; ++k)
        EXPECT_EQ(t.d->fir[0]->history[k], 0.0f);
    MaxiDitherReset(t.d);
    // Unlike a shape change, a reset clears the feedback.
    EXPECT_EQ(t.d->errFeedback[0], 0.0);
}

TEST(FirFilter, SetCoeffLimitsTheOrderAndLogsWhatIsMissing)
{
    FirFilter* fir = FirFilterNew();
    ASSERT_NE(fir, nullptr);
    std::vector<float> b(kFirMaxOrder + 1);
    for (size_t k = 0; k < b.size(); ++k)
        b[k] = 0.01f * float(k + 1);
    // An order of 100 is clamped to 64, and the coefficients up to tap 64 are copied.
    FirFilterSetCoeff(fir, b.data(), 100);
    EXPECT_EQ(fir->activeOrder, 64);
    EXPECT_EQ(fir->coef[64], b[64]);
    // A negative order gives 0; only tap 0 is copied and the taps above it read 0.
    FirFilterSetCoeff(fir, b.data(), -5);
    EXPECT_EQ(fir->activeOrder, 0);
    EXPECT_EQ(fir->coef[0], b[0]);
    EXPECT_EQ(fir->coef[1], 0.0f);

    FirFilterSetCoeff(fir, b.data(), 10);
    LogCapture log(0x04);
    // A null coefficient array logs one line but still sets the order to 3, leaving the
    // coefficients from the previous call in place.
    FirFilterSetCoeff(fir, nullptr, 3);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("FirFilter FirFilterSetCoeff: f ", 0), 0u) << log.lines[0];
    EXPECT_NE(log.lines[0].find(" order 3"), std::string::npos) << log.lines[0];
    EXPECT_EQ(fir->activeOrder, 3);
    EXPECT_EQ(fir->coef[10], b[10]); // kept
    // A null filter logs a second line.
    FirFilterSetCoeff(nullptr, b.data(), 3);
    EXPECT_EQ(log.lines.size(), 2u);
    FirFilterDelete(fir);
}
