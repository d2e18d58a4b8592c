/*
 * Delays one channel through a ring buffer indexed with & mask. It changes the delay either at
 * once or by a duck: the output fades out over interpLen samples at the old delay, the read index
 * jumps to the new delay, and the output fades back in over interpLen samples. Setters only record
 * a request, which DuckDelayProc or DuckDelayFeed applies at the start of its next call, once no
 * duck runs. Outside a duck, readIdx trails writeIdx by delay. MxDuckDelay keeps one line per
 * channel and sends each the same settings.
 */
#include "dsp/DuckDelay.h"

#include "log/KoLog.h"

#include "util/ArrayLib.h"
#include "util/LibAlloc.h"

#include <cstring>

namespace
{
uint64_t Min(uint64_t a, uint64_t b)
{
    return a < b ? a : b;
}

// With bufLen 8, writeIdx 2 and delay 3, the tap is (2 - 3) & 7 = 7; the unsigned wrap works
// because & mask keeps only the low bits.
uint64_t TapFor(const DuckDelay* d, uint64_t delay)
{
    return (d->writeIdx - delay) & static_cast<uint64_t>(d->mask);
}

// At delay 0 the line copies without writing its buffer, so what the buffer
// holds is history from before: silence it before a delay starts reading it.
void ClearIfLeavingZero(DuckDelay* d, uint64_t to)
{
    if (d->delay == 0 && to != 0)
        DuckDelayReset(d);
}

void Request(DuckDelay* d, uint64_t delay, int duck)
{
    // A later request made before the next Proc or Feed replaces this one.
    d->requestedDelay = DuckDelayLimitDelay(d, delay);
    d->useDuck = duck != 0;
    d->updatePending = 1;
}

// The fade-in half: coming from 0 the input is faded into the silenced buffer
// so the silence of the new delay is followed by a rising signal; otherwise
// the delayed tap is faded.
void FadeIn(DuckDelay* d, const float* in, float* out, uint64_t n)
{
    const uint64_t mask = static_cast<uint64_t>(d->mask);
    for (uint64_t i = 0; i < n; ++i)
    {
        const float x = in[i];
        if (d->fromZero)
        {
            // The faded input is stored, so the ramp leaves the line delay samples later; until
            // then the output reads the cleared buffer.
            d->buf[d->writeIdx] = x * d->duckGain;
            out[i] = d->buf[d->readIdx];
        }
        else
        {
            d->buf[d->writeIdx] = x;
            out[i] = d->buf[d->readIdx] * d->duckGain;
        }
        d->duckGain += d->duckStep;
        d->writeIdx = (d->writeIdx + 1) & mask;
        d->readIdx = (d->readIdx + 1) & mask;
    }
}

// The ring in at most two runs, where it wraps.
void RingWrite(DuckDelay* d, const float* in, uint64_t n)
{
    const uint64_t len = static_cast<uint64_t>(d->bufLen);
    // e.g. with len 8 and n 10, the first 2 samples are skipped and writeIdx moves on 2, so the
    // rest land where they would have.
    if (n > len)
    {
        // Only the last ring's worth survives.
        d->writeIdx = (d->writeIdx + (n - len)) & static_cast<uint64_t>(d->mask);
        in += n - len;
        n = len;
    }
    // Split at the ring's end: with len 8, writeIdx 6 and n 5, 2 samples go to slots 6..7 and 3 to
    // slots 0..2, and writeIdx becomes 3.
    const uint64_t first = Min(n, len - d->writeIdx);
    std::memcpy(d->buf + d->writeIdx, in, first * sizeof(float));
    std::memcpy(d->buf, in + first, (n - first) * sizeof(float));
    d->writeIdx = (d->writeIdx + n) & static_cast<uint64_t>(d->mask);
}

void RingRead(DuckDelay* d, float* out, uint64_t n)
{
    const uint64_t len = static_cast<uint64_t>(d->bufLen);
    const uint64_t first = Min(n, len - d->readIdx);
    std::memcpy(out, d->buf + d->readIdx, first * sizeof(float));
    std::memcpy(out + first, d->buf, (n - first) * sizeof(float));
    d->readIdx = (d->readIdx + n) & static_cast<uint64_t>(d->mask);
}

void Steady(DuckDelay* d, const float* in, float* out, uint64_t n)
{
    // Delay 0 passes samples through, in place when in == out, and leaves the buffer and indices
    // alone.
    if (d->delay == 0)
    {
        if (in != out)
            f_copy(out, in, n);
        return;
    }
    // Runs of at most the delay, so that what a run reads was written before
    // it (in == out works as it does sample by sample), and at most the ring
    // less the delay, so that a run's writes never reach what it still reads.
    const uint64_t most = Min(d->delay, static_cast<uint64_t>(d->bufLen) - d->delay);
    while (n != 0)
    {
        // e.g. with bufLen 8 and delay 3, most = min(3, 5) = 3, so a block of 7 goes as runs of 3,
        // 3 and 1.
        const uint64_t run = Min(n, most);
        RingWrite(d, in, run);
        RingRead(d, out, run);
        in += run;
        out += run;
        n -= run;
    }
}
} // namespace

