/*
 * Tests that the peak limiter never lets a sample exceed its ceiling, across rates, test signals,
 * settings and call patterns, and that cutting the signal into calls or processing in place does
 * not change the result. MakeSignal builds two different channels from a seeded generator. The
 * parameterized suite crosses each rate with each signal. Each case derives eight setting
 * combinations from a run counter, and RunLimiter from the fixture feeds the signal through in the
 * chosen call sizes.
 */
#include "BlPeakLimitFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// AllCeilingCases walks the values from 0 to Sweep, so Sweep must stay last for every signal to be
// covered.
enum class Signal
{
    FullScaleSquare,
    OverFullScaleSquare,
    Noise,
    Impulses,
    BurstsAfterSilence,
    Sweep,
};

// Any value outside the enum prints as "Sweep".
const char* SignalName(Signal s)
{
    switch (s)
    {
        case Signal::FullScaleSquare:
            return "FullScaleSquare";
        case Signal::OverFullScaleSquare:
            return "OverFullScaleSquare";
        case Signal::Noise:
            return "Noise";
        case Signal::Impulses:
            return "Impulses";
        case Signal::BurstsAfterSilence:
            return "BurstsAfterSilence";
        case Signal::Sweep:
        default:
            return "Sweep";
    }
}

// Two channels that differ, so that the shared envelope is driven by either.
Chans MakeSignal(Signal s, double rate, size_t len, uint64_t seed)
{
    Chans out = Silence(2, len);
    TestRandom rnd(seed);
    for (int ch = 0; ch < 2; ++ch)
    {
        std::vector<float>& x = out[ch];
        switch (s)
        {
            case Signal::FullScaleSquare:
            case Signal::OverFullScaleSquare:
            {
                const double amp = s == Signal::FullScaleSquare ? 1.0 : 4.0;
                // The period is in samples and need not be whole: 48000 / 441 is about 108.8. The
                // half-period test therefore moves the edges from cycle to cycle, and the second
                // channel's 557 Hz keeps the channels apart.
                const double period = rate / (ch == 0 ? 441.0 : 557.0);
                for (size_t i = 0; i < len; ++i)
                    x[i] = (float)(std::fmod((double)i, period) < period / 2 ? amp : -amp);
                break;
            }
            case Signal::Noise:
                for (size_t i = 0; i < len; ++i)
                    x[i] = (float)rnd.Range(-1.5, 1.5);
                break;
            case Signal::Impulses:
                // The generator is shared across both channels, so channel 1 draws new positions.
                // The first impulse falls before sample 200, then gaps run from 1 to rate / 200
                // samples (up to 240 at 48 kHz). Heights run from 0.05 to 8 with a random sign.
                for (size_t i = rnd.Below(200); i < len; i += 1 + rnd.Below((uint64_t)(rate / 200)))
                    x[i] = (float)(rnd.Range(0.05, 8.0) * (rnd.Below(2) ? 1 : -1));
                break;
            case Signal::BurstsAfterSilence:
            {
                // 20 ms of silence, then a 10 ms burst of 1 kHz at a new level.
                const size_t silence = (size_t)(rate * 0.02), burst = (size_t)(rate * 0.01);
                // At 48 kHz silence is 960 samples and a burst 480, so bursts start at 960, 2400,
                // 3840 and so on. The inner bound cuts the last burst at the end of the signal.
                for (size_t start = silence; start < len; start += silence + burst)
                {
                    const double amp = rnd.Range(0.5, 6.0);
                    for (size_t i = 0; i < burst && start + i < len; ++i)
                        x[start + i] =
                            (float)(amp * std::sin(2 * kPi * 1000.0 * (double)i / rate + ch * 0.5));
                }
                break;
            }
            case Signal::Sweep:
            {
                // Exponential, 20 Hz to 0.45 of the rate.
                const double f0 = 20.0, f1 = 0.45 * rate, dur = (double)len / rate;
                const double k = std::log(f1 / f0);
                for (size_t i = 0; i < len; ++i)
                {
                    const double t = (double)i / rate;
                    // The phase is the integral of 2π f0 exp(k t / dur). The instantaneous
                    // frequency is f0 at t = 0 and f0 e^k = f1 at t = dur, and the 1.2 amplitude
                    // keeps the sweep over full scale.
                    const double phase = 2 * kPi * f0 * dur / k * (std::exp(t / dur * k) - 1.0);
                    x[i] = (float)(1.2 * std::sin(phase + ch * 0.3));
                }
                break;
            }
        }
    }
    return out;
}

