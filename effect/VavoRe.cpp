#include "VavoRe.h"

#include "BlPeakLimit.h"
#include "MaxiDither.h"
#include "dsp/DuckDelay.h"
#include "dsp/Gain.h"
#include "dsp/GainDb.h"
#include "dsp/PeakDetect.h"
#include "log/KoLog.h"
#include "util/ArrayLib.h"
#include "util/KoWideClones.h"
#include "util/LibAlloc.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSilenceDb = -144.0f;

// One switch test for both tasks of a switch, so that the gains a crossfade
// moves to and the state committed after it can never disagree.
bool IsOn(float v)
{
    return v != 0.0f;
}

// A gain that stays at 0 contributes nothing: its path need not be computed.
bool IsSilent(const Gain* g)
{
    return g->gain == 0.0f && g->rampRemaining == 0;
}

// The two gains of one switch: `on` to 1 and `off` to 0 when the switch is
// on, the other way round when it is off; ramped over the crossfade or set at once.
void SetGainPair(Gain* on, Gain* off, bool ramp, bool state)
{
    GainSetGainEx(on, ramp ? 1 : 0, state ? 1.0f : 0.0f);
    GainSetGainEx(off, ramp ? 1 : 0, state ? 0.0f : 1.0f);
}

float* NewBuffer(int32_t len)
{
    return static_cast<float*>(LibAlloc(static_cast<size_t>(len) * sizeof(float)));
}

float PeakDb(float peak)
{
    return peak > 0.0f ? static_cast<float>(GainToDb(peak)) : kSilenceDb;
}

unsigned long Smaller(unsigned long a, unsigned long b)
{
    return a < b ? a : b;
}

// Where the processor has AVX2 the test below runs eight samples at a time
// (chosen when the library loads); it is exact either way.
// Whether every sample is finite and within the limit, as a host's samples
// nearly always are. Reads only, and runs four samples at a time: the
// comparison is false for NaN and for the infinities.
KO_WIDE_CLONES bool Admissible(const float* x, unsigned long n)
{
    int ok = 1;
    for (unsigned long i = 0; i < n; ++i)
        ok &= std::fabs(x[i]) <= kVavoInputLimit;
    return ok != 0;
}

// dst = src made finite and held within the limit; dst may be src.
void AdmitChannel(float* dst, const float* src, unsigned long n)
{
    for (unsigned long i = 0; i < n; ++i)
    {
        const float x = src[i];
        dst[i] = std::isfinite(x) ? std::min(std::max(x, -kVavoInputLimit), kVavoInputLimit) : 0.0f;
    }
}
} // namespace

VavoRe::VavoRe(float sampleRate, int chans)
    : InterpFx(sampleRate, chans, chans, "VavoRe"), numChans(GetNumInChan())
{
    limiter = BlPeakLimitNew(sampleRate, numChans);
    dither = MaxiDitherNew(numChans, sampleRate);
    dryGain = GainNew(numChans);
    wetGain = GainNew(numChans);
    limBypassGain = GainNew(numChans);
    limGain = GainNew(numChans);
    outMeter = PeakDetectNew(numChans);
    inMeter = PeakDetectNew(numChans);
    const long room = std::lround(1.5 * static_cast<double>(sampleRate) / 1000.0);
    bypassDelay = MxDuckDelayNew(numChans, static_cast<int>(2 * room), 0);

    interpLen = static_cast<uint64_t>(static_cast<double>(sampleRate) * 0.001);
    // At least one sample, so that the chunked loops below always advance.
    scratchLen = interpLen > 0 ? static_cast<int32_t>(interpLen) : 1;
    for (int ch = 0; ch < numChans; ++ch)
    {
        bufA[ch] = NewBuffer(scratchLen);
        bufB[ch] = NewBuffer(scratchLen);
    }
    if (IsValid())
        SetCrossfadeLen(interpLen);
    else if (gKoLogLevel >= 1)
        KoLog1("VavoRe", "no memory for an effect of %d channels at %g Hz", numChans,
               static_cast<double>(sampleRate));
}

VavoRe::~VavoRe()
{
    BlPeakLimitDelete(limiter);
    MaxiDitherDelete(dither);
    GainDelete(dryGain);
    GainDelete(wetGain);
    GainDelete(limBypassGain);
    GainDelete(limGain);
    PeakDetectDelete(inMeter);
    PeakDetectDelete(outMeter);
    MxDuckDelayDelete(bypassDelay);
    for (int ch = 0; ch < kVavoMaxChans; ++ch)
    {
        LibFree(bufA[ch]);
        LibFree(bufB[ch]);
    }
}

