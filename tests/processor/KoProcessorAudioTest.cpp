/*
 * Exercises the processor's audio side: which bus layouts it accepts, when preparation re-creates
 * the effect held in its container, how refused play parameters, failed creation and layout
 * changes at refused rates leave the sound, and its fixed program and MIDI answers. Each test
 * builds its own processor, then drives prepareToPlay, setBusesLayout and processBlock in turn.
 * Container exposes the container's creation count and failure switch, CountLines checks captured
 * log text, and ChangeCounter counts change broadcasts, which arrive only when the message loop
 * runs.
 */
#include "FakeKofx.h"
#include "LogCapture.h"
#include "Ri6Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using Set = juce::AudioChannelSet;

// A fresh processor per test keeps creation counts, layouts and latency from carrying over between
// tests.
std::unique_ptr<Ri6Processor> MakeProcessor()
{
    return std::make_unique<Ri6Processor>(new FakeConfig());
}

// Matches lines that contain the text anywhere rather than equal it, so a line still counts
// whatever prefix the log adds; callers expect exact counts, so a repeated message shows up.
int CountLines(const std::vector<std::string>& lines, const std::string& text)
{
    return (int)std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& l)
                              { return l.find(text) != std::string::npos; });
}

// The tests rely on the container being a FakeKofx, whose creations count and failCreate switch
// they read and set.
FakeKofx& Container(Ri6Processor& p)
{
    return static_cast<FakeKofx&>(*p.kofx);
}

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace

