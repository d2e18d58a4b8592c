#include "DitherShapeRates.h"
#include "FakeKofx.h"
#include "LogCapture.h"
#include "Ri6Processor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <thread>
#include <vector>

namespace
{
enum
{
    kEnable = 0,
    kLimiter = 1,
    kThreshold = 2,
    kBits = 6
};

std::unique_ptr<Ri6Processor> MakeProcessor()
{
    return std::make_unique<Ri6Processor>(new FakeConfig());
}

// Records the edit listener's calls as letters: S start, P set, E end.
class EditRecorder : public ParamEditIFace
{
public:
    void StartEdit() override
    {
        calls += "S";
        editing = true;
    }
    void SetEditParam(int index, float value, bool fromHost) override
    {
        calls += "P";
        lastIndex = index;
        lastValue = value;
    }
    void EndEdit() override
    {
        calls += "E";
        editing = false;
    }
    bool IsEditing() override { return editing; }
    std::string calls;
    bool editing = false;
    int lastIndex = -1;
    float lastValue = 0.0f;
};

// Runs f on a thread that is not the message thread, as a host's render or
// automation thread is.
template <typename F>
void OnOtherThread(F f)
{
    std::thread t(f);
    t.join();
}

void RunMessageLoop(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

void ProcessOneBlock(juce::AudioProcessor& proc)
{
    juce::AudioBuffer<float> buf(2, 32);
    buf.clear();
    juce::MidiBuffer midi;
    proc.processBlock(buf, midi);
}
} // namespace

TEST(KoParameter, StepsNamesAndTexts)
{
    auto proc = MakeProcessor();
    auto* bits = proc->getHostParameter(kBits);
    auto* threshold = proc->getHostParameter(kThreshold);
    EXPECT_EQ(bits->getNumSteps(), 21);
    EXPECT_TRUE(bits->isDiscrete());
    EXPECT_EQ(threshold->getNumSteps(), 0x7FFFFFFF);
    EXPECT_FALSE(threshold->isDiscrete());
    EXPECT_EQ(threshold->getName(4), "Thre");
    EXPECT_EQ(threshold->getName(-1), "Threshold");
    EXPECT_EQ(threshold->getLabel(), "dB");

    const juce::String full = threshold->getText(0.5f, 0);
    EXPECT_EQ(threshold->getText(0.5f, 0), full); // a length of 0 cuts nothing
    EXPECT_EQ(threshold->getText(0.5f, 2), full.substring(0, 2));
    EXPECT_NEAR(threshold->getValueForText("-18"), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(threshold->getDefaultValue(), threshold->param->MapParamToCtl(-6.0f));

    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_AAX);
    auto aax = MakeProcessor();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ(aax->getHostParameter(kThreshold)->getNumSteps(), 2048);
}

TEST(KoParameter, TextsNamingAStepGiveThatStepAndNumbersServeOnlyWhereNoNameMatches)
{
    Ri6Processor proc;
    auto* shape = proc.getHostParameter(7);
    ASSERT_EQ(shape->getName(-1), "Noise Shape");
    // Every shape by its own name: read as numbers, most names would give the
    // last shape (44.1 and 96 are beyond the last step).
    for (int i = 0; i < kDitherShapeCount; ++i)
    {
        SCOPED_TRACE(kDitherShapeNames[i]);
        EXPECT_EQ(shape->getText(shape->getValueForText(kDitherShapeNames[i]), 0),
                  kDitherShapeNames[i]);
    }
    const struct
    {
        int param;
        const char* text;
        const char* gives;
    } cases[] = {
        {7, " 96 kHz ultra ", "96 kHz Ultra"}, // blanks and case do not matter
        {7, "3", "44.1 kHz Shape2"},           // no name: the step's number
        {7, "44", "96 kHz Ultra"},             // a number beyond the steps
        {6, "16", "16"},                       // "Bits": names and numbers agree
        {0, "Off", "Off"},
        {0, "on", "On"},
        {2, "-18", "-18.0"}, // not stepped: read as a number
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto* p = proc.getHostParameter(c.param);
        EXPECT_EQ(p->getText(p->getValueForText(c.text), 0), c.gives);
    }
}

TEST(KoParameter, BypassFollowsEnableInvertedBothWays)
{
    auto proc = MakeProcessor();
    auto* bypass = proc->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    // A two-state switch: the upper half bypasses, as VST3 hosts and JUCE's
    // wrappers read it; a write that is no number changes nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float bypass;
        float enable;
    } cases[] = {{1.0f, 0.0f}, {0.0f, 1.0f},  {0.5f, 0.0f}, {0.417f, 1.0f}, {0.75f, 0.0f},
                 {nan, 0.0f},  {-1.0f, 1.0f}, {inf, 1.0f},  {0.3f, 1.0f}};
    for (const auto& c : cases)
    {
        bypass->setValue(c.bypass);
        EXPECT_EQ(proc->getParamValue(kEnable), c.enable) << "bypass " << c.bypass;
        EXPECT_EQ(bypass->getValue(), c.enable == 0.0f ? 1.0f : 0.0f);
        EXPECT_EQ(bypass->getText(c.bypass, 8), c.bypass >= 0.5f ? "On" : "Off");
    }