DuckDelay* DuckDelayNew(int maxDelay, uint64_t delay)
{
    auto* d = static_cast<DuckDelay*>(LibAlloc(sizeof(DuckDelay)));
    if (d != nullptr)
        DuckDelayInit(d, maxDelay, delay);
    return d;
}

void DuckDelayInit(DuckDelay* d, int maxDelay, uint64_t delay)
{
    *d = DuckDelay{};
    d->interpLen = 256;
    if (maxDelay < 1)
        maxDelay = 1;
    if (maxDelay > kDuckDelayMaxDelay)
        maxDelay = kDuckDelayMaxDelay;
    // The ring is asked for more than maxDelay slots: at delay == maxDelay, Steady's run bound
    // bufLen - delay must stay above 0.
    const int bufLen = l_find_pow2(maxDelay + 1);
    d->buf = static_cast<float*>(LibAllocClear(static_cast<size_t>(bufLen) * sizeof(float)));
    if (d->buf == nullptr)
    {
        // The line stays at delay 0 and passes samples through.
        if (gKoLogLevel >= 1)
            KoLog1("DuckDelay", "no memory for a delay buffer of %d samples", bufLen);
        // bufLen and maxDelay stay 0, so every request is clamped to 0 and the buffer is never
        // touched.
        return;
    }
    d->bufLen = bufLen;
    d->mask = bufLen - 1;
    d->maxDelay = static_cast<uint64_t>(maxDelay);
    d->delay = DuckDelayLimitDelay(d, delay);
    // writeIdx is 0, so a start delay of 3 in a ring of 8 reads from slot 5; the first delay
    // samples come from the cleared buffer.
    d->readIdx = TapFor(d, d->delay);
}

void DuckDelayRelease(DuckDelay* d)
{
    if (d == nullptr)
        return;
    LibFree(d->buf);
    d->buf = nullptr;
}

void DuckDelayDelete(DuckDelay* d)
{
    DuckDelayRelease(d);
    LibFree(d);
}

void DuckDelayReset(DuckDelay* d)
{
    // Clears only the history; the indices and any duck in progress carry on.
    if (d->buf != nullptr)
        f_clear(d->buf, static_cast<uint64_t>(d->bufLen));
}

uint64_t DuckDelayLimitDelay(DuckDelay* d, uint64_t delay)
{
    return Min(delay, d->maxDelay);
}

void DuckDelaySetDelay(DuckDelay* d, uint64_t delay)
{
    Request(d, delay, 0);
}

void DuckDelayUpdateDelay(DuckDelay* d, uint64_t delay)
{
    Request(d, delay, 1);
}

void DuckDelaySetDelayEx(DuckDelay* d, uint64_t delay, int duck)
{
    Request(d, delay, duck);
}

void DuckDelaySetInterp(DuckDelay* d, uint64_t n)
{
    // Takes effect when the next duck starts; a running duck keeps its changeLen and duckStep, and
    // 0 makes ducked requests switch at once.
    d->interpLen = n;
}

