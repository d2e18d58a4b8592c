// The built VST3 and LV2 bundles loaded through JUCE's own plug-in hosting,
// as a DAW loads them: parameters, bypass, latency, the ceiling, state,
// layouts, rate changes and automation from the render thread.
#include "PluginHost.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <thread>

namespace
{
struct Format
{
    const char* name;
    const char* bundle;
};

// Listed and reported by its name, not by its bytes (pointers that change
// from build to build).
void PrintTo(const Format& f, std::ostream* os)
{
    *os << f.name;
}
const Format kFormats[] = {{"VST3", BRIMLINE_VST3_BUNDLE}, {"LV2", BRIMLINE_LV2_BUNDLE}};

const char* const kNames[10] = {"Enable",       "Limiter Enable", "Threshold", "Release",
                                "Output Level", "Dither Enable",  "Bits",      "Noise Shape",
                                "Mute Dither",  "Auto Release"};

// The ceiling of the "Default" preset, -0.1 dBFS, with room for the last
// bit of a float conversion.
const float kCeiling = std::pow(10.0f, -0.1f / 20.0f) + 1e-6f;

bool IsLv2(const Format& f)
{
    return juce::String(f.name) == "LV2";
}

class PluginHosting : public testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> Load(double rate = 48000.0, int block = 256,
                                                    int channels = 2)
    {
        juce::String error;
        auto plugin = host.Load(juce::File(GetParam().bundle), rate, block, error);
        EXPECT_NE(plugin, nullptr) << error;
        if (plugin != nullptr)
        {
            EXPECT_TRUE(PluginHostPrepare(*plugin, channels, rate, block));
        }
        return plugin;
    }

    PluginHost host;
};

// A loud stereo signal: a tone at +6 dBFS with bursts to +12 dBFS.
juce::AudioBuffer<float> Loud(int channels, int n, double rate)
{
    juce::AudioBuffer<float> buf(channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            const double burst = (i / 4800) % 3 == 0 ? 2.0 : 0.0;
            buf.setSample(c, i,
                          (float)((2.0 + burst) * std::sin(2 * M_PI * (440.0 + 110 * c) * t)));
        }
    return buf;
}

// Hosts hear of a new latency asynchronously (VST3 through the plug-in's
// restart request): wait for it as a DAW's message loop would.
bool WaitForLatency(juce::AudioPluginInstance& p, int expected)
{
    for (int i = 0; i < 200 && p.getLatencySamples() != expected; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    return p.getLatencySamples() == expected;
}

void SetByName(juce::AudioPluginInstance& p, const char* name, float normalised)
{
    auto* param = PluginHostFindParameter(p, name);
    ASSERT_NE(param, nullptr) << name;
    param->setValue(normalised);
}
} // namespace

TEST_P(PluginHosting, ListsTheTenParametersAndABypass)
{
    auto plugin = Load();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getName(), "Brimline 6");
    // VST3 keeps the plug-in's order; JUCE's LV2 host sorts by identifier.
    juce::StringArray names;
    for (auto* p : plugin->getParameters())
        if (p != plugin->getBypassParameter())
            names.add(p->getName(64));
    juce::StringArray expected(kNames, 10);
    if (IsLv2(GetParam()))
    {
        names.sort(false);
        expected.sort(false);
    }
    EXPECT_EQ(names, expected);

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    EXPECT_EQ(bypass->getValue(), 0.0f);
    if (!IsLv2(GetParam()))
    {
        // Hosts may not automate "Enable": it is switched through the bypass.
        for (auto* p : plugin->getParameters())
        {
            if (p != bypass)
            {
                EXPECT_EQ(p->isAutomatable(), p->getName(64) != "Enable") << p->getName(64);
            }
        }
    }
}