    // The editor switching "Enable" off turns the host's bypass on, and the
    // host hears of it.
    struct Heard : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged(int, float v) override { value = v; }
        void parameterGestureChanged(int, bool) override {}
        float value = -1.0f;
    } heard;
    bypass->addListener(&heard);
    proc->setCtlValueNotifyingHost(kEnable, 0.0f);
    EXPECT_EQ(bypass->getValue(), 1.0f);
    EXPECT_EQ(bypass->getText(bypass->getValue(), 8), "On");
    EXPECT_EQ(heard.value, 1.0f);
    bypass->removeListener(&heard);
}

TEST(KoParameter, EditListenerSeesSingleChangesAndDrags)
{
    auto proc = MakeProcessor();
    EditRecorder rec;
    proc->editListener = &rec;

    proc->setParamValueNotifyingHost(kThreshold, -12.0f);
    EXPECT_EQ(rec.calls, "SPE");
    EXPECT_EQ(rec.lastIndex, kThreshold);
    EXPECT_FLOAT_EQ(rec.lastValue, -12.0f);

    rec.calls.clear();
    proc->gestureList.add(kThreshold);
    proc->beginChangeGesture();
    proc->setCtlValueNotifyingHost(kThreshold, 0.2f);
    proc->setCtlValueNotifyingHost(kThreshold, 0.3f);
    proc->endChangeGesture();
    EXPECT_EQ(rec.calls, "SPPE");
    EXPECT_TRUE(proc->gestureList.isEmpty());

    // Writes that do not notify the host are not edits.
    rec.calls.clear();
    proc->setCtlValue(kThreshold, 0.9f);
    proc->setParamValue(kThreshold, -3.0f);
    proc->setCtlValue(99, 0.5f); // outside the list: nothing
    EXPECT_EQ(rec.calls, "");
    proc->editListener = nullptr;
}

