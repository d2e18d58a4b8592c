// The built VST3 loaded through JUCE's own hosting with its editor open in a
// window, as a Linux DAW runs it: audio runs and parameters are automated
// from the render thread while another thread of the host re-activates the
// plug-in for a new rate (which re-creates the effect) between blocks, and
// the editor polls, reads its meters and paints. The test command runs it
// under ThreadSanitizer with the plug-in built with ThreadSanitizer too.
#include "MessagePump.h"
#include "PluginHost.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{
// The transport runs: automation reaches the plug-in with its blocks only.
// (Stopped, a VST3 host also hands every automated value to the plug-in's
// edit controller on its GUI thread; the processor's parameters are not
// serialised with a re-creation on a third thread for that road.)
struct Playing : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setBpm(120.0);
        return info;
    }
};
} // namespace

TEST(EditorHosting, TheEditorStaysOpenWhileAutomationRunsAndTheEffectIsReCreatedOnAnotherThread)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    constexpr int kBlock = 128;
    PluginHost host;
    juce::String error;
    auto plugin = host.Load(juce::File(BRIMLINE_VST3_BUNDLE), 48000.0, kBlock, error);
    ASSERT_NE(plugin, nullptr) << error;
    Playing transport;
    plugin->setPlayHead(&transport);
    ASSERT_TRUE(PluginHostPrepare(*plugin, 2, 48000.0, kBlock));

    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getWidth(), 561);
    EXPECT_EQ(editor->getHeight(), 295);
    editor->addToDesktop(0);
    editor->setVisible(true);
    Pump(200);

    // The host's own interfaces to the plug-in: a Linux host may call them
    // from a thread that is neither its GUI thread nor its render thread.
    struct : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& c) override { component = c.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin->getExtensions(visitor);
    Steinberg::Vst::IComponent* component = visitor.component;
    ASSERT_NE(component, nullptr);
    Steinberg::Vst::IAudioProcessor* audio = nullptr;
    ASSERT_EQ(component->queryInterface(Steinberg::Vst::IAudioProcessor_iid, (void**)&audio),
              Steinberg::kResultOk);

    juce::Array<juce::AudioProcessorParameter*> automated;
    for (const char* name : {"Threshold", "Release", "Output Level", "Noise Shape", "Bits"})
        automated.add(PluginHostFindParameter(*plugin, name));
    ASSERT_FALSE(automated.contains(nullptr));

    // The host's engine lock: no block while it re-activates the plug-in.
    std::mutex engine;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread render(
        [&]
        {
            juce::AudioBuffer<float> buf(2, kBlock);
            juce::MidiBuffer midi;
            for (int k = 0; !stop; ++k)
            {
                const float v = (float)(k % 40) / 39.0f;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < kBlock; ++i)
                        buf.setSample(c, i, 1.5f * (float)std::sin(0.05 * (k * kBlock + i)));
                for (auto* p : automated)
                    p->setValue(v);
                const std::lock_guard<std::mutex> lock(engine);
                plugin->processBlock(buf, midi);
                ++blocks;
            }
        });
    std::atomic<int> reactivations{0};
    std::thread reconfigure(
        [&]
        {
            for (int k = 0; k < 24; ++k)
            {
                {
                    const std::lock_guard<std::mutex> lock(engine);
                    // Two rates with one latency (two whole 1.5 ms blocks,
                    // 144 samples): a new latency would make the host read
                    // JUCE's own latency field on its GUI thread, which JUCE
                    // does not guard against a write from this one.
                    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime,
                                                       Steinberg::Vst::kSample32, kBlock,
                                                       k % 2 == 0 ? 48600.0 : 48000.0};
                    component->setActive(false);
                    audio->setupProcessing(setup);
                    component->setActive(true);
                    ++reactivations;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
        });

    // The GUI thread runs the host's loop, which drives the plug-in's timers
    // and paints.
    for (int k = 0; k < 400 && reactivations < 24; ++k)
        Pump(5);
    Pump(100);
    stop = true;
    render.join();
    reconfigure.join();
    EXPECT_EQ(reactivations.load(), 24);
    EXPECT_GT(blocks.load(), 24);

    EXPECT_EQ(plugin->getLatencySamples(), 144);
    // The plug-in still processes and limits after all this.
    juce::AudioBuffer<float> buf(2, kBlock);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buf.setSample(c, i, 2.0f * (float)std::sin(0.05 * (b * kBlock + i)));
        plugin->processBlock(buf, midi);
        if (b >= 4)
            peak = std::max(peak, buf.getMagnitude(0, kBlock));
    }
    EXPECT_GT(peak, 0.01f);
    EXPECT_LE(peak, 1.0f);

    audio->release();
    plugin->editorBeingDeleted(editor.get());
    editor.reset();
    Pump(50);
}
