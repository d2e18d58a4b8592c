#pragma once

// The effect framework: an effect (Fx) with its parameters (FxParam, FxUIParam),
// queued switching with crossfades (InterpFx), and the container a host talks
// to (KofxC). It sits above the DSP blocks, the display types and the utilities.

#include "fx/FxParam.h"

#include <cstdint>

// Channel pointers an effect copies into its own stack arrays while it cuts a
// block into chunks: inputs plus side-chain, and outputs, each at most this.
constexpr int kFxMaxChans = 4;

// The abstract effect: sample rate, channel counts, its parameters, and the
// fixed order of one processing call (hand-over of pending parameter values,
// streaming start, then the effect's own block processing, optionally cut
// into tick-sized chunks).
class Fx
{
public:
    // Input and output counts are limited to 0..kFxMaxChans.
    Fx(float sampRate, int nIn, int nOut, const char* name);
    virtual ~Fx() = 0;

    Fx(const Fx&) = delete;
    Fx& operator=(const Fx&) = delete;

    //==========================================================================
    // Stops streaming and clears the signal state.
    virtual void Reset();
    // `in` carries numIn + numSc channel pointers, `out` numOut; may be in place.
    virtual void ProcessBlock(float** in, float** out, unsigned long n) = 0;
    // Follows every ProcessBlock while SetNeedsPostProcess(true).
    virtual void PostProcessBlock(float** in, float** out, unsigned long n) {}
    // Called at the start of each tick while ticking with callbacks.
    virtual void Tick() {}
    virtual void OnSetStreaming(bool streaming) {}
    virtual void OnReset() { ResetState(); }
    // Clears the effect's signal state.
    virtual void ResetState() {}
    virtual void OnSetNumScChans() {}
    // While false, values handed over from other threads stay pending.
    virtual bool IsReadyForUpdates() { return true; }
    virtual void GetOutputVU(float* left, float* right) {}
    // Render thread, just before Process: the host's transport started, or
    // its position jumped, and the next block begins at samplePos on its
    // timeline. An effect whose output depends on where its signal state
    // began restarts it from there.
    virtual void OnTimelineJump(int64_t samplePos) {}

    //==========================================================================
    // Audio thread: one block, pending parameter values applied first.
    void Process(float** in, float** out, unsigned long n);

    void SetStreaming(bool s);
    bool IsStreaming() const { return streaming; }
    void SetNeedsPostProcess(bool on) { needsPostProcess = on; }

    void SetTick(bool on, bool noCallback);
    // Samples per tick; 0 is taken as 1.
    void SetTickLen(unsigned long n);
    void SetTickTime(float seconds);
    unsigned long GetTickLen() const { return tickLen; }
    float GetTickTime() const;
    bool IsTicking() const { return ticking; }

    // Side-chain channels are limited so that inputs plus side-chain fit
    // kFxMaxChans.
    void SetNumScChans(int n);
    void SetNumOutChans(int n);

    // Returns the previous setting.
    bool SetInterpolationEnable(bool e);
    bool IsInterpolating() const { return streaming && interpEnable; }

    float GetSampRate() const { return sampRate; }
    int GetNumInChan() const { return numIn; }
    int GetNumScChan() const { return numSc; }
    int GetNumOutChan() const { return numOut; }
    const char* GetName() const { return params.GetName(); }

protected:
    // Stack copies of a block's channel pointers, walked chunk by chunk.
    struct ChanPtrs
    {
        float* in[kFxMaxChans];
        float* out[kFxMaxChans];
        int numIn;
        int numOut;

        void Advance(unsigned long n);
    };
    // Inputs plus side-chain, and outputs, as many as the arrays carry.
    ChanPtrs CopyChanPtrs(float** in, float** out) const;

    friend class FxParam;

    FxParamList params;
    float sampRate;
    int numIn;
    int numOut;
    int numSc = 0;
    uint64_t tickLen = 0;
    uint64_t tickPos = 0;
    bool streaming = false;
    bool ticking = false;
    bool tickNoCallback = false;
    bool needsPostProcess = false;
    bool interpEnable = true;
};
