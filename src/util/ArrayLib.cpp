/*
 * Implements each typed family of buffer functions as a thin wrapper over one template in the
 * anonymous namespace. The templates are clear, copy, allocate, saturating rounding, and channel
 * split or merge. Allocation goes through the library's zeroing allocator, and array_free hands
 * blocks back to LibFree. Channel splitting reads strided samples into a flat buffer, and merging
 * writes them back. The multi-channel forms call the one-channel templates once per channel with
 * offset c and stride nch.
 */
#include "util/ArrayLib.h"

#include "util/LibAlloc.h"

#include <cmath>
#include <cstring>

namespace
{
template <typename T>
void Clear(T* buf, uint64_t n)
{
    // A zero length never touches buf, so a null buffer with n equal to 0 is accepted.
    if (n != 0)
        std::memset(buf, 0, n * sizeof(T));
}

// memmove picks the safe direction for overlapping ranges by itself.
template <typename T>
void Copy(T* dst, const T* src, uint64_t n)
{
    if (n != 0)
        std::memmove(dst, src, n * sizeof(T));
}

template <typename T>
T* Alloc(uint64_t n)
{
    // The byte count is n times the element size. A Cplx32 takes two floats per element.
    return static_cast<T*>(LibAllocClear(n * sizeof(T)));
}

// Rounds half away from zero, then saturates at lo..hi; NaN gives 0.
template <typename T>
T RoundClamped(double v, double lo, double hi)
{
    // NaN is tested first because every comparison with NaN is false. It would pass both clamps
    // and reach an undefined conversion.
    if (std::isnan(v))
        return 0;
    // Adding ±0.5 and truncating rounds halves outward: 2.5 becomes 3, 2.4 becomes 2, and −2.5
    // becomes −3.
    const double r = std::trunc(v > 0 ? v + 0.5 : v - 0.5);
    // The clamp happens in double, before the cast. For example, s_round(40000.0) gives 32767
    // rather than wrapping.
    return static_cast<T>(r < lo ? lo : (r > hi ? hi : r));
}

template <typename T>
void SplitOne(const T* src, uint64_t n, T* dst, int offset, int stride)
{
    for (uint64_t i = 0; i < n; ++i)
        dst[i] = src[offset + static_cast<int64_t>(i) * stride];
}

template <typename T>
void MergeOne(T* dst, uint64_t n, const T* src, int offset, int stride)
{
    for (uint64_t i = 0; i < n; ++i)
        dst[offset + static_cast<int64_t>(i) * stride] = src[i];
}

template <typename T>
void Split(const T* src, uint64_t n, T** dst, int nch)
{
    // Channel c starts at offset c and steps by nch. With three channels, channel 2 reads src[2],
    // src[5], src[8] and so on.
    for (int c = 0; c < nch; ++c)
        SplitOne(src, n, dst[c], c, nch);
}

template <typename T>
void Merge(T* dst, uint64_t n, T** src, int nch)
{
    // Each channel's pass fills only its own slots, so together the passes fill every slot of the
    // n frames.
    for (int c = 0; c < nch; ++c)
        MergeOne(dst, n, src[c], c, nch);
}
} // namespace

void b_clear(int8_t* buf, uint64_t n)
{
    Clear(buf, n);
}
void s_clear(int16_t* buf, uint64_t n)
{
    Clear(buf, n);
}
void l_clear(int32_t* buf, uint64_t n)
{
    Clear(buf, n);
}
void f_clear(float* buf, uint64_t n)
{
    Clear(buf, n);
}
void d_clear(double* buf, uint64_t n)
{
    Clear(buf, n);
}
void c_clear(Cplx32* buf, uint64_t n)
{
    Clear(buf, n);
}

void b_copy(int8_t* dst, const int8_t* src, uint64_t n)
{
    Copy(dst, src, n);
}
void s_copy(int16_t* dst, const int16_t* src, uint64_t n)
{
    Copy(dst, src, n);
}
void l_copy(int32_t* dst, const int32_t* src, uint64_t n)
{
    Copy(dst, src, n);
}
void f_copy(float* dst, const float* src, uint64_t n)
{
    Copy(dst, src, n);
}
void c_copy(Cplx32* dst, const Cplx32* src, uint64_t n)
{
    Copy(dst, src, n);
}

