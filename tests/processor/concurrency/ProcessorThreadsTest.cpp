// The product's processor as hosts drive it from several threads at once:
// the render thread processes blocks, an automation thread writes parameters
// and the bypass as VST3 and LV2 hosts do, a meter thread reads the meters as
// the editor's timer does, and the message thread reads and writes values as
// the editor does. Run under ThreadSanitizer.
#include "KoMaxiC.h"
#include "Ri6Processor.h"
#include "fx/FxParam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(ProcessorThreads, RenderAutomationAndPollingRunTogether)
{
    auto proc = std::make_unique<Ri6Processor>();
    proc->prepareToPlay(48000.0, 64);
    std::atomic<bool> stop{false};

    std::thread render(
        [&]
        {
            juce::AudioBuffer<float> buf(2, 64);
            juce::MidiBuffer midi;
            while (!stop)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 64; ++i)
                        buf.setSample(c, i, 0.5f);
                const juce::ScopedLock sl(proc->getCallbackLock()); // as the wrappers do
                proc->processBlock(buf, midi);
            }
        });
    std::atomic<int> meterReads{0};
    std::thread meters(
        [&]
        {
            while (!stop)
            {
                MaxiVUResult r[3] = {};
                const juce::ScopedLock sl(proc->callbackLock); // as the editor's timer does
                proc->kofx->Dispatcher(kMaxiOutputVU, 0, 0, &r[0], nullptr, 0.0f);
                proc->kofx->Dispatcher(kMaxiInputVU, 0, 0, &r[1], nullptr, 0.0f);
                proc->kofx->Dispatcher(kMaxiGainReductionVU, 0, 0, &r[2], nullptr, 0.0f);
                ++meterReads;
            }
        });
    std::thread automation(
        [&]
        {
            for (int k = 0; k < 2000; ++k)
            {
                const float v = (float)(k % 100) / 100.0f;
                for (int i = 1; i < proc->getNumParam(); ++i)
                    proc->getHostParameter(i)->setValue(v);
                proc->getBypassParameter()->setValue(k % 2 == 0 ? 0.0f : 1.0f);
            }
        });

    // The message thread: editor-style reads and writes, and the timer that
    // applies parked latency writes.
    float sum = 0.0f;
    for (int k = 0; k < 200; ++k)
    {
        for (int i = 0; i < proc->getNumParam(); ++i)
            sum += proc->getCtlValue(i) + proc->getParamValue(i);
        proc->setCtlValueNotifyingHost(2, 0.5f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    automation.join();
    stop = true;
    render.join();
    meters.join();
    EXPECT_GT(meterReads.load(), 0);
    EXPECT_TRUE(std::isfinite(sum));

    // Once the threads are done, every parked write has reached the effect,
    // and what the host sees of each parameter is what the effect applies
    // ("Threshold" had two writers: the editor and the automation).
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    juce::AudioBuffer<float> buf(2, 64);
    juce::MidiBuffer midi;
    auto anyPending = [&]
    {
        for (int i = 0; i < proc->getNumParam(); ++i)
            if (proc->getHostParameter(i)->param->GetParamPtr()->IsDirty())
                return true;
        return false;
    };
    proc->processBlock(buf, midi);
    for (int k = 0; k < 1000 && anyPending(); ++k) // crossfades hold values back a while
        proc->processBlock(buf, midi);
    for (int i = 0; i < proc->getNumParam(); ++i)
    {
        auto* p = proc->getHostParameter(i);
        EXPECT_EQ(p->getValue(), p->param->MapParamToCtl(p->param->GetParamPtr()->value))
            << p->getName(64);
    }
    EXPECT_EQ(proc->getParamValue(0), 0.0f); // the last bypass write was "bypassed"
}