TEST(KoParameter, StateBlockRoundTripsAndRejectsOtherSizes)
{
    auto source = MakeProcessor();
    source->setParamValue(kThreshold, -20.0f);
    source->setParamValue(kBits, 20.0f);
    source->setParamValue(kLimiter, 0.0f);
    juce::MemoryBlock block;
    source->getStateInformation(block);
    ASSERT_EQ(block.getSize(), 40u);

    auto target = MakeProcessor();
    EXPECT_EQ(target->getLatencySamples(), 144);
    // Hosts hand blocks at any address: read one that is not aligned.
    std::vector<char> unaligned(block.getSize() + 1);
    std::memcpy(unaligned.data() + 1, block.getData(), block.getSize());
    target->setStateInformation(unaligned.data() + 1, (int)block.getSize());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(target->getCtlValue(i), source->getCtlValue(i)) << i;
    // The limiter went off with the state: the latency is re-reported.
    EXPECT_EQ(target->getLatencySamples(), 0);

    auto other = MakeProcessor();
    for (int size : {36, 44, 0})
    {
        std::vector<char> wrong(44, 0);
        other->setStateInformation(wrong.data(), size);
        EXPECT_FLOAT_EQ(other->getParamValue(kThreshold), -6.0f) << size;
    }

    // A value that is no number is skipped; one out of range is limited.
    juce::MemoryBlock bad;
    other->getStateInformation(bad);
    auto* floats = static_cast<char*>(bad.getData());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = 7.0f;
    std::memcpy(floats + 4 * kThreshold, &nan, 4);
    std::memcpy(floats + 4 * kBits, &big, 4);
    other->setStateInformation(bad.getData(), (int)bad.getSize());
    EXPECT_FLOAT_EQ(other->getParamValue(kThreshold), -6.0f);
    EXPECT_FLOAT_EQ(other->getParamValue(kBits), 24.0f);
}

TEST(KoParameter, StateRestoredFromAHostThreadAppliesAtOnce)
{
    // Hosts restore state from their own main thread, which need not be the
    // plug-in's message thread: the values and the latency follow at once.
    auto source = MakeProcessor();
    source->setParamValue(kThreshold, -30.0f);
    source->setParamValue(kLimiter, 0.0f);
    juce::MemoryBlock block;
    source->getStateInformation(block);

    auto target = MakeProcessor();
    OnOtherThread([&] { target->setStateInformation(block.getData(), (int)block.getSize()); });
    EXPECT_FLOAT_EQ(target->getParamValue(kThreshold), -30.0f);
    EXPECT_FLOAT_EQ(target->getParamValue(kLimiter), 0.0f);
    EXPECT_EQ(target->getLatencySamples(), 0);
}

TEST(KoParameter, HostAutomationOfLimiterEnableReReportsTheLatency)
{
    auto proc = MakeProcessor();
    ASSERT_EQ(proc->getLatencySamples(), 144);
    // On the message thread it takes effect at once.
    proc->getHostParameter(kLimiter)->setValueNotifyingHost(0.0f);
    EXPECT_EQ(proc->getLatencySamples(), 0);

    // From the render thread it is parked: the host reads it back at once,
    // and the message thread applies it and reports the latency.
    OnOtherThread([&] { proc->getHostParameter(kLimiter)->setValue(1.0f); });
    EXPECT_EQ(proc->getHostParameter(kLimiter)->getValue(), 1.0f);
    EXPECT_EQ(proc->getLatencySamples(), 0);
    ProcessOneBlock(*proc); // the render thread leaves latency parameters alone
    EXPECT_FLOAT_EQ(proc->getParamValue(kLimiter), 0.0f);
    RunMessageLoop(200);
    EXPECT_FLOAT_EQ(proc->getParamValue(kLimiter), 1.0f);
    EXPECT_EQ(proc->getLatencySamples(), 144);
}

TEST(KoParameter, RenderThreadWritesReachTheEffectAtTheNextBlockWithoutTheLock)
{
    auto proc = MakeProcessor();
    auto* threshold = proc->getHostParameter(kThreshold);
    // The message thread holds the processor's mutex: a host write on the
    // render thread must not wait for it.
    const juce::ScopedLock sl(proc->callbackLock);
    OnOtherThread(
        [&]
        {
            threshold->setValue(0.25f);
            proc->getBypassParameter()->setValue(1.0f);
        });
    EXPECT_EQ(threshold->getValue(), 0.25f);
    EXPECT_EQ(proc->getBypassParameter()->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(proc->getParamValue(kThreshold), -6.0f);

    OnOtherThread([&] { ProcessOneBlock(*proc); });
    EXPECT_FLOAT_EQ(proc->getParamValue(kThreshold), -27.0f);
    EXPECT_EQ(proc->getParamValue(kEnable), 0.0f);
}

TEST(KoParameter, Lv2HostEnabledPortActsOnChangesOnly)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_LV2);
    auto proc = MakeProcessor();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    auto* bypass = proc->getBypassParameter();

    // The user switches the effect off; the host keeps writing "enabled"
    // with every block, as JUCE's LV2 wrapper does.
    proc->setCtlValueNotifyingHost(kEnable, 0.0f);
    for (int i = 0; i < 3; ++i)
        OnOtherThread(
            [&]
            {
                bypass->setValue(0.0f);
                ProcessOneBlock(*proc);
            });
    EXPECT_EQ(proc->getParamValue(kEnable), 0.0f);

    // The host's own bypass still works, both ways.
    OnOtherThread(
        [&]
        {
            bypass->setValue(1.0f);
            ProcessOneBlock(*proc);
        });
    EXPECT_EQ(proc->getParamValue(kEnable), 0.0f);
    OnOtherThread(
        [&]
        {
            bypass->setValue(0.0f);
            ProcessOneBlock(*proc);
        });
    EXPECT_EQ(proc->getParamValue(kEnable), 1.0f);
}