TEST_P(PluginHosting, ProcessesWithThePromisedLatencyAndHoldsTheCeiling)
{
    auto plugin = Load();
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(WaitForLatency(*plugin, 144));

    // A quiet click comes out exactly the latency later.
    juce::AudioBuffer<float> click(2, 4096);
    click.clear();
    click.setSample(0, 1000, 0.01f);
    click.setSample(1, 1000, 0.01f);
    PluginHostProcess(*plugin, click, 256);
    int at = 0;
    for (int i = 0; i < click.getNumSamples(); ++i)
        if (std::abs(click.getSample(0, i)) > std::abs(click.getSample(0, at)))
            at = i;
    EXPECT_EQ(at, 1000 + 144);

    auto loud = Loud(2, 48000, 48000.0);
    PluginHostProcess(*plugin, loud, 256);
    EXPECT_LE(PluginHostPeak(loud), kCeiling);
    EXPECT_GT(PluginHostPeak(loud), 0.9f * kCeiling);
}

TEST_P(PluginHosting, StateRestoredIntoASecondInstanceGivesIdenticalOutput)
{
    auto a = Load();
    ASSERT_NE(a, nullptr);
    SetByName(*a, "Threshold", 0.4f);
    SetByName(*a, "Release", 0.7f);
    SetByName(*a, "Output Level", 0.9f);
    SetByName(*a, "Auto Release", 0.0f);
    juce::AudioBuffer<float> warm(2, 256);
    warm.clear();
    PluginHostProcess(*a, warm, 256); // the host hands values over with a block
    juce::MemoryBlock state;
    a->getStateInformation(state);

    // As a DAW opens a session: a new instance gets the state, then starts.
    auto b = Load();
    ASSERT_NE(b, nullptr);
    b->setStateInformation(state.getData(), (int)state.getSize());
    for (auto* p : {a.get(), b.get()})
    {
        p->releaseResources();
        ASSERT_TRUE(PluginHostPrepare(*p, 2, 48000.0, 256));
    }
    // The host shows, and would automate from, the restored values. (JUCE's
    // LV2 host learns them from what the plug-in reports while it runs: the
    // preparation above ran a block.)
    for (const char* name : kNames)
        EXPECT_NEAR(PluginHostFindParameter(*b, name)->getValue(),
                    PluginHostFindParameter(*a, name)->getValue(), 1e-6f)
            << name;

    auto outA = Loud(2, 24000, 48000.0);
    auto outB = outA;
    PluginHostProcess(*a, outA, 256);
    PluginHostProcess(*b, outB, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < outA.getNumSamples(); ++i)
            ASSERT_EQ(outA.getSample(c, i), outB.getSample(c, i)) << c << " " << i;
    // The restored settings are not the defaults: a lower ceiling than -0.1 dB.
    EXPECT_LT(PluginHostPeak(outA), 0.9f * kCeiling);
}

TEST_P(PluginHosting, MonoWhereTheFormatAllowsIt)
{
    juce::String error;
    auto plugin = host.Load(juce::File(GetParam().bundle), 48000.0, 256, error);
    ASSERT_NE(plugin, nullptr) << error;
    // An LV2 plug-in's audio ports are fixed by its description: stereo.
    const bool mono = PluginHostPrepare(*plugin, 1, 48000.0, 256);
    EXPECT_EQ(mono, !IsLv2(GetParam()));
    if (!mono)
        return;
    auto loud = Loud(1, 9600, 48000.0);
    PluginHostProcess(*plugin, loud, 256);
    EXPECT_LE(PluginHostPeak(loud), kCeiling);
    EXPECT_GT(PluginHostPeak(loud), 0.9f * kCeiling);
}

TEST_P(PluginHosting, SampleRateChangesMoveTheLatency)
{
    auto plugin = Load(44100.0);
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(WaitForLatency(*plugin, 132));
    plugin->releaseResources();
    plugin->setRateAndBufferSizeDetails(96000.0, 512);
    ASSERT_TRUE(PluginHostPrepare(*plugin, 2, 96000.0, 512));
    EXPECT_TRUE(WaitForLatency(*plugin, 288));
    auto loud = Loud(2, 19200, 96000.0);
    PluginHostProcess(*plugin, loud, 512);
    EXPECT_LE(PluginHostPeak(loud), kCeiling);
}

