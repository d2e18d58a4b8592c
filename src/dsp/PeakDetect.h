#pragma once

#include <atomic>
#include <cstdint>

// Per-channel peak holder for the meters. The render thread measures blocks;
// the editor's timer takes the readings, which resets them. Every field the
// two share is atomic: the reader takes a value with one exchange, so a peak
// the render thread adds at the same moment lands either in this reading or in
// the next, never in neither.

constexpr int kPeakDetectMaxChans = 8;

struct PeakDetect
{
    std::atomic<float> peak[kPeakDetectMaxChans]; // largest magnitude since the last read
    std::atomic<uint64_t> sampleCount;            // samples since the last validity read
    int numChans;                                 // 0..kPeakDetectMaxChans
};

// A new detector for n channels (clamped to 0..kPeakDetectMaxChans).
PeakDetect* PeakDetectNew(int n);
// Sets a detector up in place: peaks and count zero, n clamped.
void PeakDetectInit(PeakDetect* p, int n);
// Nothing to release.
void PeakDetectRelease(PeakDetect* p);
// Frees a detector made by PeakDetectNew; null is ignored.
void PeakDetectDelete(PeakDetect* p);
// Zeroes every peak; the sample count stays.
void PeakDetectReset(PeakDetect* p);

// Render thread: measures n samples per channel and flushes samples below
// 1e-10 in magnitude to zero in the caller's buffers.
void PeakDetectProc(PeakDetect* p, float** buffers, uint64_t n) noexcept;

// Reader: the largest peak of all channels (0 with none), resetting them all.
float PeakDetectGetMonoVal(PeakDetect* p);
// Reader: channel ch's peak, resetting it; 0 for a channel out of range.
float PeakDetectGetChlVal(PeakDetect* p, int ch);
// Reader: 1 when samples were measured since the previous call, else 0.
int PeakDetectGetValidVU(PeakDetect* p);