TEST(KoParameter, DefaultsLeaveThePluginLimiting)
{
    // A host's Reset sets every parameter, the bypass among them, to its
    // default: the effect must stay on.
    auto proc = MakeProcessor();
    proc->setParamValue(kEnable, 0.0f);
    auto* bypass = proc->getBypassParameter();
    EXPECT_EQ(bypass->getDefaultValue(), 0.0f);
    for (auto* p : proc->getParameters())
        p->setValue(p->getDefaultValue());
    bypass->setValue(bypass->getDefaultValue());
    EXPECT_EQ(proc->getParamValue(kEnable), 1.0f);
    EXPECT_EQ(bypass->getValue(), 0.0f);

    juce::AudioBuffer<float> buf(2, 32);
    buf.clear();
    buf.setSample(0, 4, 1.0f);
    juce::MidiBuffer midi;
    proc->processBlock(buf, midi);
    EXPECT_EQ(buf.getSample(0, 4), 0.5f); // the stand-in effect is running
}

TEST(KoParameter, NonFiniteHostWritesAreDroppedAtTheDoor)
{
    auto proc = MakeProcessor();
    auto* threshold = proc->getHostParameter(kThreshold);
    threshold->setValue(0.25f);
    for (const float v :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()})
    {
        OnOtherThread([&] { threshold->setValue(v); }); // parked, were it a number
        EXPECT_EQ(threshold->getValue(), 0.25f) << v;
        threshold->setValue(v);
        EXPECT_EQ(threshold->getValue(), 0.25f) << v;
    }
    ProcessOneBlock(*proc);
    EXPECT_FLOAT_EQ(proc->getParamValue(kThreshold), -27.0f);
}

TEST(KoParameter, HostCallScopesOverlappingOnTwoThreads)
{
    // Two host threads each inside a host call (a state restore here, a
    // preparation there) that end in the order they did not start in.
    auto proc = MakeProcessor();
    std::atomic<int> step{0};
    auto waitFor = [&](int s)
    {
        while (step.load() < s)
            std::this_thread::yield();
    };
    bool bInsideAfterAEnded = false;
    bool aOutside = true;
    bool bOutside = true;
    std::thread a(
        [&]
        {
            {
                KoHostCallScope scope(*proc);
                step = 1;
                waitFor(2);
            }
            step = 3;
            waitFor(4);
            aOutside = !KoIsMessageThread(*proc);
        });
    std::thread b(
        [&]
        {
            waitFor(1);
            {
                KoHostCallScope scope(*proc);
                step = 2;
                waitFor(3);
                bInsideAfterAEnded = KoIsMessageThread(*proc);
            }
            bOutside = !KoIsMessageThread(*proc);
            step = 4;
        });
    a.join();
    b.join();
    EXPECT_TRUE(bInsideAfterAEnded);
    EXPECT_TRUE(aOutside);
    EXPECT_TRUE(bOutside);
}

