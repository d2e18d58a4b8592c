#include "EffectFixture.h"

#include "BlPeakLimit.h"
#include "dsp/PeakDetect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace
{
// 2N is about two and a half periods of this at 44.1 and 48 kHz, so a
// crossfade between two sides out of step by the latency would all but cancel.
constexpr double kFreq = 834.0;
// Below the -6 dB threshold: the limiter only applies its make-up gain.
constexpr double kAmp = 0.25;
// Equal but for the input meter, which flushes samples below 1e-10 to zero.
constexpr double kFlushed = 1e-9;
// What the dither with its default shape may move a sample by (about 6 steps
// measured).
constexpr double kDitherTol = 12 * kStep16;

// The largest step of a sine of this amplitude at this rate.
double SineStep(double amp, float rate)
{
    return 2.0 * amp * std::sin(kTestPi * kFreq / rate);
}

double MaxStep(const Chans& y, size_t from)
{
    double worst = 0.0;
    for (const auto& ch : y)
        for (size_t t = std::max<size_t>(from, 1); t < ch.size(); ++t)
            worst = std::max(worst, std::fabs((double)ch[t] - ch[t - 1]));
    return worst;
}

// Every sample of [from, to) lies between lo and hi times the input `delay`
// samples earlier (within tol): the output is the input in step with the
// latency, only its level moving.
void ExpectInStep(const Chans& y, const Chans& x, size_t delay, double lo, double hi, double tol,
                  size_t from, size_t to)
{
    for (size_t ch = 0; ch < y.size(); ++ch)
        for (size_t t = std::max(from, delay); t < to; ++t)
        {
            const double ref = x[ch][t - delay];
            const double a = std::min(lo * ref, hi * ref);
            const double b = std::max(lo * ref, hi * ref);
            if (y[ch][t] < a - tol || y[ch][t] > b + tol)
            {
                ADD_FAILURE() << "channel " << ch << " sample " << t << ": " << y[ch][t]
                              << " outside " << a << " .. " << b;
                return;
            }
        }
}

// Parameter changes at block starts: position -> (parameter, value).
using Switches = std::multimap<size_t, std::pair<int, float>>;

std::function<void(size_t)> Apply(Effect& e, const Switches& switches)
{
    return [&e, &switches](size_t pos)
    {
        auto range = switches.equal_range(pos);
        for (auto it = range.first; it != range.second; ++it)
            e.Set(it->second.first, it->second.second);
    };
}

size_t Crossfade(float rate)
{
    return (size_t)(rate * 0.001);
}
} // namespace

//==============================================================================
// Signal paths

struct VavoRePaths : testing::TestWithParam<int>
{
    static constexpr float kRate = 48000.0f;
    static constexpr size_t kLen = 6000;
};

TEST_P(VavoRePaths, OnWithLimiterIsLimitedDelayedAndDithered)
{
    const int chans = GetParam();
    const Chans x = Sine(chans, kRate, kFreq, kAmp, kLen);
    {
        Effect e(kRate, chans);
        const size_t lat = (size_t)e.kofx.GetLatency();
        ASSERT_EQ(lat, 144u);
        e.Set(kVavoDitherEnable, 0.0f);
        const Chans y = e.Run(x, 100);
        EXPECT_LE(Deviation(y, x, lat, e.Makeup(), 0, kLen), 1e-6);
    }
    {
        Effect e(kRate, chans);
        const Chans y = e.Run(x, 100);
        EXPECT_TRUE(OnSixteenBitGrid(y, 0, kLen));
        EXPECT_LE(Deviation(y, x, 144, e.Makeup(), 0, kLen), kDitherTol);
    }
    {
        // Far above the threshold: held under the -3 dB ceiling.
        Effect e(kRate, chans);
        const Chans loud = Sine(chans, kRate, kFreq, 2.0, kLen);
        const Chans y = e.Run(loud, 100);
        double top = 0.0;
        for (const auto& ch : y)
            for (float v : ch)
                top = std::max(top, (double)std::fabs(v));
        EXPECT_LE(top, std::pow(10.0, -3.0 / 20.0) + kDitherTol);
        EXPECT_GT(top, std::pow(10.0, -3.0 / 20.0) - 0.05);
    }
}