TEST_P(PluginHosting, AutomationFromTheRenderThreadTakesEffect)
{
    auto plugin = Load();
    ASSERT_NE(plugin, nullptr);
    auto* output = PluginHostFindParameter(*plugin, "Output Level");
    ASSERT_NE(output, nullptr);

    // The render thread writes a lower ceiling between blocks, as a host
    // plays back automation, and keeps processing.
    constexpr int kBlock = 256;
    constexpr int kChange = 94 * kBlock; // about half a second in
    auto loud = Loud(2, 2 * kChange, 48000.0);
    std::thread render(
        [&]
        {
            juce::MidiBuffer midi;
            for (int pos = 0; pos < loud.getNumSamples(); pos += kBlock)
            {
                if (pos == kChange)
                    output->setValue(0.5f);
                juce::AudioBuffer<float> view(loud.getArrayOfWritePointers(), 2, pos, kBlock);
                plugin->processBlock(view, midi);
            }
        });
    render.join();
    // Skip a tenth of a second after the start and after the change.
    const float before = PluginHostPeak(
        juce::AudioBuffer<float>(loud.getArrayOfWritePointers(), 2, 4800, kChange - 4800));
    const float lowered = PluginHostPeak(juce::AudioBuffer<float>(loud.getArrayOfWritePointers(), 2,
                                                                  kChange + 4800, kChange - 4800));
    EXPECT_LE(before, kCeiling);
    EXPECT_GT(before, 0.9f * kCeiling);
    EXPECT_LT(lowered, 0.5f * before);
    EXPECT_NEAR(output->getValue(), 0.5f, 1e-6f);
}

TEST_P(PluginHosting, EnableSwitchStaysWhereTheUserPutIt)
{
    auto plugin = Load();
    ASSERT_NE(plugin, nullptr);
    SetByName(*plugin, "Enable", 0.0f);
    auto loud = Loud(2, 9600, 48000.0);
    auto dry = loud;
    PluginHostProcess(*plugin, loud, 256);
    EXPECT_EQ(PluginHostFindParameter(*plugin, "Enable")->getValue(), 0.0f);
    // Switched off, the plug-in passes the signal, delayed by its latency.
    for (int i = 2000; i < 9000; ++i)
        ASSERT_NEAR(loud.getSample(0, i), dry.getSample(0, i - 144), 1e-6f) << i;

    // The host's own bypass still switches it, both ways (the host's view of
    // "Enable" is not what counts here: the sound is).
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    for (const float b : {1.0f, 0.0f})
    {
        bypass->setValue(b);
        auto again = Loud(2, 9600, 48000.0);
        PluginHostProcess(*plugin, again, 256);
        const float peak = PluginHostPeak(
            juce::AudioBuffer<float>(again.getArrayOfWritePointers(), 2, 2000, 7000));
        if (b == 1.0f)
            EXPECT_GT(peak, 2.0f) << "bypassed: the loud input passes";
        else
            EXPECT_LE(peak, kCeiling) << "enabled: limited";
    }
}