TEST(KoParameter, RestoreTellsTheHostEveryValueButIsNoEdit)
{
    auto source = MakeProcessor();
    source->setParamValue(kThreshold, -30.0f);
    source->setParamValue(kEnable, 0.0f);
    juce::MemoryBlock block;
    source->getStateInformation(block);

    auto target = MakeProcessor();
    // What a wrapper hears: JUCE's LV2 wrapper passes on exactly these.
    struct Heard : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int i, float v) override
        {
            values[i] = v;
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
        std::map<int, float> values;
    } heard;
    struct HeardBypass : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged(int, float v) override { value = v; }
        void parameterGestureChanged(int, bool) override {}
        float value = -1.0f;
    } heardBypass;
    target->addListener(&heard);
    target->getBypassParameter()->addListener(&heardBypass);
    EditRecorder rec;
    target->editListener = &rec;

    target->setStateInformation(block.getData(), (int)block.getSize());
    ASSERT_EQ(heard.values.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(heard.values[i], source->getCtlValue(i)) << i;
    EXPECT_EQ(heardBypass.value, 1.0f);
    EXPECT_EQ(rec.calls, "");

    // Re-creation for a new rate only puts the same values back: no news.
    heard.values.clear();
    target->prepareToPlay(44100.0, 256);
    EXPECT_TRUE(heard.values.empty());
    target->editListener = nullptr;
    target->getBypassParameter()->removeListener(&heardBypass);
    target->removeListener(&heard);
}

namespace
{
// Runs a probe while preparation re-creates the effect, at the point where
// the new effect exists and its views hold its own defaults, not the values.
class RecreationProbe : public Ri6Processor
{
public:
    RecreationProbe() : Ri6Processor(new FakeConfig()) {}
    void onCreateEffect() override
    {
        if (probe)
            probe();
    }
    std::function<void()> probe;
};
} // namespace

TEST(KoParameter, HostSeesTheValuesOfBeforeWhileTheEffectIsRecreated)
{
    RecreationProbe proc;
    proc.setParamValue(kThreshold, -20.0f);
    proc.setParamValue(kBits, 8.0f);
    proc.setParamValue(kEnable, 0.0f);
    std::vector<float> before;
    for (int i = 0; i < 10; ++i)
        before.push_back(proc.getCtlValue(i));
    juce::MemoryBlock saved;
    proc.getStateInformation(saved);
    auto* bits = proc.getHostParameter(kBits);
    const float twelveBits = bits->getValueForText("12");

    // A host thread reads, and automates "Bits", in the middle of it.
    std::vector<float> seen;
    float bypassSeen = -1.0f;
    juce::MemoryBlock during;
    proc.probe = [&]
    {
        OnOtherThread(
            [&]
            {
                for (int i = 0; i < 10; ++i)
                    seen.push_back(proc.getHostParameter(i)->getValue());
                bypassSeen = proc.getBypassParameter()->getValue();
                proc.getStateInformation(during);
                bits->setValue(twelveBits);
            });
    };
    proc.prepareToPlay(44100.0, 256);
    proc.probe = nullptr;
    ASSERT_EQ(static_cast<FakeKofx&>(*proc.kofx).creations, 2);
    EXPECT_EQ(seen, before);
    EXPECT_EQ(bypassSeen, 1.0f);
    EXPECT_EQ(during, saved);

    // The write made meanwhile is newer than the values put back: the host
    // reads it back at once, and the next block hands it to the effect.
    EXPECT_EQ(bits->getValue(), twelveBits);
    ProcessOneBlock(proc);
    EXPECT_FLOAT_EQ(proc.getParamValue(kBits), 12.0f);
    EXPECT_FLOAT_EQ(proc.getParamValue(kThreshold), -20.0f);
    // Writers done: the host, the views and the effect agree on every value.
    for (int i = 0; i < 10; ++i)
    {
        auto* p = proc.getHostParameter(i);
        EXPECT_EQ(p->getValue(), p->param->GetCtlValue()) << i;
        EXPECT_EQ(proc.getParamValue(i), p->param->GetValue()) << i;
    }
}