int8_t* b_alloc(uint64_t n)
{
    return Alloc<int8_t>(n);
}
int16_t* s_alloc(uint64_t n)
{
    return Alloc<int16_t>(n);
}
int32_t* l_alloc(uint64_t n)
{
    return Alloc<int32_t>(n);
}
float* f_alloc(uint64_t n)
{
    return Alloc<float>(n);
}
double* d_alloc(uint64_t n)
{
    return Alloc<double>(n);
}
Cplx32* c_alloc(uint64_t n)
{
    return Alloc<Cplx32>(n);
}
void array_free(void* p)
{
    // Releases blocks from the _alloc functions through the same allocator that made them.
    LibFree(p);
}

int16_t s_round(double v)
{
    return RoundClamped<int16_t>(v, -32768.0, 32767.0);
}
int32_t l_round(double v)
{
    // Both limits are exactly representable in double, so the clamp compares against the true type
    // bounds.
    return RoundClamped<int32_t>(v, -2147483648.0, 2147483647.0);
}

// The limited forms are symmetric, so a limited value never takes the one
// extra negative code of the type.
int8_t b_round_limit(double v)
{
    // For example, b_round_limit(−200.0) gives −127, not −128.
    return RoundClamped<int8_t>(v, -127.0, 127.0);
}
int16_t s_round_limit(double v)
{
    return RoundClamped<int16_t>(v, -32767.0, 32767.0);
}
int32_t l_round_limit(double v)
{
    return RoundClamped<int32_t>(v, -2147483647.0, 2147483647.0);
}
// Widened to double first: a float cannot hold 2147483647, and in double the
// clamp gives the same result as comparing the float against 2^31.
int8_t b_round_limitf(float v)
{
    return b_round_limit(v);
}
int16_t s_round_limitf(float v)
{
    return s_round_limit(v);
}
int32_t l_round_limitf(float v)
{
    return l_round_limit(v);
}

int l_find_pow2(int n)
{
    constexpr int kLargest = 1 << 30;
    // Without this cap the doubling loop would shift past 2^30 and overflow int.
    if (n > kLargest)
        return kLargest;
    int p = 1;
    // Doubles from 1 until it reaches n: n = 5 steps through 1, 2, 4 and 8, giving 8. n = 8 gives
    // 8, and n ≤ 1 skips the loop and gives 1.
    while (p < n)
        p <<= 1;
    return p;
}

void s_splitn1(const int16_t* src, uint64_t n, int16_t* dst, int offset, int stride)
{
    SplitOne(src, n, dst, offset, stride);
}
void l_splitn1(const int32_t* src, uint64_t n, int32_t* dst, int offset, int stride)
{
    SplitOne(src, n, dst, offset, stride);
}
void f_splitn1(const float* src, uint64_t n, float* dst, int offset, int stride)
{
    SplitOne(src, n, dst, offset, stride);
}
void s_mergen1(int16_t* dst, uint64_t n, const int16_t* src, int offset, int stride)
{
    MergeOne(dst, n, src, offset, stride);
}
void l_mergen1(int32_t* dst, uint64_t n, const int32_t* src, int offset, int stride)
{
    MergeOne(dst, n, src, offset, stride);
}
void f_mergen1(float* dst, uint64_t n, const float* src, int offset, int stride)
{
    MergeOne(dst, n, src, offset, stride);
}
void s_splitn(const int16_t* src, uint64_t n, int16_t** dst, int nch)
{
    // Channel c of the interleaved source goes to dst[c]. dst must hold nch channel pointers, each
    // with room for n samples.
    Split(src, n, dst, nch);
}
void l_splitn(const int32_t* src, uint64_t n, int32_t** dst, int nch)
{
    Split(src, n, dst, nch);
}
void f_splitn(const float* src, uint64_t n, float** dst, int nch)
{
    Split(src, n, dst, nch);
}
void s_mergen(int16_t* dst, uint64_t n, int16_t** src, int nch)
{
    // The reverse of s_splitn: dst must hold n times nch samples.
    Merge(dst, n, src, nch);
}
void l_mergen(int32_t* dst, uint64_t n, int32_t** src, int nch)
{
    Merge(dst, n, src, nch);
}
void f_mergen(float* dst, uint64_t n, float** src, int nch)
{
    Merge(dst, n, src, nch);
}