TEST_P(PluginHosting, ResettingEveryParameterToItsDefaultKeepsLimiting)
{
    // A DAW's Reset button: every parameter the host lists, the bypass
    // among them, goes to its default, from a bypassed start.
    auto plugin = Load();
    ASSERT_NE(plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    EXPECT_EQ(bypass->getDefaultValue(), 0.0f);
    bypass->setValue(1.0f);
    PluginHostSettle(*plugin, 256);
    for (auto* p : plugin->getParameters())
        p->setValue(p->getDefaultValue());
    PluginHostSettle(*plugin, 256);

    auto loud = Loud(2, 48000, 48000.0);
    PluginHostProcess(*plugin, loud, 256);
    const float peak =
        PluginHostPeak(juce::AudioBuffer<float>(loud.getArrayOfWritePointers(), 2, 4800, 43200));
    EXPECT_LE(peak, kCeiling);
    EXPECT_GT(peak, 0.9f * kCeiling);
}

// A host that turns text into a value (a typed value, a command line) gets
// the noise shape it names.
TEST_P(PluginHosting, NoiseShapeSetByItsName)
{
    auto plugin = Load();
    ASSERT_NE(plugin, nullptr);
    auto* shape = PluginHostFindParameter(*plugin, "Noise Shape");
    ASSERT_NE(shape, nullptr);
    for (const char* name : {"Flat", "44.1 kHz Shape1", "44.1 kHz Shape4 Ultra", "96 kHz"})
    {
        SCOPED_TRACE(name);
        shape->setValue(shape->getValueForText(name));
        EXPECT_EQ(shape->getCurrentValueAsText(), name);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PluginHosting, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<Format>& format)
                         { return std::string(format.param.name); });

TEST(PluginHostingVst3, LayoutChangeAtARefusedRateMutesAndSaysWhy)
{
    // Logging asked for in the plug-in's preferences, as a user reporting a
    // fault would; put back afterwards.
    const juce::File folder =
        juce::File(juce::String(TestHomeDir())).getChildFile(".config/Kovaro/Brimline 6");
    const juce::File prefs = folder.getChildFile("Brimline 6 Prefs.xml");
    const juce::File log = folder.getChildFile("Brimline 6 log.txt");
    ASSERT_TRUE(prefs.create());
    ASSERT_TRUE(prefs.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                      "  <VALUE name=\"LogLevel\" val=\"1\"/>\n</PROPERTIES>\n"));
    log.deleteFile();

    // A DAW at 384 kHz changes a track's layout, or puts a new instance,
    // whose effect is made for 48 kHz stereo, on a mono track: the plug-in
    // cannot serve the rate, and the effect it has stays. Where that effect's
    // channels are not the track's, the track gets silence from the start,
    // while the host is told the old effect's latency (as the manual says).
    const struct
    {
        const char* name;
        int before; // 0: a new instance
        int after;
        bool silent;
    } cases[] = {{"stereo effect, mono track", 2, 1, true},
                 {"mono effect, stereo track", 1, 2, true},
                 {"new instance, mono track", 0, 1, true},
                 {"new instance, stereo track", 0, 2, false}};
    PluginHost host;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::String error;
        auto plugin = host.Load(juce::File(BRIMLINE_VST3_BUNDLE), 48000.0, 256, error);
        ASSERT_NE(plugin, nullptr) << error;
        if (c.before != 0)
        {
            ASSERT_TRUE(PluginHostPrepare(*plugin, c.before, 48000.0, 256));
            plugin->releaseResources();
        }
        plugin->setRateAndBufferSizeDetails(384000.0, 256);
        ASSERT_TRUE(PluginHostPrepare(*plugin, c.after, 384000.0, 256));
        auto loud = Loud(c.after, 38400, 384000.0);
        PluginHostProcess(*plugin, loud, 256);
        EXPECT_LE(PluginHostPeak(loud), kCeiling);
        EXPECT_EQ(PluginHostPeak(loud) == 0.0f, c.silent);
        EXPECT_TRUE(WaitForLatency(*plugin, 144));
    }

    const juce::String text = log.loadFileAsString();
    int muted = 0;
    for (int at = text.indexOf("output muted"); at >= 0; at = text.indexOf(at + 1, "output muted"))
        ++muted;
    EXPECT_EQ(muted, 3) << text; // once for each silent instance
    EXPECT_TRUE(text.contains("no effect for numIn 1 numOut 1"));
    EXPECT_TRUE(text.contains("no effect for numIn 2 numOut 2"));
    prefs.deleteFile();
    log.deleteFile();
}
