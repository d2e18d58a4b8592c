#pragma once

// DSP blocks: gain stages with ramps, ducking delay lines, peak detectors,
// table lookups and dB conversions, plain records that the effects chain.

#include <cstdint>

// A multichannel gain stage whose changes can ramp linearly over a set number
// of samples, so that make-up, dry and wet gains move without a click.

// The ramp keeps one cursor per channel on the stack; more channels than this
// are not processed.
constexpr int kGainMaxChans = 8;

struct Gain
{
    int numChans;
    float gain;             // present gain
    float step;             // increment per sample while a ramp runs
    float target;           // the gain a running ramp ends on, exactly
    uint64_t interpLen;     // ramp length of interpolated changes, in samples
    uint64_t rampRemaining; // samples of the running ramp still to go; 0 = steady
};

// A new stage for numChans channels (clamped to 0..kGainMaxChans) at gain 1.
Gain* GainNew(int numChans);
// Sets a stage up in place: numChans clamped, gain 1, ramps of 128 samples.
void GainInit(Gain* g, int numChans);
// Nothing to release or reset: a running ramp goes on.
void GainRelease(Gain* g);
void GainReset(Gain* g);
// Frees a stage made by GainNew; null is ignored.
void GainDelete(Gain* g);

// Ramp length in samples for later interpolated changes.
void GainSetInterp(Gain* g, uint64_t n);
// Sets the gain: at once when interp is 0, else as a ramp from the present gain.
void GainSetGainEx(Gain* g, int interp, float v);
// Ramps to v over the ramp length.
void GainUpdateGain(Gain* g, float v);
// Jumps to v, ending any running ramp.
void GainSetGain(Gain* g, float v);

// out = in x gain on every channel, advancing a running ramp; in may be out.
void GainProc(Gain* g, float** in, float** out, uint64_t n) noexcept;
// out += in x gain on every channel, advancing a running ramp; in may be out.
void GainProcSum(Gain* g, float** in, float** out, uint64_t n) noexcept;