bool VavoRe::IsValid() const
{
    bool ok = numChans > 0 && limiter && dither && dryGain && wetGain && limBypassGain && limGain &&
              inMeter && outMeter && bypassDelay && bypassDelay->numChans == numChans;
    for (int ch = 0; ch < numChans; ++ch)
        ok = ok && bufA[ch] && bufB[ch];
    return ok;
}

int VavoRe::LimiterLatency(float sampleRate)
{
    return 2 * static_cast<int>(static_cast<double>(sampleRate) * 1.5 / 1000.0);
}

//==============================================================================

void VavoRe::ResetWetState()
{
    BlPeakLimitReset(limiter);
    MaxiDitherReset(dither);
    PeakDetectReset(inMeter);
    PeakDetectReset(outMeter);
}

void VavoRe::ResetState()
{
    ResetWetState();
    MxDuckDelayReset(bypassDelay);
    ditherRestartPending = false;
}

void VavoRe::SetCrossfadeLen(uint64_t len)
{
    // The gains and the delay's duck move over exactly the crossfade, so that
    // the steady path that follows finds them at their targets.
    GainSetInterp(dryGain, len);
    GainSetInterp(wetGain, len);
    GainSetInterp(limBypassGain, len);
    GainSetInterp(limGain, len);
    MxDuckDelaySetInterp(bypassDelay, len);
}

void VavoRe::OnSetInterpLen(unsigned long len)
{
    SetCrossfadeLen(len);
    if (len <= static_cast<unsigned long>(scratchLen) || len > 0x7fffffffUL)
        return;
    const int32_t newLen = static_cast<int32_t>(len);
    float* a[kVavoMaxChans] = {};
    float* b[kVavoMaxChans] = {};
    bool ok = true;
    for (int ch = 0; ch < numChans; ++ch)
    {
        ok = ok && (a[ch] = NewBuffer(newLen)) != nullptr;
        ok = ok && (b[ch] = NewBuffer(newLen)) != nullptr;
    }
    if (!ok)
    {
        // The crossfade is processed in chunks of the buffers it has.
        if (gKoLogLevel >= 2)
            KoLog2("VavoRe", "no memory for crossfade buffers of %d samples", newLen);
        for (int ch = 0; ch < numChans; ++ch)
        {
            LibFree(a[ch]);
            LibFree(b[ch]);
        }
        return;
    }
    for (int ch = 0; ch < numChans; ++ch)
    {
        LibFree(bufA[ch]);
        LibFree(bufB[ch]);
        bufA[ch] = a[ch];
        bufB[ch] = b[ch];
    }
    scratchLen = newLen;
}

//==============================================================================

void VavoRe::FeedBypassDelay(float** in, unsigned long n)
{
    MxDuckDelayFeed(bypassDelay, in, n);
}

// The limiter is idle while the effect is off. Before switching on, it is
// given the input the bypass delay is about to play, so that its delayed
// output starts exactly where the bypass is: the crossfade then joins two
// signals in step, with no stretch of silence while the limiter fills.
void VavoRe::PrimeLimiter()
{
    BlPeakLimitReset(limiter);
    const uint64_t latency = static_cast<uint64_t>(LimiterLatency(GetSampRate()));
    // Only a steady line at the limiter's delay holds exactly that input.
    for (int ch = 0; ch < numChans; ++ch)
        if (bypassDelay->chans[ch]->delay != latency)
            return;
    // The queued input goes through in chunks of the crossfade buffers.
    const unsigned long room = static_cast<unsigned long>(scratchLen);
    for (uint64_t done = 0; done < latency;)
    {
        const unsigned long chunk = Smaller(room, static_cast<unsigned long>(latency - done));
        for (int ch = 0; ch < numChans; ++ch)
            if (!DuckDelayPeekQueued(bypassDelay->chans[ch], done, bufA[ch], chunk))
                return;
        BlPeakLimitProcess(limiter, bufA, bufB, chunk);
        done += chunk;
    }
}

//==============================================================================

// The input is admitted into out, and every stage after works in place there.
void VavoRe::Admit(float** in, float** out, unsigned long n)
{
    for (int ch = 0; ch < numChans; ++ch)
    {
        if (!Admissible(in[ch], n))
            AdmitChannel(out[ch], in[ch], n);
        else if (in[ch] != out[ch])
            f_copy(out[ch], in[ch], n);
    }
    if (jumpPending)
        TakeTimelineJump();
}

