// The built VST3 and LV2 bundles, loaded through JUCE's own hosting, fed
// what a careless or hostile host may feed them (samples that are not
// numbers, infinite or huge ones), and rendering one programme twice from
// the same timeline position as a DAW's exports do.
#include "PluginHost.h"

#include "TestPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

namespace
{
struct Format
{
    const char* name;
    const char* bundle;
};
const Format kFormats[] = {{"VST3", BRIMLINE_VST3_BUNDLE}, {"LV2", BRIMLINE_LV2_BUNDLE}};
void PrintTo(const Format& f, std::ostream* os)
{
    *os << f.name;
}

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kLatency = 144;
constexpr int kFade = 48;
// The "Default" preset: threshold -6 dB, ceiling -0.1 dB (with room for the
// last bit of a float conversion), auto release.
const float kCeiling = std::pow(10.0f, -0.1f / 20.0f) + 1e-6f;
const double kMakeup = std::pow(10.0, 5.9 / 20.0);

class AudioRoadHosting : public testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> Load()
    {
        juce::String error;
        auto plugin = host.Load(juce::File(GetParam().bundle), kRate, kBlock, error);
        EXPECT_NE(plugin, nullptr) << error;
        if (plugin != nullptr)
        {
            EXPECT_TRUE(PluginHostPrepare(*plugin, 2, kRate, kBlock));
        }
        return plugin;
    }

    PluginHost host;
};

void SetByName(juce::AudioPluginInstance& p, const char* name, float normalised)
{
    auto* param = PluginHostFindParameter(p, name);
    ASSERT_NE(param, nullptr) << name;
    param->setValue(normalised);
}

juce::AudioBuffer<float> Tone(int len, double amp)
{
    juce::AudioBuffer<float> buf(2, len);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < len; ++i)
            buf.setSample(c, i, (float)(amp * std::sin(0.05 * i + c)));
    return buf;
}

juce::AudioBuffer<float> Noise(int len, double amp, uint32_t seed)
{
    juce::AudioBuffer<float> buf(2, len);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < len; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            buf.setSample(c, i, (float)(amp * ((double)(seed >> 8) / 8388608.0 - 1.0)));
        }
    return buf;
}

// Runs the buffer through in blocks; before each block `beforeBlock` is told
// where in the buffer the block starts.
void Render(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer,
            const std::function<void(int)>& beforeBlock)
{
    juce::MidiBuffer midi;
    for (int pos = 0; pos < buffer.getNumSamples(); pos += kBlock)
    {
        beforeBlock(pos);
        const int n = std::min(kBlock, buffer.getNumSamples() - pos);
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, pos, n);
        midi.clear();
        plugin.processBlock(view, midi);
    }
}
} // namespace