void DuckDelayDoParamUpdates(DuckDelay* d) noexcept
{
    // A request made during a duck stays pending until the duck has ended.
    if (d->duckRemaining != 0 || !d->updatePending)
        return;
    d->updatePending = 0;
    if (d->requestedDelay == d->delay)
        return;
    if (d->useDuck && d->interpLen != 0)
    {
        d->fromZero = d->delay == 0;
        d->newDelay = d->requestedDelay;
        d->duckGain = 1.0f;
        d->duckStep = static_cast<float>(1.0 / static_cast<double>(d->interpLen));
        d->changeLen = d->interpLen;
        // Both halves are counted together: interpLen 256 gives 512 samples, 256 fading out at the
        // old delay and 256 fading in at the new one.
        d->duckRemaining = 2 * d->interpLen;
        return;
    }
    ClearIfLeavingZero(d, d->requestedDelay);
    d->delay = d->requestedDelay;
    d->readIdx = TapFor(d, d->delay);
}

void DuckDelayProcFadeOutTap(DuckDelay* d, float* in, float* out, uint64_t n) noexcept
{
    const uint64_t mask = static_cast<uint64_t>(d->mask);
    for (uint64_t i = 0; i < n; ++i)
    {
        // From delay 0 the read slot is the one just written: the input fades.
        d->buf[d->writeIdx] = in[i];
        // The old delay is still read while duckGain falls from 1 by duckStep per sample.
        out[i] = d->buf[d->readIdx] * d->duckGain;
        d->duckGain -= d->duckStep;
        d->writeIdx = (d->writeIdx + 1) & mask;
        d->readIdx = (d->readIdx + 1) & mask;
    }
}

void DuckDelayProc(DuckDelay* d, float* in, float* out, uint64_t n) noexcept
{
    DuckDelayDoParamUpdates(d);
    uint64_t done = 0;
    if (d->duckRemaining != 0)
    {
        const uint64_t half = d->changeLen;
        if (d->duckRemaining > half)
        {
            // With changeLen 4 (duckRemaining 8) and a block of 6, 4 samples fade out, the switch
            // happens and 2 fade in; the next block fades in the last 2 before Steady.
            done = Min(d->duckRemaining - half, n);
            DuckDelayProcFadeOutTap(d, in, out, done);
            d->duckRemaining -= done;
        }
        // The switch waits for a sample to fade in, so a block that ends with
        // the fade-out does not switch twice.
        if (d->duckRemaining == half && done < n)
        {
            // e.g. a block of exactly 4 ends the fade-out with done == n, and the next block then
            // switches at its first sample.
            ClearIfLeavingZero(d, d->newDelay);
            d->delay = d->newDelay;
            d->readIdx = TapFor(d, d->delay);
            d->duckGain = 0.0f;
        }
        if (d->duckRemaining <= half)
        {
            const uint64_t m = Min(n - done, d->duckRemaining);
            FadeIn(d, in + done, out + done, m);
            d->duckRemaining -= m;
            done += m;
        }
    }
    Steady(d, in + done, out + done, n - done);
}

void DuckDelayFeed(DuckDelay* d, float* in, uint64_t n) noexcept
{
    DuckDelayDoParamUpdates(d);
    if (d->duckRemaining == 0)
    {
        // Steady: the delayed output would only be thrown away.
        if (d->delay != 0)
        {
            RingWrite(d, in, n);
            // The read index moves with the write index, so their distance stays the delay.
            d->readIdx = (d->readIdx + n) & static_cast<uint64_t>(d->mask);
        }
        return;
    }
    // During a duck the output goes into runs of 64 samples that are thrown away, so the fade and
    // the switch keep their timing.
    float scratch[64];
    for (uint64_t done = 0; done < n;)
    {
        const uint64_t run = Min(n - done, sizeof scratch / sizeof scratch[0]);
        DuckDelayProc(d, in + done, scratch, run);
        done += run;
    }
}

int DuckDelayIsDelayed(DuckDelay* d)
{
    return d->duckRemaining != 0 || d->delay != 0;
}

