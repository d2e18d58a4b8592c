// The product editor open on the processor while a host drives it from its
// own threads, as a Linux host may: the render thread processes blocks and
// automates parameters and the bypass, another thread re-creates the effect
// for a new rate between blocks, and the message thread runs the editor's
// timer and paints it. The test command runs it under ThreadSanitizer.
#include "Ri6Editor.h"
#include "Ri6Processor.h"
#include "fx/FxUIParam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

TEST(EditorThreads, TheEditorFollowsAutomationWhileTheEffectIsReCreatedOnAnotherThread)
{
    Ri6Processor proc;
    proc.prepareToPlay(48000.0, 64);
    std::unique_ptr<juce::AudioProcessorEditor> made(proc.createEditorIfNeeded());
    auto* editor = dynamic_cast<Ri6Editor*>(made.get());
    ASSERT_NE(editor, nullptr);
    editor->setMeterUpdateMsec(20);

    // The host's engine lock: it renders no block while it prepares.
    std::mutex engine;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread render(
        [&]
        {
            juce::AudioBuffer<float> buf(2, 64);
            juce::MidiBuffer midi;
            for (int k = 0; !stop; ++k)
            {
                const float v = (float)(k % 50) / 49.0f;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 64; ++i)
                        buf.setSample(c, i, (i % 16 < 8 ? 0.9f : -0.9f) * v);
                const std::lock_guard<std::mutex> host(engine);
                // Automation arrives with the host's process call, before the
                // block (the VST3 wrapper hands it over just so).
                for (int i : {2, 3, 4, 6, 7, 9})
                    proc.getHostParameter(i)->setValue(v);
                proc.getBypassParameter()->setValue(k % 40 < 20 ? 0.0f : 1.0f);
                const juce::ScopedLock sl(proc.getCallbackLock()); // as the wrappers do
                proc.processBlock(buf, midi);
                ++blocks;
            }
        });
    std::atomic<int> recreations{0};
    std::thread prepare(
        [&]
        {
            for (int k = 0; k < 60 && !stop; ++k)
            {
                {
                    const std::lock_guard<std::mutex> host(engine);
                    proc.prepareToPlay(k % 2 == 0 ? 44100.0 : 48000.0, 64);
                    ++recreations;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });

    // The message thread: the editor's timer, its paints, and its clicks.
    juce::Image image(juce::Image::ARGB, 561, 295, true);
    for (int k = 0; k < 150 || recreations < 60; ++k)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(3);
        juce::Graphics g(image);
        editor->paintEntireComponent(g, false);
        if (k > 2000)
            break;
    }
    stop = true;
    render.join();
    prepare.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(recreations.load(), 60);

    // Once the threads are done, one tick brings every control, the bank and
    // the plot's view to what the host parameters hold.
    editor->timerCallback();
    for (int i = 0; i < proc.getNumParam(); ++i)
    {
        const float c = proc.getCtlValue(i);
        EXPECT_EQ(editor->shownValues[(size_t)i], c) << i;
        EXPECT_FLOAT_EQ(editor->presetMgr->GetCurBank()->values[i],
                        proc.getHostParameter(i)->param->MapCtlToParam(c))
            << i;
    }
    EXPECT_FLOAT_EQ(editor->thresholdFaderL->value, 1.0f - proc.getCtlValue(2));
    proc.editorBeingDeleted(editor);
}
