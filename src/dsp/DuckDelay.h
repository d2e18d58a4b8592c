#pragma once

#include <cstdint>

// A one-channel delay line that changes its delay without a click: it fades
// its output out, switches the delay, and fades back in. MxDuckDelay keeps
// one line per channel so that a dry path can follow the limiter's latency.

// Keeps the ring buffer's power-of-two length within an int.
constexpr int kDuckDelayMaxDelay = (1 << 30) - 1;

struct DuckDelay
{
    uint64_t delay;    // present delay in samples
    uint64_t newDelay; // delay taken at the midpoint of a running change
    uint64_t maxDelay; // largest delay the buffer holds
    float* buf;        // ring buffer of bufLen samples, owned
    int bufLen;        // power of two strictly above maxDelay
    int mask;          // bufLen - 1
    uint64_t writeIdx;
    uint64_t readIdx;       // (writeIdx - delay) AND mask outside a change
    float duckGain;         // fade gain of a running change
    float duckStep;         // fade gain change per sample
    int fromZero;           // the running change started at delay 0
    uint64_t duckRemaining; // samples of the running change still to go; 0 = idle
    uint64_t interpLen;     // length of each half of a change, for changes to come
    uint64_t changeLen;     // the half length the running change started with
    int updatePending;
    int useDuck;
    uint64_t requestedDelay; // the waiting request, already limited
};

struct MxDuckDelay
{
    int numChans;
    DuckDelay** chans; // one line per channel, owned
};

// A new line for delays up to maxDelay (at least 1), starting at delay.
DuckDelay* DuckDelayNew(int maxDelay, uint64_t delay);
// Sets a line up in place with a zeroed buffer and changes of 256 samples a
// half. Without memory for the buffer the line can only pass samples through.
void DuckDelayInit(DuckDelay* d, int maxDelay, uint64_t delay);
// Frees the buffer; null is ignored.
void DuckDelayRelease(DuckDelay* d);
// Frees buffer and line; null is ignored.
void DuckDelayDelete(DuckDelay* d);
// Silences the buffer; delay, indices, requests and a running change stay.
void DuckDelayReset(DuckDelay* d);

// d limited to the line's maximum.
uint64_t DuckDelayLimitDelay(DuckDelay* d, uint64_t delay);
// Requests a delay, applied at the next Proc: at once, faded, or as duck says.
void DuckDelaySetDelay(DuckDelay* d, uint64_t delay);
void DuckDelayUpdateDelay(DuckDelay* d, uint64_t delay);
void DuckDelaySetDelayEx(DuckDelay* d, uint64_t delay, int duck);
// Half length of changes started from now on; a running change keeps its own.
void DuckDelaySetInterp(DuckDelay* d, uint64_t n);
// Applies or starts a waiting request unless a change is running.
void DuckDelayDoParamUpdates(DuckDelay* d) noexcept;

// Delays one channel; in and out may be the same buffer.
void DuckDelayProc(DuckDelay* d, float* in, float* out, uint64_t n) noexcept;
// The fade-out taps of a change over n samples; the caller counts them down.
void DuckDelayProcFadeOutTap(DuckDelay* d, float* in, float* out, uint64_t n) noexcept;
// 1 while a change runs or the delay is not 0.
// Takes n samples in as DuckDelayProc would, for a caller that does not want
// the delayed output: the line ends exactly as after DuckDelayProc.
void DuckDelayFeed(DuckDelay* d, float* in, uint64_t n) noexcept;
int DuckDelayIsDelayed(DuckDelay* d);
// Copies n of the samples the line will play next, from `start` samples ahead
// (start + n at most its delay), into dst, so that a path taking over from the
// line can be primed with them. 0, copying nothing, unless the line is
// steady: no change running or waiting.
int DuckDelayPeekQueued(const DuckDelay* d, uint64_t start, float* dst, uint64_t n);

// numChans lines (a negative count gives none), each as DuckDelayNew; a
// negative delay counts as 0.
MxDuckDelay* MxDuckDelayNew(int numChans, int maxDelay, int delay);
void MxDuckDelayInit(MxDuckDelay* m, int numChans, int maxDelay, int delay);
// Deletes every line; null is ignored.
void MxDuckDelayRelease(MxDuckDelay* m);
void MxDuckDelayDelete(MxDuckDelay* m);
void MxDuckDelayReset(MxDuckDelay* m);
// Requests delay on every line, faded when duck != 0.
void MxDuckDelaySetDelay(MxDuckDelay* m, int delay, int duck);
void MxDuckDelaySetInterp(MxDuckDelay* m, uint64_t n);
// DuckDelayProc on every line with its channel's buffers.
void MxDuckDelayProc(MxDuckDelay* m, float** in, float** out, uint64_t n) noexcept;
// DuckDelayFeed on every line.
void MxDuckDelayFeed(MxDuckDelay* m, float** in, uint64_t n) noexcept;
// Whether the lines are delayed (they all change together); 0 with no line.
int MxDuckDelayIsDelayed(MxDuckDelay* m);
