// The part of the processor the host drives around audio: layouts,
// preparation with effect re-creation, and the render-thread block.
#include "KoProcessor.h"

#include "KoPluginDef.h"
#include "fx/Fx.h"
#include "fx/KofxC.h"
#include "fx/KofxContext.h"
#include "log/KoLog.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::AudioChannelSet MainBus(const juce::Array<juce::AudioChannelSet>& buses)
{
    return buses.isEmpty() ? juce::AudioChannelSet() : buses.getReference(0);
}

// Hands the container where this block lies on the host's timeline, when the
// host says: a transport start or jump then restarts the effect there, so
// that renders of one programme agree. Reading the play head allocates
// nothing.
void FollowPlayHead(KofxC& kofx, juce::AudioPlayHead* head)
{
    if (head == nullptr)
        return;
    if (const auto info = head->getPosition())
        if (const auto samples = info->getTimeInSamples())
            kofx.FollowTimeline(info->getIsPlaying(), *samples);
}
} // namespace

bool KoProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const auto in = MainBus(layout.inputBuses);
    const auto out = MainBus(layout.outputBuses);
    const bool ok =
        (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo()) &&
        in == out;
    if (ok && gKoLogLevel >= 3)
        KoLog3("KoProcessor", "isBusesLayoutSupported: numIn %d (%s) numOut %d (%s), returning %d",
               in.size(), in.getDescription().toRawUTF8(), out.size(),
               out.getDescription().toRawUTF8(), 1);
    return ok;
}

void KoProcessor::onInitContext(KofxContext* ctx)
{
    if (gKoLogLevel >= 3)
        KoLog3("KoProcessor", "KofxContext: numIn %d numSc %d numOut %d sampRate %f", ctx->numIn,
               ctx->numSc, ctx->numOut, ctx->sampleRate);
}

void KoProcessor::initContextFromLayout(const BusesLayout& layout, KofxContext* ctx)
{
    const auto in = MainBus(layout.inputBuses);
    const auto sc =
        layout.inputBuses.size() >= 2 ? layout.inputBuses.getReference(1) : juce::AudioChannelSet();
    const auto out = MainBus(layout.outputBuses);
    ctx->numIn = in.size();
    ctx->numSc = sc.size();
    ctx->numOut = out.size();
    if (gKoLogLevel >= 3)
        KoLog3("KoProcessor", "initContextFromLayout: numIn %d (%s) numSc %d (%s) numOut %d (%s)",
               ctx->numIn, in.getDescription().toRawUTF8(), ctx->numSc,
               sc.getDescription().toRawUTF8(), ctx->numOut, out.getDescription().toRawUTF8());
}

void KoProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    const KoHostCallScope hostCall(*this);
    if (gKoLogLevel >= 3)
        KoLog3("KoProcessor", "prepareToPlay: samplesPerBlock %d, sampRate %f", samplesPerBlock,
               sampleRate);
    if (kofx == nullptr)
    {
        if (gKoLogLevel >= 1)
            KoLog1("KoProcessor", "kofx is NULL!");
        return;
    }
    prepareEffect(sampleRate, samplesPerBlock);
    reportEffectFit(sampleRate);
}

void KoProcessor::prepareEffect(double sampleRate, int samplesPerBlock)
{
    if (sampleRate == 0.0 || samplesPerBlock == 0)
    {
        if (gKoLogLevel >= 1)
            KoLog1("KoProcessor", "bad play parameters: samplesPerBlock %d, sampRate %f",
                   samplesPerBlock, sampleRate);
        return;
    }

    std::unique_ptr<KofxContext> ctx(kofx->MakeContext());
    onInitContext(ctx.get());
    initContextFromLayout(getBusesLayout(), ctx.get());
    ctx->sampleRate = (float)sampleRate;

    // A negative, non-finite or very low rate would give the effect blocks
    // and crossfades without samples: refused like any other context the
    // container cannot serve.
    const bool rateUsable = std::isfinite(sampleRate) && sampleRate >= kKoMinSampleRate;
    if (!rateUsable || !kofx->IsContextSupported(ctx.get()))
    {
        if (gKoLogLevel >= 2)
            KoLog2("KoProcessor", "context not supported after InitContext!");
        return;
    }
    if (kofx->IsContextChanged(ctx.get()) && !recreateEffect(ctx.release()))
        return;
    prepared = true;

    updateLatency();
    sendChangeMessage();
}

