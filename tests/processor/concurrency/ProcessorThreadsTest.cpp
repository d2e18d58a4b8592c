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

// The noise-shape plot hands a parked "Noise Shape" write to the effect's view
// on the message thread while the render thread parks and applies newer
// ones: when the render thread stops, the view holds the host's last value,
// not an older one the plot was carrying.
TEST(ProcessorThreads, PlotReadsOfParkedWritesLeaveNoOlderValueBehind)
{
    auto proc = std::make_unique<Ri6Processor>();
    proc->prepareToPlay(48000.0, 64);
    KoParameter* shape = proc->getHostParameter(7);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};

    std::thread render(
        [&]
        {
            juce::AudioBuffer<float> buf(2, 64);
            juce::MidiBuffer midi;
            // On a loaded machine this thread could finish before the reader
            // starts: it goes on until the reader has overlapped it a while,
            // and stops after a write of shape 11, which a block applies.
            for (int k = 0;; ++k)
            {
                shape->setValue((float)(k % 12) / 11.0f); // parked: not the message thread
                if (k % 3 != 0)
                {
                    buf.clear();
                    const juce::ScopedLock sl(proc->getCallbackLock());
                    proc->processBlock(buf, midi);
                }
                if (k >= 2999 && k % 12 == 11 && reads.load() >= 100)
                    break;
            }
            done = true;
        });

    float levels[8] = {};
    const float freqs[8] = {0, 1000, 2000, 4000, 8000, 12000, 16000, 20000};
    while (!done)
    {
        const float s = proc->syncParamValue(7);
        proc->kofx->Dispatcher(kMaxiShapeResponse, 8, 0, (void*)freqs, levels, 44100.0f);
        EXPECT_TRUE(s >= 0.0f && s <= 11.0f) << s;
        ++reads;
    }
    render.join();
    EXPECT_GE(reads.load(), 100);
    // The last write (shape 11) was applied by a block.
    EXPECT_FLOAT_EQ(proc->getParamValue(7), 11.0f);
}

// A Linux host may prepare the plug-in on a thread of its own while its GUI
// thread sends automation (as a stopped VST3 host does) and reads values and
// texts back, and its render thread writes automation and processes. The
// effect is re-created on every preparation; no host read or write may touch
// a parameter view while re-creation makes it afresh. When the threads stop,
// what the host sees of every parameter is what the effect holds.
TEST(ProcessorThreads, HostCallsOnAnyThreadRaceNoEffectRecreation)
{
    auto proc = std::make_unique<Ri6Processor>();
    proc->prepareToPlay(48000.0, 64);
    const int n = proc->getNumParam();
    auto* bypass = proc->getBypassParameter();
    std::atomic<bool> stop{false};
    std::atomic<int> recreations{0};

    std::thread prepare(
        [&]
        {
            for (int k = 0; k < 60; ++k)
            {
                proc->prepareToPlay(k % 2 == 0 ? 44100.0 : 48000.0, 64);
                ++recreations;
            }
        });
    std::atomic<bool> hostReadsInRange{true};
    std::thread hostGui(
        [&]
        {
            for (int k = 0; !stop; ++k)
            {
                for (int i = 0; i < n; ++i)
                {
                    auto* p = proc->getHostParameter(i);
                    const float v = p->getValue();
                    if (!(v >= 0.0f && v <= 1.0f))
                        hostReadsInRange = false;
                    (void)p->getText(v, 0);
                    (void)p->getValueForText(p->getText(0.5f, 0));
                    (void)p->getName(16);
                    (void)p->getLabel();
                    (void)p->getNumSteps();
                    (void)p->isDiscrete();
                    (void)p->getDefaultValue();
                    if (i != 0 && (k + i) % 3 == 0)
                        p->setValueNotifyingHost((float)((k + i) % 10) / 9.0f);
                }
                (void)bypass->getValue();
                (void)bypass->getText(bypass->getValue(), 0);
            }
        });
    std::thread render(
        [&]
        {
            juce::AudioBuffer<float> buf(2, 64);
            juce::MidiBuffer midi;
            for (int k = 0; !stop; ++k)
            {
                // Automation arrives before the block, outside the wrapper's
                // lock, as JUCE's VST3 wrapper delivers it.
                proc->getHostParameter(2)->setValue((float)(k % 7) / 6.0f);
                proc->getHostParameter(1)->setValue((float)((k / 5) % 2));
                bypass->setValue(k % 11 == 0 ? 1.0f : 0.0f);
                buf.clear();
                const juce::ScopedLock sl(proc->getCallbackLock());
                proc->processBlock(buf, midi);
            }
        });

    // The message thread: the editor's writes and reads, and the timer that
    // applies parked latency writes.
    while (recreations < 60)
    {
        proc->setCtlValueNotifyingHost(3, 0.25f);
        for (int i = 0; i < n; ++i)
            (void)(proc->getCtlValue(i) + proc->getParamValue(i) +
                   (float)proc->getParamText(i).length());
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    prepare.join();
    stop = true;
    hostGui.join();
    render.join();
    EXPECT_TRUE(hostReadsInRange);

    // Every parked write reaches the effect; then the host, the views and
    // the effect agree on every value. Parked latency writes wait for the
    // processor's timer, which a loaded machine may run late.
    auto latencyParked = [&]
    {
        auto* p = proc->getHostParameter(1);
        return p->getValue() != p->param->GetCtlValue();
    };
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    for (int k = 0; k < 50 && latencyParked(); ++k)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    juce::AudioBuffer<float> buf(2, 64);
    juce::MidiBuffer midi;
    auto anyPending = [&]
    {
        for (int i = 0; i < n; ++i)
            if (proc->getHostParameter(i)->param->GetParamPtr()->IsDirty())
                return true;
        return false;
    };
    proc->processBlock(buf, midi);
    for (int k = 0; k < 1000 && anyPending(); ++k)
        proc->processBlock(buf, midi);
    for (int i = 0; i < n; ++i)
    {
        auto* p = proc->getHostParameter(i);
        EXPECT_EQ(p->getValue(), p->param->GetCtlValue()) << p->getName(64);
        EXPECT_EQ(proc->getParamValue(i), p->param->GetValue()) << p->getName(64);
        EXPECT_EQ(p->param->GetValue(), p->param->GetParamPtr()->value) << p->getName(64);
    }
    EXPECT_EQ(bypass->getValue(), proc->getParamValue(0) == 0.0f ? 1.0f : 0.0f);
    EXPECT_EQ(proc->getLatencySamples(), proc->kofx->GetLatency());
}