int DuckDelayPeekQueued(const DuckDelay* d, uint64_t start, float* dst, uint64_t n)
{
    // Peeking works only in steady state and within the queued samples. start + n must not pass
    // delay, a test written as a subtraction; e.g. delay 100 allows start 90 with n 10 but not n
    // 11.
    if (d->buf == nullptr || d->duckRemaining != 0 || d->updatePending || start > d->delay ||
        n > d->delay - start)
        return 0;
    const uint64_t mask = static_cast<uint64_t>(d->mask);
    for (uint64_t i = 0; i < n; ++i)
        dst[i] = d->buf[(d->readIdx + start + i) & mask];
    return 1;
}

MxDuckDelay* MxDuckDelayNew(int numChans, int maxDelay, int delay)
{
    auto* m = static_cast<MxDuckDelay*>(LibAlloc(sizeof(MxDuckDelay)));
    if (m != nullptr)
        MxDuckDelayInit(m, numChans, maxDelay, delay);
    return m;
}

void MxDuckDelayInit(MxDuckDelay* m, int numChans, int maxDelay, int delay)
{
    *m = MxDuckDelay{};
    if (numChans < 1)
        return;
    m->chans = static_cast<DuckDelay**>(LibAllocClear(sizeof(DuckDelay*) * numChans));
    if (m->chans == nullptr)
    {
        if (gKoLogLevel >= 1)
            KoLog1("DuckDelay", "no memory for %d delay lines", numChans);
        return;
    }
    m->numChans = numChans;
    // A negative start delay becomes 0, and each line then clamps it to its own maxDelay.
    const uint64_t start = delay < 0 ? 0 : static_cast<uint64_t>(delay);
    for (int c = 0; c < numChans; ++c)
    {
        m->chans[c] = DuckDelayNew(maxDelay, start);
        if (m->chans[c] == nullptr)
        {
            // A half-made set would leave channels unprocessed, so none is kept.
            if (gKoLogLevel >= 1)
                KoLog1("DuckDelay", "no memory for delay line %d of %d", c, numChans);
            // Release deletes the lines made so far along with the array and sets numChans to 0,
            // so later Proc and Feed calls loop over nothing.
            MxDuckDelayRelease(m);
            return;
        }
    }
}

void MxDuckDelayRelease(MxDuckDelay* m)
{
    if (m == nullptr)
        return;
    for (int c = 0; c < m->numChans; ++c)
        DuckDelayDelete(m->chans[c]);
    LibFree(m->chans);
    m->chans = nullptr;
    m->numChans = 0;
}

void MxDuckDelayDelete(MxDuckDelay* m)
{
    MxDuckDelayRelease(m);
    LibFree(m);
}

void MxDuckDelayReset(MxDuckDelay* m)
{
    for (int c = 0; c < m->numChans; ++c)
        DuckDelayReset(m->chans[c]);
}

void MxDuckDelaySetDelay(MxDuckDelay* m, int delay, int duck)
{
    const uint64_t d = delay < 0 ? 0 : static_cast<uint64_t>(delay);
    for (int c = 0; c < m->numChans; ++c)
        DuckDelaySetDelayEx(m->chans[c], d, duck);
}

void MxDuckDelaySetInterp(MxDuckDelay* m, uint64_t n)
{
    for (int c = 0; c < m->numChans; ++c)
        DuckDelaySetInterp(m->chans[c], n);
}

void MxDuckDelayProc(MxDuckDelay* m, float** in, float** out, uint64_t n) noexcept
{
    for (int c = 0; c < m->numChans; ++c)
        DuckDelayProc(m->chans[c], in[c], out[c], n);
}

void MxDuckDelayFeed(MxDuckDelay* m, float** in, uint64_t n) noexcept
{
    for (int c = 0; c < m->numChans; ++c)
        DuckDelayFeed(m->chans[c], in[c], n);
}

int MxDuckDelayIsDelayed(MxDuckDelay* m)
{
    // Channel 0 answers for the whole set, because the Mx functions give every channel the same
    // settings.
    return m->numChans > 0 ? DuckDelayIsDelayed(m->chans[0]) : 0;
}
