#pragma once

#include "fx/FxUIParam.h"
#include "log/KoHighResTimer.h"
#include "log/MathStats.h"

#include <cstdint>

class Fx;
class KofxContext;

// The effect container the plug-in shell talks to: it creates and deletes the
// effect for a context, processes blocks under a denormal guard with timing
// and overrun counting, and publishes the user-facing parameters, the latency
// and a generic dispatcher. Products derive their own container from it.
class KofxC
{
public:
    explicit KofxC(int numParams);
    virtual ~KofxC();

    KofxC(const KofxC&) = delete;
    KofxC& operator=(const KofxC&) = delete;

    //==========================================================================
    // A context with the defaults, owned by the caller until CreateEffect.
    virtual KofxContext* MakeContext();
    // True while there is no current context.
    virtual bool IsContextChanged(KofxContext* c);
    // Up to two inputs and outputs, a sample rate up to 192 kHz, and inputs
    // plus side-chain that the effect's chunking can carry.
    virtual bool IsContextSupported(KofxContext* c);
    // Takes ownership of c first, even when creation fails; creates the effect
    // and binds the user-facing parameters. True when an effect now exists.
    virtual bool CreateEffect(KofxContext* c) = 0;
    // Detaches and releases the user-facing parameters, then deletes the
    // effect and the context.
    virtual void DeleteEffect();

    //==========================================================================
    // Render thread: one block, in place or not; nothing without an effect.
    virtual void Process(float** in, float** out, unsigned long n);
    virtual void Reset();
    // Render thread, before Process, for a block whose timeline position the
    // host reports: samplePos is where the block begins. When the transport
    // has just started, or the position is not where the blocks since the
    // last report lead, the effect hears of the jump; continuous playback,
    // a stopped transport and blocks without a report change nothing.
    void FollowTimeline(bool playing, int64_t samplePos);

    //==========================================================================
    virtual int GetNumParam();
    // -1: no parameter switches the effect on and off.
    virtual int GetEnableParamIndex();
    // Generic command entry; derived containers answer their own opcodes and
    // pass all others here.
    virtual long Dispatcher(int opcode, long a, long b, void* p, void* q, float f);
    virtual int GetLatency();
    virtual bool IsLatencyConstant();
    virtual void SetNumScChan(int n);

    KofxContext* GetContext() const { return context; }
    Fx* GetFx() const { return fx; }
    // Parameter i for 0 <= i < GetNumParam(), else null.
    FxUIParam* GetParamPtr(int i);
    void DebugDumpPreset();
    void DebugPrintParam(int i);

protected:
    KofxContext* context = nullptr;
    Fx* fx = nullptr;
    int numParams;
    FxUIParam* params = nullptr;
    // Seconds per block and samples per block, kept for the closing log.
    TimerStats timerStats;
    MathStats blockLenStats;
    int numOver = 0;
    // The transport was playing at the last report, and where the blocks
    // processed since lead on the timeline (wrapping, as the host's count
    // may start anywhere).
    bool timelinePlaying = false;
    uint64_t timelineNext = 0;
};