float KoProcessor::getPreparedRate() const
{
    const juce::ScopedLock sl(callbackLock);
    const Fx* fx = kofx != nullptr ? kofx->GetFx() : nullptr;
    return prepared.load() && fx != nullptr ? fx->GetSampRate() : 0.0f;
}

bool KoProcessor::effectFitsLayout() const
{
    const Fx* fx = kofx != nullptr ? kofx->GetFx() : nullptr;
    return fx != nullptr && fx->GetNumInChan() + fx->GetNumScChan() == getTotalNumInputChannels() &&
           fx->GetNumOutChan() == getTotalNumOutputChannels();
}

void KoProcessor::reportEffectFit(double sampleRate)
{
    // A refused or failed context leaves the old effect in place, or none:
    // when its channels are not the layout's, processBlock mutes the output.
    // Said once per such stretch, here, because the render thread may not
    // log at this level.
    if (effectFitsLayout())
    {
        mutedReported = false;
        return;
    }
    if (mutedReported)
        return;
    mutedReported = true;
    if (gKoLogLevel >= 1)
        KoLog1("KoProcessor",
               "no effect for numIn %d numOut %d, sampRate %f: output muted until the host "
               "prepares a layout and rate the effect supports",
               getTotalNumInputChannels(), getTotalNumOutputChannels(), sampleRate);
}

bool KoProcessor::recreateEffect(KofxContext* ctx)
{
    // The host's render callback holds JUCE's callback lock around every
    // block: holding it here keeps processBlock off the effect while it is
    // replaced. Parameter writes of the message thread wait on ours.
    const juce::ScopedLock renderLock(getCallbackLock());
    const juce::ScopedLock sl(callbackLock);

    const int numIn = ctx->numIn;
    const int numSc = ctx->numSc;
    const int numOut = ctx->numOut;
    const float rate = ctx->sampleRate;
    if (gKoLogLevel >= 3)
        KoLog3("KoProcessor", "re-creating effect: numIn %d numSc %d numOut %d, sampRate %f", numIn,
               numSc, numOut, rate);

    juce::MemoryBlock state;
    getStateInformation(state);
    kofx->DeleteEffect();
    if (!kofx->CreateEffect(ctx))
    {
        if (gKoLogLevel >= 1)
            KoLog1("KoProcessor", "CreateEffect failed: numIn %d numSc %d numOut %d, sampRate %f",
                   numIn, numSc, numOut, rate);
        return false;
    }
    onCreateEffect();
    applyFactoryDefaults(false);
    recreating = true;
    setStateInformation(state.getData(), (int)state.getSize());
    recreating = false;
    // A value the restore passed over leaves its view as the new effect made
    // it: the host sees that, not the value before.
    for (auto* p : getParameters())
        static_cast<KoParameter*>(p)->SyncFromView();
    return true;
}

void KoProcessor::releaseResources()
{
    if (gKoLogLevel >= 4)
        KoLog4("KoProcessor", "releaseResources");
    if (kofx != nullptr)
        kofx->Reset();
}

void KoProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (kofx == nullptr)
    {
        // Nothing limits the signal: silence, never the unlimited input.
        buffer.clear();
        return;
    }
    applyParkedWrites();

    // An effect made for other channel counts than the host's (the layout
    // changed and its rate was refused, or re-creation failed) would read
    // channels that are not there, or leave some unlimited: the host gets
    // silence until it prepares a context the effect can serve.
    const int numChannels = buffer.getNumChannels();
    if (!effectFitsLayout() ||
        numChannels != std::max(getTotalNumInputChannels(), getTotalNumOutputChannels()))
    {
        buffer.clear();
        return;
    }

    const int numSamples = buffer.getNumSamples();
    for (int c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        buffer.clear(c, 0, numSamples);

    // The container's interface predates const channel arrays; it only
    // writes the samples.
    auto** channels = const_cast<float**>(buffer.getArrayOfWritePointers());
    FollowPlayHead(*kofx, getPlayHead());
    kofx->Process(channels, channels, (unsigned long)numSamples);
}

void KoProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Bypassing happens inside the effect, through "Enable", which the
    // bypass parameter drives; the dry signal stays aligned with the latency.
    processBlock(buffer, midi);
}
