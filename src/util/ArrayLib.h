#pragma once

#include <cstddef>
#include <cstdint>

// Buffer operations, one family per element type: b_ 8-bit, s_ 16-bit and
// l_ 32-bit integers, f_ float, d_ double, c_ complex. Lengths are element
// counts. Nothing is checked beyond a zero length: callers own their buffers.
// The float and double arithmetic lives in ArrayMath.h, included at the end.

struct Cplx32
{
    float re;
    float im;
};

// Zero-fills n elements.
void b_clear(int8_t* buf, uint64_t n);
void s_clear(int16_t* buf, uint64_t n);
void l_clear(int32_t* buf, uint64_t n);
void f_clear(float* buf, uint64_t n);
void d_clear(double* buf, uint64_t n);
void c_clear(Cplx32* buf, uint64_t n);

// Copies n elements; the ranges may overlap.
void b_copy(int8_t* dst, const int8_t* src, uint64_t n);
void s_copy(int16_t* dst, const int16_t* src, uint64_t n);
void l_copy(int32_t* dst, const int32_t* src, uint64_t n);
void f_copy(float* dst, const float* src, uint64_t n);
void c_copy(Cplx32* dst, const Cplx32* src, uint64_t n);

// Zero-filled blocks of n elements from the library allocator, or null;
// each goes back through array_free.
int8_t* b_alloc(uint64_t n);
int16_t* s_alloc(uint64_t n);
int32_t* l_alloc(uint64_t n);
float* f_alloc(uint64_t n);
double* d_alloc(uint64_t n);
Cplx32* c_alloc(uint64_t n);
void array_free(void* p);

// Nearest integer, halves away from zero. Values beyond the type saturate and
// NaN gives 0, so that no input reaches an undefined conversion.
int16_t s_round(double v);
int32_t l_round(double v);
// The same, limited to +-127, +-32767 and +-2147483647.
int8_t b_round_limit(double v);
int16_t s_round_limit(double v);
int32_t l_round_limit(double v);
int8_t b_round_limitf(float v);
int16_t s_round_limitf(float v);
int32_t l_round_limitf(float v);

// Smallest power of two >= n (1 for n <= 1). An int holds no power of two
// above 2^30, so larger n give 2^30: callers sizing buffers limit n first.
int l_find_pow2(int n);

// One channel out of an interleaved buffer: dst[i] = src[offset + i * stride].
void s_splitn1(const int16_t* src, uint64_t n, int16_t* dst, int offset, int stride);
void l_splitn1(const int32_t* src, uint64_t n, int32_t* dst, int offset, int stride);
void f_splitn1(const float* src, uint64_t n, float* dst, int offset, int stride);
// One channel into an interleaved buffer: dst[offset + i * stride] = src[i].
void s_mergen1(int16_t* dst, uint64_t n, const int16_t* src, int offset, int stride);
void l_mergen1(int32_t* dst, uint64_t n, const int32_t* src, int offset, int stride);
void f_mergen1(float* dst, uint64_t n, const float* src, int offset, int stride);
// De-interleaves nch channels of n frames: dst[c][i] = src[c + i * nch].
void s_splitn(const int16_t* src, uint64_t n, int16_t** dst, int nch);
void l_splitn(const int32_t* src, uint64_t n, int32_t** dst, int nch);
void f_splitn(const float* src, uint64_t n, float** dst, int nch);
// Interleaves nch channels of n frames: dst[c + i * nch] = src[c][i].
void s_mergen(int16_t* dst, uint64_t n, int16_t** src, int nch);
void l_mergen(int32_t* dst, uint64_t n, int32_t** src, int nch);
void f_mergen(float* dst, uint64_t n, float** src, int nch);

#include "util/ArrayMath.h"
