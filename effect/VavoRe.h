#pragma once

#include "fx/FxInterp.h"
#include "fx/FxParam.h"

#include <cstdint>

struct BlPeakLimit;
struct Gain;
struct MaxiDither;
struct MxDuckDelay;
struct PeakDetect;

// The product's audio effect: input meter, look-ahead limiter, word-length
// reduction with noise shaping, output meter, for one or two channels (inputs
// equal outputs). "Enable" and "Limiter Enable" change the signal path through
// a crossfade of 1 ms over four gain stages. The bypass delay always carries
// the input delayed by the effect's latency: it is the output while the effect
// is off and the dry side of every "Enable" crossfade, so that switching on and
// off neither drops out nor jumps in time, and the host's latency compensation
// stays right throughout. Its length follows "Limiter Enable" as the audio
// thread commits it, so it always matches the path it crossfades with.
//
// Whatever the host feeds in, every path works on finite samples: where the
// input enters, a sample that is not a number or is infinite counts as
// silence, and a finite one beyond kVavoInputLimit is held there (the
// limiter then limits it like any other). When the host's transport starts
// or jumps, the limiter and the dither start afresh from that timeline
// position, so that a programme renders the same whenever it is played.

constexpr int kVavoNumParams = 10;
// 2^40, 240 dB above full scale: far beyond any real signal, yet small enough
// that the largest make-up gain cannot take a sample's square past the float
// range.
constexpr float kVavoInputLimit = 1099511627776.0f;
// Room of the crossfade buffer arrays; the framework gives at most kFxMaxChans.
constexpr int kVavoMaxChans = 8;

// The parameters in the container's order.
enum VavoParam : int
{
    kVavoEnable = 0,
    kVavoLimitEnable = 1,
    kVavoThresh = 2,
    kVavoRelease = 3,
    kVavoOutLevel = 4,
    kVavoDitherEnable = 5,
    kVavoDitherNumBits = 6,
    kVavoDitherShape = 7,
    kVavoDitherMute = 8,
    kVavoAutoRelease = 9,
};

class VavoRe : public InterpFx
{
public:
    VavoRe(float sampleRate, int numChans);
    ~VavoRe() override;

    // False when memory ran out during construction: such an effect may only
    // be deleted.
    bool IsValid() const;
    // The limiter's latency at a sample rate: two blocks of 1.5 ms, truncated.
    static int LimiterLatency(float sampleRate);

    //==========================================================================
    // Clears limiter, dither, meters and the bypass delay.
    void ResetState() override;
    // Gives the crossfade gains and the bypass delay's changes the new length
    // and grows the crossfade buffers (allocates: not on the render thread).
    void OnSetInterpLen(unsigned long len) override;
    void ProcessInterp(float** in, float** out, unsigned long n) override;
    void ProcessNoInterp(float** in, float** out, unsigned long n) override;
    // Taken at the first sample of the block, once the parameter values and
    // the switching tasks due there have been applied (see TakeTimelineJump).
    void OnTimelineJump(int64_t samplePos) override;

    //==========================================================================
    // Parameter callbacks, bound by the container (audio thread, or at once
    // while the effect is not streaming).
    static void SetMaxiEnable(FxParam* p, Fx* fx);
    static void SetLimitEnable(FxParam* p, Fx* fx);
    static void SetThresh(FxParam* p, Fx* fx);
    static void SetRelease(FxParam* p, Fx* fx);
    static void SetOutLevel(FxParam* p, Fx* fx);
    static void SetAutoRelease(FxParam* p, Fx* fx);
    static void SetDitherEnable(FxParam* p, Fx* fx);
    static void SetDitherNumBits(FxParam* p, Fx* fx);
    static void SetDitherShape(FxParam* p, Fx* fx);
    static void SetDitherMuteDither(FxParam* p, Fx* fx);

    // Parameter i (VavoParam) for 0 <= i < kVavoNumParams, else null.
    FxParam* GetParam(int i);

    //==========================================================================
    // Meters (any thread, lock-free; every read resets what it reads).
    // Peaks in dB (-144 for silence; left = right for a mono effect); true
    // when samples were measured since the previous read.
    bool GetPeakVU(PeakDetect* pd, float* left, float* right);
    PeakDetect* GetInputMeter() const { return inMeter; }
    PeakDetect* GetOutputMeter() const { return outMeter; }
    BlPeakLimit* GetLimiter() const { return limiter; }

    // The committed switch states: the audio thread's own, to be read while
    // it is not processing.
    int IsEffectOn() const { return effectOn; }
    int IsLimiterOn() const { return limiterOn; }

private:
    static VavoRe* Self(Fx* fx) { return static_cast<VavoRe*>(fx); }
    static VavoRe* Self(InterpFx* fx) { return static_cast<VavoRe*>(fx); }

    static void SetMaxiEnableTask1(InterpFx* fx);
    static void SetMaxiEnableTask2(InterpFx* fx);
    static void SetLimitEnableTask1(InterpFx* fx);
    static void SetLimitEnableTask2(InterpFx* fx);

    // Limiter, dither and meters; the bypass delay keeps the dry path.
    void ResetWetState();
    void SetCrossfadeLen(uint64_t len);
    void Admit(float** in, float** out, unsigned long n);
    void TakeTimelineJump();
    void Dither(float** out, unsigned long n);
    void FeedBypassDelay(float** in, unsigned long n);
    void PrimeLimiter();
    void CrossfadeChunk(float** in, float** out, unsigned long n);

    // The effect's parameters; the base's own list (Fx::params) points to them.
    FxParam fxParams[kVavoNumParams];

    int32_t effectOn = 1;
    int32_t limiterOn = 0;
    // The last "Limiter Enable" switch turned the limiter off.
    int32_t limiterSwitchingOff = 0;
    // The running crossfade is an "Enable" switch. Like a limiter switch-off,
    // it fades after the limiter, so that the limited side plays in step with
    // the bypass delay instead of fading in a latency late.
    int32_t enableSwitching = 0;
    // A timeline jump waits for the block's first sample.
    bool jumpPending = false;
    int64_t jumpPos = 0;
    // After a jump the dither restarts when the new position's audio reaches
    // it, at this sample count.
    bool ditherRestartPending = false;
    uint64_t ditherRestartAt = 0;
    BlPeakLimit* limiter = nullptr;
    MaxiDither* dither = nullptr;
    Gain* dryGain = nullptr;
    Gain* wetGain = nullptr;
    Gain* limBypassGain = nullptr;
    Gain* limGain = nullptr;
    PeakDetect* inMeter = nullptr;
    PeakDetect* outMeter = nullptr;
    MxDuckDelay* bypassDelay = nullptr;
    int32_t numChans;
    int32_t scratchLen = 0;
    float* bufA[kVavoMaxChans] = {};
    float* bufB[kVavoMaxChans] = {};
};
