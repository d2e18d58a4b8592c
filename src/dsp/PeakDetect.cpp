#include "dsp/PeakDetect.h"

#include "util/KoWideClones.h"
#include "util/LibAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

static_assert(std::atomic<float>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free,
              "the render thread must never wait on a meter reading");

namespace
{
// Raises a shared peak to at least v. The reader only ever swaps in 0, so the
// loop retries at most once per reading that lands in between.
void RaisePeak(std::atomic<float>& peak, float v)
{
    float cur = peak.load(std::memory_order_relaxed);
    while (v > cur && !peak.compare_exchange_weak(cur, v, std::memory_order_relaxed))
    {
    }
}

using F8 = float __attribute__((vector_size(32)));
using I8 = int32_t __attribute__((vector_size(32)));

// Where the processor has AVX2 the loop below runs eight samples a time in
// one register (chosen when the library loads); the operations are exact, so
// the result is the same either way.
// Eight samples into a running maximum (a NaN never wins) and the bits of
// the samples to flush.
inline __attribute__((always_inline)) void MeasureEight(const float* x, F8& top, I8& flush)
{
    constexpr float kTiny = 1e-10f;
    const F8 tiny = {kTiny, kTiny, kTiny, kTiny, kTiny, kTiny, kTiny, kTiny};
    I8 v;
    std::memcpy(&v, x, sizeof v);
    const F8 a = (F8)(v & 0x7fffffff);
    top = a > top ? a : top;
    flush |= (a < tiny) & v;
}

// Largest magnitude of one channel's block, flushing the tiny samples that
// would turn into denormals further down the chain. No float lies in
// [1e-10, 1e-10f), so comparing in float matches comparing the widened sample
// with 1e-10 in double. Eight samples at a time, without branches, in four
// running maxima in turn so that no chain of comparisons holds the pass up;
// the pass only reads. A block with a sample to flush (a tiny one, or -0,
// which the flush turns to +0) takes a second pass that writes. Tiny samples
// count as 0: they can only be the largest when every sample is tiny.
KO_WIDE_CLONES float MeasureAndClean(float* x, uint64_t n)
{
    constexpr float kTiny = 1e-10f;
    F8 tops[4] = {};
    I8 flush[4] = {}; // the bits of the samples to flush
    uint64_t i = 0;
    // Four vectors at a time, then what is left one at a time.
    for (; i + 32 <= n; i += 32)
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            MeasureEight(x + i + 8 * k, tops[k], flush[k]);
    for (; i + 8 <= n; i += 8)
        MeasureEight(x + i, tops[0], flush[0]);
    // Both gathered across the lanes by halves: a few instructions, which
    // count in short blocks.
    F8 t = tops[0];
    for (int k = 1; k < 4; ++k)
        t = tops[k] > t ? tops[k] : t;
    I8 f = (flush[0] | flush[1]) | (flush[2] | flush[3]);
    F8 u = __builtin_shufflevector(t, t, 4, 5, 6, 7, 0, 1, 2, 3);
    f |= __builtin_shufflevector(f, f, 4, 5, 6, 7, 0, 1, 2, 3);
    t = u > t ? u : t;
    u = __builtin_shufflevector(t, t, 2, 3, 0, 1, 6, 7, 4, 5);
    f |= __builtin_shufflevector(f, f, 2, 3, 0, 1, 6, 7, 4, 5);
    t = u > t ? u : t;
    u = __builtin_shufflevector(t, t, 1, 0, 3, 2, 5, 4, 7, 6);
    f |= __builtin_shufflevector(f, f, 1, 0, 3, 2, 5, 4, 7, 6);
    t = u > t ? u : t;
    float top = t[0] < kTiny ? 0.0f : t[0];
    if (f[0] != 0)
        for (uint64_t j = 0; j < i; ++j)
            x[j] = std::fabs(x[j]) < kTiny ? 0.0f : x[j];
    for (; i < n; ++i)
    {
        float a = std::fabs(x[i]);
        if (a < kTiny)
        {
            x[i] = 0.0f;
            a = 0.0f;
        }
        top = a > top ? a : top;
    }
    return top;
}
} // namespace

PeakDetect* PeakDetectNew(int n)
{
    void* mem = LibAlloc(sizeof(PeakDetect));
    if (mem == nullptr)
        return nullptr;
    auto* p = new (mem) PeakDetect;
    PeakDetectInit(p, n);
    return p;
}

void PeakDetectInit(PeakDetect* p, int n)
{
    for (auto& peak : p->peak)
        peak.store(0.0f, std::memory_order_relaxed);
    p->sampleCount.store(0, std::memory_order_relaxed);
    p->numChans = n < 0 ? 0 : (n > kPeakDetectMaxChans ? kPeakDetectMaxChans : n);
}

void PeakDetectRelease(PeakDetect*) {}

void PeakDetectDelete(PeakDetect* p)
{
    // The atomics are trivially destructible; the block goes straight back.
    LibFree(p);
}

void PeakDetectReset(PeakDetect* p)
{
    for (auto& peak : p->peak)
        peak.store(0.0f, std::memory_order_relaxed);
}

void PeakDetectProc(PeakDetect* p, float** buffers, uint64_t n) noexcept
{
    for (int c = 0; c < p->numChans; ++c)
        RaisePeak(p->peak[c], MeasureAndClean(buffers[c], n));
    // Release: a reader that sees this count also sees the peaks above.
    p->sampleCount.fetch_add(n, std::memory_order_release);
}

float PeakDetectGetMonoVal(PeakDetect* p)
{
    float top = 0.0f;
    for (int c = 0; c < p->numChans; ++c)
    {
        const float v = p->peak[c].exchange(0.0f, std::memory_order_relaxed);
        if (v > top)
            top = v;
    }
    return top;
}

float PeakDetectGetChlVal(PeakDetect* p, int ch)
{
    if (ch < 0 || ch >= p->numChans)
        return 0.0f;
    return p->peak[ch].exchange(0.0f, std::memory_order_relaxed);
}

int PeakDetectGetValidVU(PeakDetect* p)
{
    return p->sampleCount.exchange(0, std::memory_order_acquire) != 0 ? 1 : 0;
}