// The largest magnitude over all channels; 0 when there are no samples.
float MaxAbs(const Chans& c)
{
    float m = 0.0f;
    for (const auto& ch : c)
        for (float v : ch)
            m = std::max(m, std::fabs(v));
    return m;
}

// Six rates, five thresholds, five releases and four ceilings; the test picks among them with run
// % 5 and run % 4.
const float kRates[] = {44100, 48000, 88200, 96000, 176400, 192000};
const float kThresholdsDb[] = {-36, -20, -9, -3, 0};
const float kReleasesMs[] = {1, 10, 50, 300, 1000};
const float kCeilingsDb[] = {-0.1f, 0, -3, -12};

struct CeilingCase
{
    float rate;
    Signal signal;
};

// GoogleTest calls this to print a case's parameter in failure messages.
void PrintTo(const CeilingCase& c, std::ostream* os)
{
    *os << SignalName(c.signal) << " at " << c.rate << " Hz";
}

// Parameter names may hold only letters, digits and underscores, hence the whole-number rate, as
// in "NoiseAt48000".
std::string CaseName(const testing::TestParamInfo<CeilingCase>& info)
{
    return std::string(SignalName(info.param.signal)) + "At" + std::to_string((int)info.param.rate);
}

std::vector<CeilingCase> AllCeilingCases()
{
    std::vector<CeilingCase> cases;
    for (float rate : kRates)
        for (int s = 0; s <= (int)Signal::Sweep; ++s)
            cases.push_back({rate, (Signal)s});
    return cases;
}
} // namespace

//==============================================================================
// The promise: whatever comes in, no output sample exceeds the ceiling by more
// than the rounding of one multiply. Each rate and signal runs with auto
// release off and on and four patterns of call sizes, while thresholds,
// releases and ceilings rotate through their ranges.

class BlPeakLimitCeiling : public testing::TestWithParam<CeilingCase>
{
};

