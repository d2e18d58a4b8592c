#pragma once

#include <complex>
#include <vector>

// In-place radix-2 transform of a power-of-two length. inverse = true computes
// the inverse transform including the 1/N scale.
void FftTransform(std::vector<std::complex<double>>& data, bool inverse);