TEST_P(VavoRePaths, OnWithoutLimiterIsUnchangedAndUndelayed)
{
    const int chans = GetParam();
    const Chans x = Sine(chans, kRate, kFreq, kAmp, kLen);
    {
        Effect e(kRate, chans);
        e.Set(kVavoLimitEnable, 0.0f);
        e.Set(kVavoDitherEnable, 0.0f);
        EXPECT_EQ(e.kofx.GetLatency(), 0);
        EXPECT_LE(Deviation(e.Run(x, 100), x, 0, 1.0, 0, kLen), kFlushed);
    }
    {
        Effect e(kRate, chans);
        e.Set(kVavoLimitEnable, 0.0f);
        const Chans y = e.Run(x, 100);
        EXPECT_TRUE(OnSixteenBitGrid(y, 0, kLen));
        EXPECT_LE(Deviation(y, x, 0, 1.0, 0, kLen), kDitherTol);
    }
}

TEST_P(VavoRePaths, OffIsTheInputDelayedByTheLatencyAndFeedsNoMeter)
{
    const int chans = GetParam();
    const Chans x = Sine(chans, kRate, kFreq, kAmp, kLen);
    for (float limiter : {1.0f, 0.0f})
    {
        SCOPED_TRACE(limiter);
        Effect e(kRate, chans);
        e.Set(kVavoEnable, 0.0f);
        e.Set(kVavoLimitEnable, limiter);
        const size_t lat = (size_t)e.kofx.GetLatency();
        EXPECT_EQ(lat, limiter != 0.0f ? 144u : 0u);
        EXPECT_LE(Deviation(e.Run(x, 100), x, lat, 1.0, 0, kLen), kFlushed);

        float l = 0.0f, r = 0.0f;
        EXPECT_FALSE(e.fx()->GetPeakVU(e.fx()->GetInputMeter(), &l, &r));
        EXPECT_FALSE(e.fx()->GetPeakVU(e.fx()->GetOutputMeter(), &l, &r));
        EXPECT_EQ(l, -144.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(MonoAndStereo, VavoRePaths, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& p)
                         { return p.param == 1 ? std::string("Mono") : std::string("Stereo"); });

TEST(VavoReLatency, TheOutputMovesByTheReportedLatencyAtEveryRate)
{
    for (int i = 0; i < 6; ++i)
    {
        const float rate = kTestRates[i];
        SCOPED_TRACE(rate);
        Chans x = Silence(2, 2000);
        x[0][500] = 0.1f;
        x[1][700] = -0.1f;
        for (float enable : {1.0f, 0.0f})
            for (float limiter : {1.0f, 0.0f})
            {
                Effect e(rate, 2);
                e.Set(kVavoDitherEnable, 0.0f);
                e.Set(kVavoEnable, enable);
                e.Set(kVavoLimitEnable, limiter);
                const int lat = e.kofx.GetLatency();
                EXPECT_EQ(lat, limiter != 0.0f ? kTestLatencies[i] : 0);
                const double gain = enable != 0.0f && limiter != 0.0f ? e.Makeup() : 1.0;
                EXPECT_LE(Deviation(e.Run(x, 256), x, (size_t)lat, gain, 0, 2000), 1e-7)
                    << "enable " << enable << " limiter " << limiter;
            }
    }
}

//==============================================================================
// Switching on a steady sine

struct VavoReSwitching : testing::TestWithParam<float>
{
    static constexpr size_t kLen = 16000;
    float rate = GetParam();
    size_t fade = Crossfade(GetParam());
    Chans x = Sine(2, GetParam(), kFreq, kAmp, kLen);
};

TEST_P(VavoReSwitching, EnableJoinsTheLimitedSignalAndTheBypassInStep)
{
    Effect e(rate, 2);
    const size_t lat = (size_t)e.kofx.GetLatency();
    const double m = e.Makeup();
    // Off, on, then off and on again while the bypass has only just played
    // for less than the latency, then off.
    const Switches sw = {{4000, {kVavoEnable, 0.0f}},
                         {8000, {kVavoEnable, 1.0f}},
                         {8100, {kVavoEnable, 0.0f}},
                         {8200, {kVavoEnable, 1.0f}},
                         {12000, {kVavoEnable, 0.0f}}};
    const Chans y = e.Run(x, 100, Apply(e, sw));
    EXPECT_EQ((size_t)e.kofx.GetLatency(), lat);

    // No gap and no jump in time: every sample is the input one latency
    // earlier, at a level between the bypass's and the limiter's.
    ExpectInStep(y, x, lat, 1.0, m, kDitherTol, 0, kLen);
    EXPECT_LE(Deviation(y, x, lat, m, 2000, 4000), kDitherTol);
    EXPECT_LE(Deviation(y, x, lat, 1.0, 4000 + fade, 8000), kFlushed);
    EXPECT_LE(Deviation(y, x, lat, m, 8200 + fade, 12000), kDitherTol);
    EXPECT_LE(Deviation(y, x, lat, 1.0, 12000 + fade, kLen), kFlushed);

    const double ramp = (m - 1.0) * kAmp / (double)fade;
    EXPECT_LE(MaxStep(y, lat + 1), SineStep(m * kAmp, rate) + ramp + 2 * kDitherTol);
}

TEST_P(VavoReSwitching, EnableWithTheLimiterOffStaysUndelayed)
{
    Effect e(rate, 2);
    e.Set(kVavoLimitEnable, 0.0f);
    const Switches sw = {{4000, {kVavoEnable, 0.0f}},
                         {8000, {kVavoEnable, 1.0f}},
                         {8100, {kVavoEnable, 0.0f}},
                         {8200, {kVavoEnable, 1.0f}}};
    const Chans y = e.Run(x, 100, Apply(e, sw));
    EXPECT_EQ(e.kofx.GetLatency(), 0);
    EXPECT_LE(Deviation(y, x, 0, 1.0, 0, kLen), kDitherTol);
    EXPECT_LE(Deviation(y, x, 0, 1.0, 4000 + fade, 8000), kFlushed);
    EXPECT_LE(MaxStep(y, 1), SineStep(kAmp, rate) + 2 * kDitherTol);
}

// Switching the limiter changes the latency by design: off crossfades the
// delayed limited signal into the undelayed one; on fades the undelayed one
// out and the limited one in once it has come through the delay.
TEST_P(VavoReSwitching, LimiterSwitchesCrossfadeAndMoveTheLatency)
{
    Effect e(rate, 2);
    const size_t lat = (size_t)e.kofx.GetLatency();
    const double m = e.Makeup();
    std::vector<int> latencies;
    const Switches sw = {{4000, {kVavoLimitEnable, 0.0f}}, {8000, {kVavoLimitEnable, 1.0f}}};
    auto apply = Apply(e, sw);
    const Chans y = e.Run(x, 100,
                          [&](size_t pos)
                          {
                              apply(pos);
                              if (pos == 4000 || pos == 8000)
                                  latencies.push_back(e.kofx.GetLatency());
                          });
    EXPECT_EQ(latencies, (std::vector<int>{0, (int)lat}));

    EXPECT_LE(Deviation(y, x, lat, m, lat, 4000), kDitherTol);
    EXPECT_LE(Deviation(y, x, 0, 1.0, 4000 + fade, 8000), kDitherTol);
    EXPECT_LE(Deviation(y, x, lat, m, 8000 + lat + fade, kLen), kDitherTol);
    // Switching on, the limiter's delay is still empty after the fade-out.
    EXPECT_LE(Deviation(y, x, 0, 0.0, 8000 + fade, 8000 + lat), kDitherTol);

    const double ramp = (1.0 + m) * kAmp / (double)fade;
    EXPECT_LE(MaxStep(y, lat + 1), SineStep(m * kAmp, rate) + ramp + 2 * kDitherTol);
}

TEST_P(VavoReSwitching, LimiterSwitchWhileOffOnlyMovesTheBypassDelay)
{
    Effect e(rate, 2);
    e.Set(kVavoEnable, 0.0f);
    const size_t lat = (size_t)e.kofx.GetLatency();
    bool crossfading = false;
    const Chans y = e.Run(x, 16,
                          [&](size_t pos)
                          {
                              crossfading = crossfading || e.fx()->IsInterpRunning();
                              if (pos == 4000)
                                  e.Set(kVavoLimitEnable, 0.0f);
                          });
    EXPECT_FALSE(crossfading);
    EXPECT_EQ(e.kofx.GetLatency(), 0);
    EXPECT_LE(Deviation(y, x, lat, 1.0, 0, 4000), kFlushed);
    // The delay's change fades out and back in over a crossfade each.
    EXPECT_LE(Deviation(y, x, 0, 1.0, 4000 + 2 * fade, kLen), kFlushed);
    EXPECT_LE(MaxStep(y, lat + 1), SineStep(kAmp, rate) + kAmp / (double)fade);
}

// Whatever order the switches come in, once a switch has settled the output
// is the input delayed by the latency the container reports.
TEST_P(VavoReSwitching, AfterEverySwitchTheOutputHasTheReportedLatency)
{
    Effect e(rate, 2);
    const double m = e.Makeup();
    const size_t settle = (size_t)VavoRe::LimiterLatency(rate) + 2 * fade;
    const Switches sw = {{2000, {kVavoEnable, 0.0f}},       {4000, {kVavoLimitEnable, 0.0f}},
                         {6000, {kVavoEnable, 1.0f}},       {8000, {kVavoEnable, 0.0f}},
                         {10000, {kVavoLimitEnable, 1.0f}}, {12000, {kVavoEnable, 1.0f}},
                         {14000, {kVavoLimitEnable, 0.0f}}};
    std::vector<size_t> starts = {0};
    std::vector<int> latencies;
    std::vector<double> gains;
    auto apply = Apply(e, sw);
    const Chans y = e.Run(x, 100,
                          [&](size_t pos)
                          {
                              apply(pos);
                              if (pos == 0 || sw.count(pos))
                              {
                                  if (pos != 0)
                                      starts.push_back(pos);
                                  latencies.push_back(e.kofx.GetLatency());
                                  const bool on = e.kofx.GetParamPtr(kVavoEnable)->GetValue() != 0;
                                  const bool lim =
                                      e.kofx.GetParamPtr(kVavoLimitEnable)->GetValue() != 0;
                                  gains.push_back(on && lim ? m : 1.0);
                              }
                          });
    starts.push_back(kLen);
    for (size_t i = 0; i + 1 < starts.size(); ++i)
    {
        SCOPED_TRACE(starts[i]);
        EXPECT_LE(
            Deviation(y, x, (size_t)latencies[i], gains[i], starts[i] + settle, starts[i + 1]),
            kDitherTol);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, VavoReSwitching, testing::Values(44100.0f, 48000.0f),
                         [](const testing::TestParamInfo<float>& p)
                         { return std::to_string((int)p.param); });

// A switch requested while a crossfade runs waits for it to end, then takes
// the parameter's latest value.
TEST(VavoReSwitching, ASecondSwitchWaitsForTheCrossfadeAndTakesTheLatestValue)
{
    for (float latest : {1.0f, 0.0f})
    {
        SCOPED_TRACE(latest);
        Effect e(48000.0f, 2);
        VavoRe* fx = e.fx();
        const Chans block = Sine(2, 48000.0f, kFreq, kAmp, 16);
        e.Run(block, 16); // streaming
        e.Set(kVavoEnable, 0.0f);
        e.Run(block, 16); // 16 of 48
        ASSERT_TRUE(fx->IsInterpRunning());
        e.Set(kVavoEnable, 1.0f);
        e.Run(block, 16); // 32 of 48: the new value waits
        EXPECT_EQ(fx->GetParam(kVavoEnable)->value, 0.0f);
        e.Set(kVavoEnable, 1.0f - latest);
        e.Set(kVavoEnable, latest);
        e.Run(block, 16); // the crossfade ends with this block
        e.Run(block, 16); // the first switch is committed in full
        EXPECT_EQ(fx->IsEffectOn(), 0);
        EXPECT_EQ(fx->GetParam(kVavoEnable)->value, 0.0f);
        for (int i = 0; i < 8; ++i)
            e.Run(block, 16);
        EXPECT_EQ(fx->IsEffectOn(), latest != 0.0f ? 1 : 0);
        EXPECT_EQ(fx->GetParam(kVavoEnable)->value, latest);
    }
}

//==============================================================================

TEST(VavoRe, CrossfadeLengthIsOneMillisecondAndTheBuffersFollowALongerOne)
{
    for (int i = 0; i < 6; ++i)
    {
        VavoRe fx(kTestRates[i], 2);
        EXPECT_EQ(fx.GetInterpLen(), (unsigned long)(kTestRates[i] / 1000.0f));
    }
    // A longer crossfade set later is carried out in full and click-free.
    Effect e(48000.0f, 2);
    e.fx()->SetInterpLen(500);
    const Chans x = Sine(2, 48000.0f, kFreq, kAmp, 6000);
    const Switches sw = {{2048, {kVavoEnable, 0.0f}}};
    const Chans y = e.Run(x, 512, Apply(e, sw));
    ExpectInStep(y, x, 144, 1.0, e.Makeup(), kDitherTol, 0, 6000);
    EXPECT_LE(Deviation(y, x, 144, 1.0, 2048 + 500, 6000), kFlushed);
}

TEST(VavoRe, MonoPeakReadingIsTheSameOnBothSides)
{
    VavoRe fx(48000.0f, 1);
    Chans x = Silence(1, 64);
    x[0][10] = -0.5f;
    float* p[1] = {x[0].data()};
    fx.Process(p, p, 64);
    float l = 0.0f, r = 0.0f;
    EXPECT_TRUE(fx.GetPeakVU(fx.GetInputMeter(), &l, &r));
    EXPECT_NEAR(l, -6.0206f, 1e-3);
    EXPECT_EQ(l, r);
}

//==============================================================================
// Interruptions forget the audio they discard

namespace
{
// Every sample of [from, to) is the input `delay` samples earlier times gain,
// within dB decibels.
void ExpectLevel(const Chans& y, const Chans& x, size_t delay, double gain, double dB, size_t from,
                 size_t to)
{
    const double tol = std::pow(10.0, dB / 20.0) - 1.0;
    for (size_t ch = 0; ch < y.size(); ++ch)
        for (size_t t = std::max(from, delay); t < to && t < y[ch].size(); ++t)
        {
            const double ref = gain * x[ch][t - delay];
            if (std::fabs(y[ch][t] - ref) > tol * std::fabs(ref) + 1e-9)
            {
                ADD_FAILURE() << "channel " << ch << " sample " << t << ": " << y[ch][t]
                              << " against " << ref;
                return;
            }
        }
}

Chans LoudNoise(int chans, size_t len, uint64_t seed)
{
    Chans s = Silence(chans, len);
    TestRandom rnd(seed);
    for (auto& ch : s)
        for (float& v : ch)
            v = (float)rnd.Range(-3.0, 3.0);
    return s;
}
} // namespace

// Loud audio, then a reset or a switch off part-way through a limiter block,
// then a quiet tone: once the tone comes through the limiter it leaves at the
// make-up gain alone, with no attack for the loud audio thrown away.
TEST(VavoReInterruptions, QuietAudioAfterwardsMeetsNoGainFromTheLoudAudioBefore)
{
    constexpr float kRate = 48000.0f;
    constexpr size_t kSwitchBack = 1000;
    const size_t fade = Crossfade(kRate);
    const struct
    {
        const char* name;
        int param; // -1: a reset of the container
        size_t checkFrom;
    } cases[] = {
        {"reset", -1, 144},
        {"Enable off and on", kVavoEnable, kSwitchBack + fade},
        {"Limiter Enable off and on", kVavoLimitEnable, kSwitchBack + 144 + fade},
    };
    for (const auto& c : cases)
        for (float autoRelease : {0.0f, 1.0f})
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(autoRelease);
            Effect e(kRate, 2);
            e.Set(kVavoDitherEnable, 0.0f);
            e.Set(kVavoAutoRelease, autoRelease);
            // Ends 5 samples into a limiter block, so that the block is still
            // unfinished when a switch's crossfade has run.
            e.Run(LoudNoise(2, 725, 3), 100);
            ASSERT_LT(e.fx()->GetLimiter()->gCur, 0.5f);
            Switches sw;
            if (c.param < 0)
                e.kofx.Reset();
            else
                sw = {{0, {c.param, 0.0f}}, {kSwitchBack, {c.param, 1.0f}}};
            const Chans x = Sine(2, kRate, kFreq, kAmp, 6000);
            const Chans y = e.Run(x, 100, Apply(e, sw));
            ExpectLevel(y, x, 144, e.Makeup(), 0.05, c.checkFrom, x[0].size());
        }
}

//==============================================================================
// Following the host's timeline

// The same programme from the same timeline position renders the same once
// the latency has passed, whatever the effect processed before and however
// playback got there: a jump from elsewhere, a start after unreported audio,
// a start after a stop. Auto release and dither on, as a master bus has them.
TEST(VavoReTimeline, TheSameProgrammeFromTheSamePositionRendersTheSame)
{
    constexpr float kRate = 44100.0f;
    constexpr int64_t kStart = 88200 + 17;
    constexpr size_t kBlock = 256;
    const Chans programme = LoudNoise(2, 20000, 11);
    enum Before
    {
        kJumpFromElsewhere,
        kUnreported,
        kStopped
    };
    std::vector<Chans> renders;
    for (Before before : {kJumpFromElsewhere, kUnreported, kStopped})
    {
        SCOPED_TRACE(before);
        Effect e(kRate, 2);
        e.Set(kVavoAutoRelease, 1.0f);
        const Chans preRoll = LoudNoise(2, 1000 + 700 * (size_t)before, 20 + before);
        int64_t pos = 5000;
        e.Run(preRoll, 128,
              [&](size_t)
              {
                  if (before != kUnreported)
                      e.kofx.FollowTimeline(before == kJumpFromElsewhere, pos);
                  pos += 128;
              });
        pos = kStart;
        renders.push_back(e.Run(programme, kBlock,
                                [&](size_t)
                                {
                                    e.kofx.FollowTimeline(true, pos);
                                    pos += kBlock;
                                }));
    }
    const size_t lat = (size_t)VavoRe::LimiterLatency(kRate);
    for (size_t r = 1; r < renders.size(); ++r)
        for (int ch = 0; ch < 2; ++ch)
            for (size_t t = lat; t < programme[0].size(); ++t)
                ASSERT_EQ(renders[r][ch][t], renders[0][ch][t]) << r << " " << ch << " " << t;
}

// A jump while playing keeps what the limiter still holds and joins the new
// position's audio to it, the latency later, with no gap: a quiet tone that
// jumps back to where it was comes out whole.
TEST(VavoReTimeline, AJumpWhilePlayingLeavesNoGap)
{
    constexpr float kRate = 48000.0f;
    Effect e(kRate, 2);
    e.Set(kVavoDitherEnable, 0.0f);
    const Chans x = Sine(2, kRate, kFreq, kAmp, 8000);
    int64_t pos = 0;
    const Chans y = e.Run(x, 100,
                          [&](size_t at)
                          {
                              // The host loops back by a multiple of the tone's
                              // period at 3000 and 3100.
                              if (at == 3000 || at == 3100)
                                  pos -= 48000;
                              e.kofx.FollowTimeline(true, pos);
                              pos += 100;
                          });
    ExpectLevel(y, x, 144, e.Makeup(), 0.001, 144, x[0].size());
}

//==============================================================================
// Samples that are not numbers, and huge ones

// Non-finite samples, single and a whole block, on every signal path and
// through switches: every output sample is finite, the limited path keeps
// its ceiling, and a non-finite sample counts as silence, so that the output
// is what silence in its place would have given. A finite sample however
// large is limited like any other, and the output recovers as the limiter
// releases; where no limiter runs it passes, held at the input limit.
TEST(VavoReBadSamples, OutputStaysFiniteAndRecovers)
{
    constexpr float kRate = 48000.0f;
    constexpr size_t kAt = 11 * 256;
    constexpr float kHuge = std::numeric_limits<float>::max();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const double ceiling = std::pow(10.0, -3.0 / 20.0);
    const size_t fade = Crossfade(kRate);
    const struct
    {
        const char* name;
        Switches before;  // at position 0
        Switches at;      // as the bad samples arrive
        bool limitedOnly; // the limiter alone is heard throughout
        bool releases;    // a huge sample reaches the limiter, which then releases
    } paths[] = {
        {"limited", {}, {}, true, true},
        {"limiter off", {{0, {kVavoLimitEnable, 0.0f}}}, {}, false, false},
        {"bypassed", {{0, {kVavoEnable, 0.0f}}}, {}, false, false},
        {"switching off", {}, {{kAt, {kVavoEnable, 0.0f}}}, false, false},
        {"switching the limiter on",
         {{0, {kVavoLimitEnable, 0.0f}}},
         {{kAt, {kVavoLimitEnable, 1.0f}}},
         false,
         true},
    };
    for (const auto& path : paths)
        for (float bad : {nan, inf, -inf, kHuge, -kHuge})
            for (size_t count : {size_t{1}, size_t{256}})
            {
                SCOPED_TRACE(path.name);
                SCOPED_TRACE(bad);
                SCOPED_TRACE(count);
                // The clean render has silence in place of a non-finite
                // stretch, and nothing in place of a huge one.
                const Chans x = Sine(2, kRate, kFreq, kAmp, 48000);
                Chans dirty = x;
                Chans clean = x;
                for (size_t i = kAt; i < kAt + count; ++i)
                {
                    dirty[i % 2][i] = bad;
                    if (!std::isfinite(bad))
                        clean[i % 2][i] = 0.0f;
                }
                std::vector<Chans> outs;
                for (const Chans* in : {&dirty, &clean})
                {
                    Effect e(kRate, 2);
                    e.Set(kVavoDitherEnable, 0.0f);
                    Switches sw = path.before;
                    sw.insert(path.at.begin(), path.at.end());
                    outs.push_back(e.Run(*in, 256, Apply(e, sw)));
                }
                const Chans& y = outs[0];
                for (const auto& ch : y)
                    for (size_t t = 0; t < ch.size(); ++t)
                    {
                        ASSERT_TRUE(std::isfinite(ch[t])) << t;
                        if (path.limitedOnly)
                        {
                            ASSERT_LE(std::fabs(ch[t]), ceiling) << t;
                        }
                    }
                if (!std::isfinite(bad))
                {
                    EXPECT_EQ(y, outs[1]);
                    continue;
                }
                // Back within 0.05 dB of the clean render once the huge
                // stretch has passed and, where the limiter took it, the
                // release (50 ms) has run its course.
                const size_t from = kAt + count + 144 + 2 * fade + (path.releases ? 24000 : 0);
                ExpectLevel(y, outs[1], 0, 1.0, 0.05, from, x[0].size());
            }
}