void VavoRe::ProcessNoInterp(float** in, float** out, unsigned long n)
{
    Admit(in, out, n);
    if (effectOn == 0)
    {
        MxDuckDelayProc(bypassDelay, out, out, n);
        return;
    }
    PeakDetectProc(inMeter, out, n);
    FeedBypassDelay(out, n);
    if (limiterOn)
        BlPeakLimitProcess(limiter, out, out, n);
    if (ditherRestartPending)
        Dither(out, n);
    else
        MaxiDitherProcess(dither, out, n);
    PeakDetectProc(outMeter, out, n);
}

void VavoRe::ProcessInterp(float** in, float** out, unsigned long n)
{
    Admit(in, out, n);
    PeakDetectProc(inMeter, out, n);
    float* op[kVavoMaxChans];
    const unsigned long room = static_cast<unsigned long>(scratchLen);
    for (unsigned long done = 0; done < n;)
    {
        const unsigned long chunk = Smaller(room, n - done);
        for (int ch = 0; ch < numChans; ++ch)
            op[ch] = out[ch] + done;
        CrossfadeChunk(op, op, chunk);
        done += chunk;
    }
    PeakDetectProc(outMeter, out, n);
}

//==============================================================================
// Transport jumps

void VavoRe::OnTimelineJump(int64_t samplePos)
{
    jumpPending = true;
    jumpPos = samplePos;
}

// Taken after the block's parameter hand-over and the switching tasks due at
// its start: a make-up change handed over with the jump then applies at once
// rather than ramping from a value left by an earlier playback, and a limiter
// primed by a switch on plays its priming out as tail. A running crossfade
// goes on: the tail keeps the audio in the limiter's delay playing through it,
// so the jump adds no discontinuity of its own, and the bypass delay, a plain
// delay, is left alone for the same reason. The dither's noise and error
// feedback restart only where the new position's audio reaches the dither,
// the limiter's latency later: the feedback carries every error into the
// next ones, so a restart any earlier would let the tail decide the rest.
void VavoRe::TakeTimelineJump()
{
    jumpPending = false;
    BlPeakLimitRelocate(limiter, jumpPos);
    ditherRestartPending = true;
    ditherRestartAt =
        sampleCount + (limiterOn ? static_cast<uint64_t>(LimiterLatency(GetSampRate())) : 0);
}

void VavoRe::Dither(float** out, unsigned long n)
{
    const uint64_t left = ditherRestartAt > sampleCount ? ditherRestartAt - sampleCount : 0;
    if (left >= n)
    {
        MaxiDitherProcess(dither, out, n);
        return;
    }
    float* rest[kVavoMaxChans];
    for (int ch = 0; ch < numChans; ++ch)
        rest[ch] = out[ch] + left;
    MaxiDitherProcess(dither, out, static_cast<unsigned long>(left));
    MaxiDitherReset(dither);
    ditherRestartPending = false;
    MaxiDitherProcess(dither, rest, n - static_cast<unsigned long>(left));
}

//==============================================================================

// A = the wet side, B = the limiter-bypass side and then the dry side.
void VavoRe::CrossfadeChunk(float** in, float** out, unsigned long n)
{
    float** a = bufA;
    float** b = bufB;
    if (limiterSwitchingOff || enableSwitching)
    {
        GainProc(limBypassGain, in, b, n);
        if (IsSilent(limGain))
        {
            // The limiter is off and stays off: it is not fed.
            for (int ch = 0; ch < numChans; ++ch)
                f_clear(a[ch], n);
        }
        else
        {
            BlPeakLimitProcess(limiter, in, a, n);
            GainProc(limGain, a, a, n);
        }
        f_add_mc(a, b, numChans, n);
        GainProc(wetGain, a, a, n);
    }
    else
    {
        GainProc(wetGain, in, a, n);
        GainProc(limBypassGain, a, b, n);
        GainProc(limGain, a, a, n);
        BlPeakLimitProcess(limiter, a, a, n);
        f_add_mc(a, b, numChans, n);
    }
    // Read before out is written: the call may be in place.
    MxDuckDelayProc(bypassDelay, in, b, n);
    GainProc(dryGain, b, out, n);
    f_add_mc(out, a, numChans, n);
}

//==============================================================================
// Switching. Task1 sets the targets and starts the crossfade; Task2 commits
// the new state once the crossfade has run. Each reads the parameter's value
// when it runs: values stay pending while tasks wait.

void VavoRe::SetMaxiEnable(FxParam*, Fx* fx)
{
    VavoRe* e = Self(fx);
    e->EnqueueTask(SetMaxiEnableTask1);
    e->EnqueueTask(SetMaxiEnableTask2);
}