// NaN, infinities and the largest floats, as single samples and as whole
// blocks, on every path: limited, "Enable" off, "Limiter Enable" off, and
// with "Enable" switched as each arrives (a crossfade runs through it).
// Every output sample is finite, the limited path keeps its ceiling, and the
// output is at its normal level again right after a sample that is not a
// number (it counts as silence) and once the limiter has released after a
// huge one (it is limited like any other; where no limiter runs it passes).
TEST_P(AudioRoadHosting, BadSamplesLeaveFiniteOutputThatRecovers)
{
    constexpr int kGap = 36000; // 0.75 s between bad stretches
    constexpr int kRelease = 24000;
    constexpr float kHuge = std::numeric_limits<float>::max();
    const float inf = std::numeric_limits<float>::infinity();
    const float bads[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, kHuge, -kHuge};
    const struct
    {
        const char* name;
        const char* param; // set to 0 before the start, or null
        bool switching;    // "Enable" flips as each bad stretch arrives
    } paths[] = {
        {"limited", nullptr, false},
        {"Enable off", "Enable", false},
        {"Limiter Enable off", "Limiter Enable", false},
        {"switching", nullptr, true},
    };
    for (const auto& path : paths)
    {
        SCOPED_TRACE(path.name);
        auto plugin = Load();
        ASSERT_NE(plugin, nullptr);
        if (path.param != nullptr)
        {
            SetByName(*plugin, path.param, 0.0f);
            PluginHostSettle(*plugin, kBlock);
        }
        const bool limiterOn = path.param == nullptr || juce::String(path.param) == "Enable";
        const int delay = limiterOn ? kLatency : 0;

        // Ten bad stretches, a single sample 10 samples into a block or a
        // whole block, each followed by the tone.
        struct Stretch
        {
            int start;
            int end;
            float value;
        };
        std::vector<Stretch> stretches;
        for (int k = 0; k < 10; ++k)
        {
            const int block = (k + 1) * kGap / kBlock * kBlock;
            stretches.push_back(k % 2 == 0 ? Stretch{block + 10, block + 11, bads[k / 2]}
                                           : Stretch{block, block + kBlock, bads[k / 2]});
        }
        const juce::AudioBuffer<float> x = Tone(11 * kGap, 0.25);
        juce::AudioBuffer<float> y(x);
        for (const Stretch& s : stretches)
            for (int c = 0; c < 2; ++c)
                for (int i = s.start; i < s.end; ++i)
                    y.setSample(c, i, s.value);

        bool on = true;
        std::vector<bool> onAfter;
        size_t next = 0;
        Render(*plugin, y,
               [&](int pos)
               {
                   if (next < stretches.size() && pos == stretches[next].start / kBlock * kBlock)
                   {
                       if (path.switching)
                       {
                           on = !on;
                           SetByName(*plugin, "Enable", on ? 1.0f : 0.0f);
                       }
                       onAfter.push_back(on && path.param == nullptr);
                       ++next;
                   }
               });

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < y.getNumSamples(); ++i)
            {
                ASSERT_TRUE(std::isfinite(y.getSample(c, i))) << c << " " << i;
                if (!path.switching && path.param == nullptr)
                {
                    ASSERT_LE(std::abs(y.getSample(c, i)), kCeiling) << c << " " << i;
                }
            }
        const double tol = std::pow(10.0, 0.05 / 20.0) - 1.0;
        for (size_t k = 0; k < stretches.size(); ++k)
        {
            SCOPED_TRACE(stretches[k].value);
            const int from = stretches[k].end + delay + kFade +
                             (std::isfinite(stretches[k].value) ? kRelease : 0);
            const int to = k + 1 < stretches.size() ? stretches[k + 1].start / kBlock * kBlock
                                                    : y.getNumSamples();
            const double gain = onAfter[k] ? kMakeup : 1.0;
            for (int c = 0; c < 2; ++c)
                for (int i = from; i < to; ++i)
                {
                    const double ref = gain * x.getSample(c, i - delay);
                    ASSERT_NEAR(y.getSample(c, i), ref, tol * std::abs(ref) + 1e-6)
                        << c << " " << i;
                }
        }
    }
}

// One instance renders a programme from a timeline position, then, after
// other audio elsewhere on the timeline and a stop, the same programme from
// the same position again, as two exports of one session do: the renders are
// identical once the latency has passed.
TEST_P(AudioRoadHosting, RendersFromOneTimelinePositionAreIdentical)
{
    auto plugin = Load();
    ASSERT_NE(plugin, nullptr);
    TestPlayHead head;
    plugin->setPlayHead(&head);
    constexpr int64_t kStart = 10 * 48000 + 5;
    const juce::AudioBuffer<float> programme = Noise(48000, 2.5, 3);

    std::vector<juce::AudioBuffer<float>> renders;
    for (const int preRoll : {1000, 3333})
    {
        // Audio played elsewhere on the timeline, then the transport stops
        // for a while, then plays the programme.
        int64_t pos = 500000;
        auto other = Noise(preRoll, 3.0, (uint32_t)preRoll);
        Render(*plugin, other,
               [&](int)
               {
                   head.Report(true, pos);
                   pos += kBlock;
               });
        auto stopped = Noise(kBlock * (preRoll % 7), 0.5, 1);
        Render(*plugin, stopped, [&](int) { head.Report(false, pos); });
        auto y = programme;
        pos = kStart;
        Render(*plugin, y,
               [&](int)
               {
                   head.Report(true, pos);
                   pos += kBlock;
               });
        renders.push_back(y);
    }
    plugin->setPlayHead(nullptr);
    for (int c = 0; c < 2; ++c)
        for (int i = kLatency; i < programme.getNumSamples(); ++i)
            ASSERT_EQ(renders[0].getSample(c, i), renders[1].getSample(c, i)) << c << " " << i;
    EXPECT_LE(PluginHostPeak(renders[0]), kCeiling);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioRoadHosting, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<Format>& format)
                         { return std::string(format.param.name); });
