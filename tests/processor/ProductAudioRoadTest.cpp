// The product's processor (its own container and effect) driven as a host
// drives it: interruptions of the audio by the host and by the switches, and
// a play head that reports where each block lies on the timeline.
#include "Ri6Processor.h"

#include "TestPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kLatency = 144;
constexpr int kFade = 48;
// The "Default" preset: threshold -6 dB, ceiling -0.1 dB.
const double kMakeup = std::pow(10.0, 5.9 / 20.0);

using Signal = std::vector<std::vector<float>>;

Signal Tone(int len, double amp)
{
    Signal s(2, std::vector<float>((size_t)len));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < len; ++i)
            s[ch][i] = (float)(amp * std::sin(0.07 * i + ch));
    return s;
}

Signal Noise(int len, double amp, uint32_t seed)
{
    Signal s(2, std::vector<float>((size_t)len));
    for (auto& ch : s)
        for (float& x : ch)
        {
            seed = seed * 1664525u + 1013904223u;
            x = (float)(amp * ((double)(seed >> 8) / 8388608.0 - 1.0));
        }
    return s;
}

// Runs the signal through in place in blocks of `block`; before each block
// `beforeBlock` is told where in the signal the block starts.
Signal Render(Ri6Processor& proc, Signal s, int block = kBlock,
              const std::function<void(int)>& beforeBlock = nullptr)
{
    juce::MidiBuffer midi;
    const int len = (int)s[0].size();
    for (int pos = 0; pos < len; pos += block)
    {
        if (beforeBlock)
            beforeBlock(pos);
        const int n = std::min(block, len - pos);
        float* chans[2] = {s[0].data() + pos, s[1].data() + pos};
        juce::AudioBuffer<float> buf(chans, 2, n);
        proc.processBlock(buf, midi);
    }
    return s;
}

// Every sample of [from, end) is gain times the input `delay` samples earlier,
// within 0.05 dB.
void ExpectMadeUp(const Signal& y, const Signal& x, int delay, int from)
{
    const double tol = std::pow(10.0, 0.05 / 20.0) - 1.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int t = from; t < (int)y[ch].size(); ++t)
        {
            const double ref = kMakeup * x[ch][t - delay];
            ASSERT_NEAR(y[ch][t], ref, tol * std::fabs(ref) + 1e-7) << ch << " " << t;
        }
}
} // namespace

// Loud audio, an interruption part-way through a limiter block, then a quiet
// tone: once the tone comes through the limiter it leaves at the make-up gain
// alone. The host's release and preparation, and the two switches off and on.
TEST(ProductAudioRoad, QuietAudioAfterAnInterruptionMeetsNoGainFromTheLoudAudioBefore)
{
    constexpr int kSwitchBack = 10 * kBlock;
    const struct
    {
        const char* name;
        int param; // -1: released and prepared again
        int checkFrom;
    } cases[] = {
        {"released and prepared", -1, kLatency},
        {"Enable off and on", 0, kSwitchBack + kFade},
        {"Limiter Enable off and on", 1, kSwitchBack + kLatency + kFade},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ri6Processor proc;
        proc.prepareToPlay(kRate, kBlock);
        Render(proc, Noise(3 * kBlock + 37, 3.0, 5), kBlock); // ends mid-block
        if (c.param < 0)
        {
            proc.releaseResources();
            proc.prepareToPlay(kRate, kBlock);
        }
        const Signal x = Tone(20000, 0.25);
        const Signal y =
            Render(proc, x, kBlock,
                   [&](int pos)
                   {
                       if (c.param >= 0 && (pos == 0 || pos == kSwitchBack))
                           proc.getHostParameter(c.param)->setValue(pos == 0 ? 0.0f : 1.0f);
                   });
        ExpectMadeUp(y, x, kLatency, c.checkFrom);
    }
}

// Two renders of one programme from the same timeline position, the plug-in
// having processed different audio for different times before each, with
// the transport stopped or playing elsewhere: identical once the latency has
// passed, also with other block sizes before the start.
TEST(ProductAudioRoad, RendersFromTheSamePositionAreIdentical)
{
    constexpr int64_t kStart = 3 * 48000 + 11;
    const Signal programme = Noise(48000, 2.5, 9);
    const struct
    {
        int preRoll;
        int preBlock;
        bool playingBefore;
    } starts[] = {{0, kBlock, false}, {1000, 100, false}, {7777, 64, true}, {300, 512, true}};
    std::vector<Signal> renders;
    for (const auto& s : starts)
    {
        Ri6Processor proc;
        TestPlayHead head;
        proc.setPlayHead(&head);
        proc.prepareToPlay(kRate, 512);
        int64_t pos = 100000;
        Render(proc, Noise(s.preRoll, 3.0, (uint32_t)s.preRoll), s.preBlock,
               [&](int)
               {
                   head.Report(s.playingBefore, pos);
                   pos += s.preBlock;
               });
        pos = kStart;
        renders.push_back(Render(proc, programme, kBlock,
                                 [&](int)
                                 {
                                     head.Report(true, pos);
                                     pos += kBlock;
                                 }));
        proc.setPlayHead(nullptr);
    }
    for (size_t r = 1; r < renders.size(); ++r)
        for (int ch = 0; ch < 2; ++ch)
            for (int t = kLatency; t < (int)programme[0].size(); ++t)
                ASSERT_EQ(renders[r][ch][t], renders[0][ch][t]) << r << " " << ch << " " << t;
}