TEST_P(BlPeakLimitCeiling, NoOutputSampleExceedsTheCeiling)
{
    const CeilingCase c = GetParam();
    // 0.15 s of signal, e.g. 7200 samples at 48 kHz, seeded by the rate so each rate gets
    // different noise and impulses.
    const Chans in = MakeSignal(c.signal, c.rate, (size_t)(c.rate * 0.15), (uint64_t)c.rate);
    // The counter starts at the signal's index and rises once per run, eight runs per case.
    // Neighbouring signals therefore pick different settings.
    int run = (int)c.signal;
    for (bool autoRelease : {false, true})
    {
        for (int calls = 0; calls < 4; ++calls, ++run)
        {
            LimiterPtr lim = MakeLimiter(c.rate, 2);
            ASSERT_NE(lim, nullptr);
            const uint64_t n = lim->blockLen;
            const float thresholdDb = kThresholdsDb[run % 5];
            // Adding run / 5 shifts the release against the threshold after every five runs. Runs
            // 0 to 4 pair threshold i with release i, while run 5 pairs threshold 0 with release
            // 1.
            const float releaseMs = kReleasesMs[(run / 5 + run) % 5];
            const float ceilingDb = kCeilingsDb[run % 4];
            BlPeakLimitSetThresh(lim.get(), thresholdDb, false);
            BlPeakLimitSetOutLevel(lim.get(), ceilingDb, false);
            BlPeakLimitSetRelease(lim.get(), releaseMs);
            BlPeakLimitSetAutoRelease(lim.get(), autoRelease);
            // These are single samples, exactly one block, 3n + 5 so that call edges fall
            // mid-block, and random sizes from 1 to 4n seeded by the run.
            const CallSize sizes[] = {FixedCalls(1), FixedCalls(n), FixedCalls(3 * n + 5),
                                      RandomCalls(run, 4 * n)};
            const Chans out = RunLimiter(lim.get(), in, sizes[calls]);

            const float ceiling = lim->ceiling;
            // This is the float spacing just above the ceiling, the allowed rounding of one
            // multiply. For a ceiling of 1.0 it is 2^-23.
            const float ulp = std::nextafter(ceiling, 2.0f) - ceiling;
            const float peak = MaxAbs(out);
            EXPECT_LE(peak, ceiling + ulp)
                << (peak - ceiling) / ulp << " units over; threshold " << thresholdDb
                << " dB, release " << releaseMs << " ms, ceiling " << ceilingDb << " dB, auto "
                << autoRelease << ", calls " << calls;
            // And the limiter is not simply muting: every signal is loud
            // enough after the make-up gain to reach the ceiling.
            EXPECT_GT(peak, 0.5f * ceiling);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RatesAndSignals, BlPeakLimitCeiling, testing::ValuesIn(AllCeilingCases()),
                         CaseName);

// A full-scale square wave well above the ceiling comes out with its peaks at
// the ceiling.
TEST(BlPeakLimitProcess, SquareWaveAboveTheCeilingPeaksAtTheCeiling)
{
    // At a -12 dB threshold the unit square is far above it, so the gain must hold every peak at
    // the ceiling.
    LimiterPtr lim = MakeLimiter(48000, 2);
    BlPeakLimitSetThresh(lim.get(), -12.0f, false);
    const Chans in = MakeSignal(Signal::FullScaleSquare, 48000, 48000 / 4, 1);
    const Chans out = RunLimiter(lim.get(), in, FixedCalls(512));
    const float ceiling = lim->ceiling;
    for (const auto& ch : out)
        for (size_t i = 2400; i < ch.size(); ++i)
            ASSERT_NEAR(std::fabs(ch[i]), ceiling, 2e-7f) << i;
}

//==============================================================================
// Block boundaries fall anywhere in a call: the output does not depend on how
// the signal is cut, nor on whether it is processed in place. Without auto
// release the output is identical; with it, the sum of squares that steers
// the release is accumulated chunk by chunk, so it agrees to within rounding.

TEST(BlPeakLimitProcess, OutputDoesNotDependOnCallSizesOrInPlace)
{
    // Two rates, one and two channels, and auto release off and on make eight configurations.
    for (float rate : {44100.0f, 96000.0f})
        for (int chans : {1, 2})
            for (bool autoRelease : {false, true})
            {
                SCOPED_TRACE(testing::Message()
                             << rate << " Hz, " << chans << " channels, auto " << autoRelease);
                Chans in = MakeSignal(Signal::Impulses, rate, (size_t)(rate * 0.2), 7);
                const Chans noise = MakeSignal(Signal::Noise, rate, in[0].size(), 8);
                for (size_t ch = 0; ch < 2; ++ch)
                    for (size_t i = 0; i < in[ch].size(); ++i)
                        in[ch][i] += 0.3f * noise[ch][i];
                // The signal is built in stereo and mixed first, then cut to one channel for the
                // mono runs.
                in.resize(chans);

                auto run = [&](const CallSize& sizes, bool inPlace)
                {
                    LimiterPtr lim = MakeLimiter(rate, chans);
                    BlPeakLimitSetThresh(lim.get(), -9.0f, false);
                    BlPeakLimitSetRelease(lim.get(), 20.0f);
                    BlPeakLimitSetAutoRelease(lim.get(), autoRelease);
                    return RunLimiter(lim.get(), in, sizes, inPlace);
                };
                // 1.5 ms in samples, the block length, e.g. 66 at 44100 Hz and 144 at 96000 Hz.
                const uint64_t n = (uint64_t)(rate * 1.5 / 1000.0);
                // The reference feeds one sample per call.
                const Chans ref = run(FixedCalls(1), false);
                // This guards against a silent reference, against which every comparison would
                // pass.
                ASSERT_GT(MaxAbs(ref), 0.5f);
                const Chans others[] = {
                    run(FixedCalls(n), false), run(FixedCalls(3 * n + 5), false),
                    run(RandomCalls(3, 700), false), run(FixedCalls(3 * n + 5), true)};
                for (const Chans& other : others)
                {
                    if (!autoRelease)
                    {
                        EXPECT_EQ(other, ref);
                        continue;
                    }
                    float diff = 0.0f;
                    for (int ch = 0; ch < chans; ++ch)
                        for (size_t i = 0; i < ref[ch].size(); ++i)
                            diff = std::max(diff, std::fabs(other[ch][i] - ref[ch][i]));
                    EXPECT_LT(diff, 1e-5f);
                }
                // Each RandomCalls makes its own generator, so seed 5 gives both runs the same
                // sequence of sizes. In-place and separate buffers must then match exactly, even
                // with auto release.
                EXPECT_EQ(run(RandomCalls(5, 300), true), run(RandomCalls(5, 300), false));
            }
}
