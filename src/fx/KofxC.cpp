/*
 * Base container between the plug-in shell and one effect. The constructor builds a fixed array of
 * user-facing parameter views that outlives each effect. A derived CreateEffect takes the context,
 * builds fx and binds the views, and DeleteEffect unbinds them before freeing both. On the render
 * thread, FollowTimeline runs before Process. Process advances the expected timeline position,
 * runs the effect, and records block length, processing time and overruns for the closing log.
 */
#include "fx/KofxC.h"

#include "fx/Fx.h"
#include "fx/KofxContext.h"
#include "log/KO_denorm.h"
#include "log/KoLog.h"
#include "util/LibAlloc.h"

#include <new>

namespace
{
constexpr int kKofxMaxIn = 2;
constexpr int kKofxMaxOut = 2;
constexpr float kKofxMaxSampleRate = 192000.0f;
} // namespace

KofxC::KofxC(int count) : numParams(count > 0 ? count : 0)
{
    if (gKoLogLevel >= 3)
        KoLog3("KofxC", "KofxC constructor");
    if (numParams == 0)
        return;
    // Raw memory with placement new, so the destructor must run each view's destructor before
    // LibFree.
    params = static_cast<FxUIParam*>(LibAlloc(numParams * sizeof(FxUIParam)));
    if (params == nullptr)
    {
        if (gKoLogLevel >= 1)
            KoLog1("KofxC", "no memory for %d parameters", numParams);
        // With a count of 0, every loop and GetParamPtr treat the container as having no
        // parameters.
        numParams = 0;
        return;
    }
    for (int i = 0; i < numParams; ++i)
        new (&params[i]) FxUIParam();
}

KofxC::~KofxC()
{
    if (gKoLogLevel >= 3)
    {
        KoLog3("KofxC", "~KofxC()");
        KoLog3("KofxC", "buffer lengths: count %lld min %g max %g avg %g",
               static_cast<long long>(blockLenStats.GetCount()), blockLenStats.GetMin(),
               blockLenStats.GetMax(), blockLenStats.GetAvg());
        KoLog3("KofxC", "buffer times: count %lld min %g max %g avg %g ms numOver %d",
               static_cast<long long>(timerStats.GetCount()), timerStats.GetMin() * 1000.0,
               timerStats.GetMax() * 1000.0, timerStats.GetAvg() * 1000.0, numOver);
    }
    if (fx)
        DeleteEffect();
    for (int i = numParams - 1; i >= 0; --i)
        params[i].~FxUIParam();
    LibFree(params);
    // Frees a context still held when no effect exists; after DeleteEffect it is already null.
    delete context;
}

KofxContext* KofxC::MakeContext()
{
    return new KofxContext();
}

bool KofxC::IsContextChanged(KofxContext* c)
{
    // A null candidate always counts as changed; otherwise the context itself decides by
    // comparison with the current one.
    return c == nullptr || !c->IsSameContext(context);
}

bool KofxC::IsContextSupported(KofxContext* c)
{
    if (c == nullptr)
        return false;
    // Negative counts, a side-chain the stack arrays cannot carry, and a rate
    // that is not a positive number would all reach the effect unchecked.
    const bool countsFit =
        c->numIn >= 0 && c->numOut >= 0 && c->numSc >= 0 && c->numIn + c->numSc <= kFxMaxChans;
    return countsFit && c->numIn <= kKofxMaxIn && c->numOut <= kKofxMaxOut &&
           c->sampleRate > 0.0f && c->sampleRate <= kKofxMaxSampleRate;
}

void KofxC::DeleteEffect()
{
    if (gKoLogLevel >= 3)
        KoLog3("KofxC", "DeleteEffect()");
    // The views outlive the effect: a host write after a failed re-creation
    // must find no parameter rather than a freed one.
    for (int i = 0; i < numParams; ++i)
    {
        params[i].SetParamPtr(nullptr);
        params[i].Release();
    }
    delete fx;
    fx = nullptr;
    // Clearing it makes the next playing report count as a start and reach OnTimelineJump.
    timelinePlaying = false;
    delete context;
    context = nullptr;
}

void KofxC::Process(float** in, float** out, unsigned long n)
{
    KoScopedNoDenorms noDenorms;
    const uint64_t t0 = KoHighResGetTime();
    // Advanced before the effect check, so blocks processed without an effect still move the
    // position FollowTimeline compares against.
    timelineNext += n;
    if (fx == nullptr || context == nullptr)
        return;
    fx->Process(in, out, n);
    const uint64_t t1 = KoHighResGetTime();
    const double seconds =
        static_cast<double>(t1 - t0) / static_cast<double>(KoHighResGetTimeBase());
    timerStats.Update(seconds);

    // An empty block has no real time to overrun.
    const float realTime = static_cast<float>(n) / context->sampleRate;
    // Example: 512 samples at 48000 Hz allow about 10.67 ms; a block that took 12 ms counts as an
    // overrun.
    if (n > 0 && seconds > realTime)
    {
        if (gKoLogLevel >= 5)
            KoLog5("KofxC", "overrun detected: %lu samps took %g ms, expected < %g ms", n,
                   seconds * 1000.0, static_cast<double>(n) * 1000.0 / context->sampleRate);
        ++numOver;
    }
    blockLenStats.Update(static_cast<double>(n));
}

void KofxC::Reset()
{
    if (gKoLogLevel >= 3)
        KoLog3("KofxC", "Reset()");
    if (fx)
        fx->Reset();
    // The effect starts afresh: the next block the host plays is a start.
    timelinePlaying = false;
}

void KofxC::FollowTimeline(bool playing, int64_t samplePos)
{
    // Unsigned, so timelineNext wraps with defined results. Example: a report at 1000 followed by
    // a 256-sample block expects 1256; a report of 1256 is continuous, while 2000 is a jump.
    const uint64_t pos = static_cast<uint64_t>(samplePos);
    if (playing && fx != nullptr && (!timelinePlaying || pos != timelineNext))
        fx->OnTimelineJump(samplePos);
    timelinePlaying = playing;
    timelineNext = pos;
}

int KofxC::GetNumParam()
{
    return numParams;
}

int KofxC::GetEnableParamIndex()
{
    return -1;
}

long KofxC::Dispatcher(int opcode, long a, long b, void* p, void* q, float f)
{
    return 0;
}

int KofxC::GetLatency()
{
    return 0;
}

bool KofxC::IsLatencyConstant()
{
    return true;
}

void KofxC::SetNumScChan(int n)
{
    if (context)
    {
        // room is what the channel limit leaves after the inputs; numSc is clamped to 0..room, the
        // same bound IsContextSupported applies.
        const int room = context->numIn < kFxMaxChans ? kFxMaxChans - context->numIn : 0;
        context->numSc = n < 0 ? 0 : n > room ? room : n;
    }
    if (fx)
        fx->SetNumScChans(n);
}

FxUIParam* KofxC::GetParamPtr(int i)
{
    return i >= 0 && i < numParams ? &params[i] : nullptr;
}

void KofxC::DebugDumpPreset()
{
    for (int i = 0; i < numParams; ++i)
        params[i].DebugPrintParam();
}

void KofxC::DebugPrintParam(int i)
{
    if (i >= 0 && i < numParams)
        params[i].DebugPrintParam();
}
