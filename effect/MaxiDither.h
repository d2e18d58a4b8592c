#pragma once

#include "DitherShapes.h"
#include "FirFilter.h"

#include <cstdint>

// Word-length reduction with triangular dither and error-feedback noise
// shaping: each sample is offset by the filtered rounding errors of the
// previous ones, dithered, rounded to the word's step and clamped to its range.

constexpr int kMaxiDitherMaxChans = 8;

// The block paths' state (MaxiDither.cpp).
struct MaxiDitherFeed;
constexpr int32_t kMaxiDitherMinBits = 4;
constexpr int32_t kMaxiDitherMaxBits = 24;

struct MaxiDither
{
    int32_t numChans;
    int32_t wordLength; // bits, 4..24
    FirFilter* fir[kMaxiDitherMaxChans];
    float sampleRate;
    int32_t rateIndex;        // the current shape's tabulated rate
    const DitherShape* shape; // none until the first shape is set
    int32_t ditherOn;
    int32_t mute; // quantise without noise and without error feedback
    uint32_t lcgMul;
    uint32_t lcgAdd;
    uint32_t lcgState;
    double levels; // 2^wordLength
    double errFeedback[kMaxiDitherMaxChans];
    MaxiDitherFeed* feed; // owned; null leaves every block to the sample-by-sample form
};

//==============================================================================
// Life cycle

// A record for numChans channels (limited to 0..8) at 16 bits, with no shape
// and dither off; null when out of memory.
MaxiDither* MaxiDitherNew(int numChans, float sampleRate);
// Frees the filters and the record; null is ignored.
void MaxiDitherDelete(MaxiDither* d);
// Restarts the noise sequence and clears every error history and feedback, so
// that the same input after any reset gives the same output.
void MaxiDitherReset(MaxiDither* d);

//==============================================================================
// Settings (the effect's parameter callbacks, on the audio thread)

// Word-length reduction on for a non-zero value.
void MaxiDitherSetEnable(MaxiDither* d, float value);
// Word length in bits, truncated and limited to 4..24.
void MaxiDitherSetNumBits(MaxiDither* d, float value);
// Noise shape by index, truncated and limited to 0..11; loads every channel's
// filter for the tabulated rate nearest the sample rate and keeps the feedback.
void MaxiDitherSetShape(MaxiDither* d, float value);
// "Mute Dither" for a non-zero value.
void MaxiDitherSetMute(MaxiDither* d, float value);

//==============================================================================
// Processing

// Reduces n samples of every channel in place; nothing while dither is off.
// No allocation, no lock.
void MaxiDitherProcess(MaxiDither* d, float** buf, unsigned long n) noexcept;

// The AVX2 and FMA paths where the processor has them (the default), or the
// plain ones, which give the same bits; for tests and benchmarks.
void MaxiDitherUseWidePaths(MaxiDither* d, bool wide);
