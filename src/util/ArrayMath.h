#pragma once

#include <cstdint>

// Float and double buffer arithmetic of the array library. The destination
// comes first; the _mc forms take arrays of channel pointers and apply the
// single form to channels 0..nch-1. Nothing happens for n = 0 or nch < 1.

// dst[i] += src[i]; dst[i] -= src[i].
void f_add(float* dst, const float* src, uint64_t n);
void f_sub(float* dst, const float* src, uint64_t n);
void f_add_mc(float** dst, float** src, int nch, uint64_t n);
void f_sub_mc(float** dst, float** src, int nch, uint64_t n);
void d_add(double* dst, const double* src, uint64_t n);
void d_add_mc(double** dst, double** src, int nch, uint64_t n);

// dst[i] = (a[i] + b[i]) x 0.5.
void f_mix(float* dst, const float* a, const float* b, uint64_t n);
// dst[i] = (a[i] + b[i]) x 0.707106781: a mono sum that keeps the power of
// uncorrelated channels.
void f_mono_mix(float* dst, const float* a, const float* b, uint64_t n);

// buf[i] x= win[i].
void f_window(float* buf, const float* win, int n);
void f_window_mc(float** buf, const float* win, int nch, int n);
// dst[i] += src[i] x win[i].
void f_add_window(float* dst, const float* src, const float* win, int n);
// Sum in double; 0 for n < 1.
double f_sum(const float* buf, int n);

// dst[i] = src[i] x k; dst[i] = src[i] + k; buf[i] x= k.
void f_copy_mul_scalar(float* dst, const float* src, uint64_t n, float k);
void f_copy_add_scalar(float* dst, const float* src, uint64_t n, float k);
void f_mul_scalar(float* buf, uint64_t n, float k);
// Note the order: n before nch.
void f_mul_scalar_mc(float** buf, uint64_t n, int nch, float k);

void f_clear_mc(float** buf, int nch, uint64_t n);
// Per-channel f_copy; a channel copied onto itself is skipped.
void f_copy_mc(float** dst, float** src, int nch, uint64_t n);
// dst[i] = a[i] x b[i].
void f_copy_modulate(float* dst, const float* a, const float* b, uint64_t n);
// dst[c][i] = src[c][i] x mod[i].
void f_copy_modulate_mc(float** dst, float** src, const float* mod, int nch, uint64_t n);

// Mid/side in place: a = (a + b) x k, b = (a - b) x k from the old values.
void f_shuffle(float* a, float* b, uint64_t n, float k);

// 1 when no sample lies below -limit or above limit (NaN passes; 1 for n = 0).
int f_check_buf(const float* buf, uint64_t n, float limit);
int f_check_buf_mc(float** buf, int nch, uint64_t n, float limit);

// 32-bit integer samples to float: dst[i] = src[i] / 2147483647.
void f_l_copy(float* dst, const int32_t* src, uint64_t n);
// Conversion copies between float and double.
void d_f_copy(double* dst, const float* src, uint64_t n);
void f_d_copy(float* dst, const double* src, uint64_t n);
void d_f_copy_mc(double** dst, float** src, int nch, uint64_t n);
void f_d_copy_mc(float** dst, double** src, int nch, uint64_t n);