void VavoRe::SetMaxiEnableTask1(InterpFx* fx)
{
    VavoRe* e = Self(fx);
    const bool on = IsOn(e->fxParams[kVavoEnable].value);
    if (on && e->effectOn == 0 && e->limiterOn)
        e->PrimeLimiter();
    e->enableSwitching = 1;
    e->StartInterp();
    SetGainPair(e->wetGain, e->dryGain, e->IsInterpolating(), on);
    SetGainPair(e->limGain, e->limBypassGain, false, e->limiterOn != 0);
}

void VavoRe::SetMaxiEnableTask2(InterpFx* fx)
{
    VavoRe* e = Self(fx);
    e->effectOn = IsOn(e->fxParams[kVavoEnable].value) ? 1 : 0;
    // The bypass delay is left alone either way: it holds the input delayed
    // by the latency, which the bypass plays from now on or the next switch
    // off fades to.
    if (e->effectOn == 0)
        e->ResetWetState();
}

void VavoRe::SetLimitEnable(FxParam*, Fx* fx)
{
    VavoRe* e = Self(fx);
    e->EnqueueTask(SetLimitEnableTask1);
    e->EnqueueTask(SetLimitEnableTask2);
}

void VavoRe::SetLimitEnableTask1(InterpFx* fx)
{
    VavoRe* e = Self(fx);
    const bool on = IsOn(e->fxParams[kVavoLimitEnable].value);
    e->limiterSwitchingOff = on ? 0 : 1;
    e->enableSwitching = 0;
    // With the effect off the limiter is not heard: the switch is made at
    // once, and only the bypass delay's length moves (faded, in Task2).
    if (e->effectOn)
        e->StartInterp();
    SetGainPair(e->limGain, e->limBypassGain, e->effectOn && e->IsInterpolating(), on);
    SetGainPair(e->wetGain, e->dryGain, false, e->effectOn != 0);
}

void VavoRe::SetLimitEnableTask2(InterpFx* fx)
{
    VavoRe* e = Self(fx);
    e->limiterOn = IsOn(e->fxParams[kVavoLimitEnable].value) ? 1 : 0;
    if (e->limiterOn == 0)
        BlPeakLimitReset(e->limiter);
    // The latency changes here, on the audio thread, together with the path:
    // the bypass delay can never be out of step with the limiter it stands
    // in for. Its change is faded while the bypass is heard.
    const int delay = e->limiterOn ? LimiterLatency(e->GetSampRate()) : 0;
    const int duck = e->effectOn == 0 && e->IsInterpolating() ? 1 : 0;
    MxDuckDelaySetDelay(e->bypassDelay, delay, duck);
}

//==============================================================================

void VavoRe::SetThresh(FxParam* p, Fx* fx)
{
    VavoRe* e = Self(fx);
    BlPeakLimitSetThresh(e->limiter, p->value, e->IsInterpolating());
}

void VavoRe::SetRelease(FxParam* p, Fx* fx)
{
    BlPeakLimitSetRelease(Self(fx)->limiter, p->value);
}

void VavoRe::SetOutLevel(FxParam* p, Fx* fx)
{
    VavoRe* e = Self(fx);
    BlPeakLimitSetOutLevel(e->limiter, p->value, e->IsInterpolating());
}

void VavoRe::SetAutoRelease(FxParam* p, Fx* fx)
{
    BlPeakLimitSetAutoRelease(Self(fx)->limiter, IsOn(p->value));
}

void VavoRe::SetDitherEnable(FxParam* p, Fx* fx)
{
    MaxiDitherSetEnable(Self(fx)->dither, p->value);
}

void VavoRe::SetDitherNumBits(FxParam* p, Fx* fx)
{
    MaxiDitherSetNumBits(Self(fx)->dither, p->value);
}

void VavoRe::SetDitherShape(FxParam* p, Fx* fx)
{
    MaxiDitherSetShape(Self(fx)->dither, p->value);
}

void VavoRe::SetDitherMuteDither(FxParam* p, Fx* fx)
{
    MaxiDitherSetMute(Self(fx)->dither, p->value);
}

FxParam* VavoRe::GetParam(int i)
{
    return i >= 0 && i < kVavoNumParams ? &fxParams[i] : nullptr;
}

//==============================================================================

bool VavoRe::GetPeakVU(PeakDetect* pd, float* left, float* right)
{
    if (numIn > 1)
    {
        *left = PeakDb(PeakDetectGetChlVal(pd, 0));
        *right = PeakDb(PeakDetectGetChlVal(pd, 1));
    }
    else
    {
        *left = *right = PeakDb(PeakDetectGetMonoVal(pd));
    }
    return PeakDetectGetValidVU(pd) != 0;
}