TEST(KoProcessorAudio, AcceptsMonoAndStereoOnlyWhenInputMatchesOutput)
{
    auto proc = MakeProcessor();
    const struct
    {
        Set in;
        Set out;
        bool hasInput;
        bool ok;
    } cases[] = {
        {Set::mono(), Set::mono(), true, true},
        {Set::stereo(), Set::stereo(), true, true},
        {Set::mono(), Set::stereo(), true, false},
        {Set::stereo(), Set::mono(), true, false},
        {Set::discreteChannels(2), Set::discreteChannels(2), true, false},
        {Set::create5point1(), Set::create5point1(), true, false},
        {Set(), Set::stereo(), false, false},
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // The last case adds no input bus, so an output-only layout must be refused.
        if (c.hasInput)
            layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(proc->checkBusesLayoutSupported(layout), c.ok)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST(KoProcessorAudio, PrepareRecreatesOnlyForANewContextAndKeepsValues)
{
    auto proc = MakeProcessor();
    ChangeCounter changes;
    proc->addChangeListener(&changes);
    proc->setParamValue(2, -20.0f);
    proc->setParamValue(6, 8.0f);
    // Counts are taken relative to this value, since constructing the processor may already have
    // created an effect.
    const int before = Container(*proc).creations;

    proc->prepareToPlay(44100.0, 512);
    EXPECT_EQ(Container(*proc).creations, before + 1);
    const KofxContext* ctx = proc->kofx->GetContext();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->sampleRate, 44100.0f);
    EXPECT_EQ(ctx->numIn, 2);
    EXPECT_EQ(ctx->numSc, 0);
    EXPECT_EQ(ctx->numOut, 2);
    EXPECT_EQ(proc->getLatencySamples(), 132);
    EXPECT_FLOAT_EQ(proc->getParamValue(2), -20.0f);
    EXPECT_FLOAT_EQ(proc->getParamValue(6), 8.0f);
    // Defaults come from the "Default" preset again, not from the effect.
    EXPECT_FLOAT_EQ(proc->getKofxParamPtr(3)->GetDefault(), 100.0f);

    proc->prepareToPlay(44100.0, 512);
    // A second prepare with the same rate, block size and layout leaves the creation count
    // unchanged.
    EXPECT_EQ(Container(*proc).creations, before + 1);
    // The change message is delivered asynchronously, so the loop must run before the count is
    // read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_GE(changes.count, 1); // sent even without re-creation

    // Mono re-creates a mono effect.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(Set::mono());
    mono.outputBuses.add(Set::mono());
    ASSERT_TRUE(proc->setBusesLayout(mono));
    proc->prepareToPlay(44100.0, 512);
    EXPECT_EQ(proc->kofx->GetContext()->numIn, 1);
    EXPECT_EQ(proc->kofx->GetFx()->GetNumOutChan(), 1);
    proc->removeChangeListener(&changes);
}

TEST(KoProcessorAudio, RefusedPlayParametersLeaveTheEffectRunning)
{
    auto proc = MakeProcessor();
    proc->prepareToPlay(96000.0, 256);
    LogLevelHold hold(3);
    LogCapture log;
    const struct
    {
        double rate;
        int block;
        const char* line;
    } cases[] = {
        {0.0, 512, "bad play parameters: samplesPerBlock 512, sampRate 0.000000"},
        {48000.0, 0, "bad play parameters: samplesPerBlock 0, sampRate 48000.000000"},
        {192001.0, 512, "context not supported after InitContext!"},
        {-44100.0, 512, "context not supported after InitContext!"},
        {std::numeric_limits<double>::quiet_NaN(), 512, "context not supported after InitContext!"},
        {std::numeric_limits<double>::infinity(), 512, "context not supported after InitContext!"},
        {500.0, 512, "context not supported after InitContext!"},
    };
    for (const auto& c : cases)
    {
        log.lines.clear();
        // Each refused case must leave the creation count, the 96000 context rate and the
        // 288-sample latency exactly as the earlier prepare set them.
        const int creations = Container(*proc).creations;
        proc->prepareToPlay(c.rate, c.block);
        EXPECT_EQ(CountLines(log.lines, c.line), 1) << c.rate << " " << c.block;
        EXPECT_EQ(Container(*proc).creations, creations);
        EXPECT_EQ(proc->kofx->GetContext()->sampleRate, 96000.0f);
        EXPECT_EQ(proc->getLatencySamples(), 288);
    }
    // The refusals are not sticky: a supported rate prepared afterwards takes effect, and the
    // latency becomes 576, twice the 288 reported at 96000.
    proc->prepareToPlay(192000.0, 512);
    EXPECT_EQ(proc->kofx->GetContext()->sampleRate, 192000.0f);
    EXPECT_EQ(proc->getLatencySamples(), 576);
}

TEST(KoProcessorAudio, FailedRecreationMutesUntilTheNextContext)
{
    auto proc = MakeProcessor();
    Container(*proc).failCreate = true;
    proc->prepareToPlay(44100.0, 64);
    EXPECT_EQ(proc->kofx->GetFx(), nullptr);

    // Without an effect nothing limits the signal: silence, not the input.
    juce::AudioBuffer<float> buf(2, 64);
    buf.clear();
    buf.setSample(1, 10, 0.75f);
    juce::MidiBuffer midi;
    proc->processBlock(buf, midi);
    // A magnitude of 0 over every channel shows the 0.75 input sample was dropped rather than
    // passed through.
    EXPECT_EQ(buf.getMagnitude(0, 64), 0.0f);

    Container(*proc).failCreate = false;
    proc->prepareToPlay(48000.0, 64);
    ASSERT_NE(proc->kofx->GetFx(), nullptr);
    // buf still holds the zeros of the muted block, so only this one sample is nonzero.
    buf.setSample(1, 10, 0.75f);
    proc->processBlock(buf, midi);
    EXPECT_EQ(buf.getSample(1, 10), 0.375f); // the stand-in halves while enabled
    proc->processBlockBypassed(buf, midi);   // bypass runs through the effect too
    // 0.375 halved again gives 0.1875, showing the bypassed block was processed by the effect.
    EXPECT_EQ(buf.getSample(1, 10), 0.1875f);
}

TEST(KoProcessorAudio, LayoutChangeAtARefusedRateMutesInsteadOfMisreadingChannels)
{
    // A track's layout changes while the host runs at a rate the effect does
    // not support: the effect of the old layout stays, and must not meet a
    // buffer of the new one.
    const struct
    {
        const char* name;
        Set before;
        Set after;
    } cases[] = {
        {"stereo effect, mono buffer", Set::stereo(), Set::mono()},
        {"mono effect, stereo buffer", Set::mono(), Set::stereo()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto proc = MakeProcessor();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.before);
        layout.outputBuses.add(c.before);
        ASSERT_TRUE(proc->setBusesLayout(layout));
        proc->prepareToPlay(48000.0, 64);
        ASSERT_EQ(proc->kofx->GetFx()->GetNumOutChan(), c.before.size());

        LogLevelHold hold(1);
        LogCapture log;
        layout.inputBuses.getReference(0) = c.after;
        layout.outputBuses.getReference(0) = c.after;
        ASSERT_TRUE(proc->setBusesLayout(layout));
        // Two unsupported rates in a row give a single "output muted" line, so the mute is
        // reported once and not repeated while it lasts.
        proc->prepareToPlay(384000.0, 64);
        proc->prepareToPlay(352800.0, 64);
        EXPECT_EQ(proc->kofx->GetFx()->GetNumOutChan(), c.before.size());
        EXPECT_EQ(CountLines(log.lines, "output muted"), 1);

        // The buffer has the new layout's channel count and is filled with 2.0, so any signal
        // reaching the output would show in the magnitude.
        juce::AudioBuffer<float> buf(c.after.size(), 64);
        for (int ch = 0; ch < buf.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill(buf.getWritePointer(ch), 2.0f, 64);
        juce::MidiBuffer midi;
        proc->processBlock(buf, midi);
        EXPECT_EQ(buf.getMagnitude(0, 64), 0.0f);

        // A rate the effect supports brings the sound back, and a later
        // stretch without a fitting effect is reported again.
        proc->prepareToPlay(48000.0, 64);
        for (int ch = 0; ch < buf.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill(buf.getWritePointer(ch), 1.0f, 64);
        proc->processBlock(buf, midi);
        // 1.0 coming out as 0.5 on the last channel shows the re-created effect now matches the
        // buffer's channel count.
        EXPECT_EQ(buf.getSample(buf.getNumChannels() - 1, 5), 0.5f);
        layout.inputBuses.getReference(0) = c.before;
        layout.outputBuses.getReference(0) = c.before;
        ASSERT_TRUE(proc->setBusesLayout(layout));
        proc->prepareToPlay(384000.0, 64);
        // The count reaching 2 shows that leaving the mute at a supported rate lets the next mute
        // be reported anew.
        EXPECT_EQ(CountLines(log.lines, "output muted"), 2);
    }
}

TEST(KoProcessorAudio, OneProgramAndFixedAnswers)
{
    auto proc = MakeProcessor();
    EXPECT_EQ(proc->getNumPrograms(), 1);
    EXPECT_EQ(proc->getCurrentProgram(), 0);
    // Neither selecting program 3 nor renaming has any effect: the current program stays 0, and
    // every index, even 5, is named "Default".
    proc->setCurrentProgram(3);
    proc->changeProgramName(0, "Mine");
    EXPECT_EQ(proc->getCurrentProgram(), 0);
    EXPECT_EQ(proc->getProgramName(0), "Default");
    EXPECT_EQ(proc->getProgramName(5), "Default");
    EXPECT_EQ(proc->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(proc->acceptsMidi());
    EXPECT_FALSE(proc->producesMidi());
}
