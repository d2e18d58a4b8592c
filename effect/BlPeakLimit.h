#pragma once

#include "dsp/Gain.h"

#include <atomic>
#include <cstdint>

// The brick-wall limiter core: a make-up gain (ceiling / threshold), a delay
// of two blocks of N samples (N = 1.5 ms of audio) and a gain envelope decided
// once per block from the peak of the newest block, so that the gain has fallen
// to ceiling / peak before that peak leaves. Whatever comes in, no output
// sample exceeds the ceiling by more than the rounding of one multiply.

// The make-up gain stage serves at most this many channels, and so does the
// limiter.
constexpr int kBlPeakLimitMaxChans = kGainMaxChans;

// Envelope states, in the order a peak drives them.
enum : int32_t
{
    kBlPeakLimitIdle = 0,
    kBlPeakLimitAttack = 1,
    kBlPeakLimitHold = 2,
    kBlPeakLimitRelease = 3,
};

// The gain-reduction meter's reading: the render thread folds in, once per
// call, the lowest gain it applied and how many samples it processed; the
// reader exchanges the pair for {1.0, 0}.
struct BlGainReduction
{
    float minGain;    // lowest gain applied since the last take
    uint32_t grCount; // samples processed since the last take, saturating
};

struct BlPeakLimit
{
    float sampleRate;
    int32_t numChans;
    uint64_t blockPos; // samples of the current block already taken, 0..blockLen
    uint64_t blockLen; // N, never 0
    int32_t state;
    int32_t bankIndex; // the bank read and rewritten during the current block
    float* banks[2][kBlPeakLimitMaxChans];
    float* scratch[kBlPeakLimitMaxChans]; // the current chunk after the make-up gain
    float gCur;                           // gain at the current position of the output block
    float gTarget;                        // gain at the end of the current output block
    float gStep;                          // per-sample rise of the release ramp
    float gNext;                          // gain planned for the end of the following block
    const float* window;                  // attack window of N points, falling from 1
    bool windowOwned;
    float makeup; // ceiling / threshold
    float peak;   // largest magnitude, after make-up, of the block being written
    Gain* makeupGain;
    int32_t autoRelease;
    float crest; // peak^2 / meanSq of the newest block
    float baseReleaseMs;
    float autoReleaseMs;
    float smoothing;
    float sumSq;  // of the block being written, all channels
    float meanSq; // smoothed mean square per sample and channel
    float msCoef; // block duration / 100 ms
    float ceiling;
    float threshold;
    float releaseMs;
    float releaseCoef;
    // What was still in the delay when the timeline last jumped, limited as
    // it would have played: added to the output until it has run out. The
    // spare set takes the next jump's while this one may still be playing.
    float* tail[kBlPeakLimitMaxChans];      // 2N samples per channel
    float* spareTail[kBlPeakLimitMaxChans]; // 2N samples per channel
    uint64_t tailPos;                       // samples of the tail already played
    uint64_t tailLeft;                      // samples of the tail still to play
    // Shared with the meter's thread as one word, so that a take can never
    // split a minimum from the samples it belongs to.
    std::atomic<BlGainReduction> gainReduction;
};

// One attack window shared by every record at its rate.
struct BlLimitTabEntry
{
    int64_t sampleRate;
    const float* window;
};
constexpr int kBlLimitTabSize = 4;
extern const BlLimitTabEntry gLimitTab[kBlLimitTabSize];

//==============================================================================
// Life cycle

// A limiter for numChans (1..8) channels at sampleRate, or null when the rate
// gives no whole sample in a block (below about 667 Hz), the channel count is
// out of range or memory runs out.
BlPeakLimit* BlPeakLimitNew(float sampleRate, int numChans);
// Frees everything the record owns and the record; null is ignored.
void BlPeakLimitDelete(BlPeakLimit* lim);
// Empties the delay and forgets everything the audio fed so far decided: the
// envelope returns to unity gain, the block being measured and the level and
// crest history start afresh, and auto release starts from its resting time.
// The output then depends only on the audio fed after the reset.
void BlPeakLimitReset(BlPeakLimit* lim);
// The host's timeline started or jumped, and the next sample fed lies at
// timelinePos (samples; any value). Resets as above, but lets the audio still
// in the delay play out over the next 2N samples as it would have, and starts
// the block grid so that blocks begin at multiples of N on the timeline: the
// same programme then meets the same blocks whenever it is played. No
// allocation; costs the processing of 2N samples.
void BlPeakLimitRelocate(BlPeakLimit* lim, int64_t timelinePos) noexcept;

//==============================================================================
// Parameters (render thread). With interp set the make-up gain moves linearly
// over one block, else it jumps.

void BlPeakLimitSetThresh(BlPeakLimit* lim, float dB, bool interp);
void BlPeakLimitSetOutLevel(BlPeakLimit* lim, float dB, bool interp);
// Manual release time in ms; below 3 ms counts as 3 ms.
void BlPeakLimitSetRelease(BlPeakLimit* lim, float ms);
void BlPeakLimitSetAutoRelease(BlPeakLimit* lim, bool on);

//==============================================================================
// Processing

// Limits n samples of every channel; in and out may be the same buffers, and
// block boundaries may fall anywhere inside a call. Allocates nothing. The
// samples must be finite and small enough that their squares after the
// make-up gain stay finite: the effect sees to that where its input enters.
void BlPeakLimitProcess(BlPeakLimit* lim, float** in, float** out, uint64_t n) noexcept;

//==============================================================================
// Metering (any thread)

// The lowest gain applied since the previous take, and true; or 1.0 and false
// when no sample passed since then. Either way the next take starts afresh.
bool BlPeakLimitTakeMinGain(BlPeakLimit* lim, float* gain);
