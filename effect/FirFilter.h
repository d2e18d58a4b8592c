#pragma once

#include <cstdint>

// The dither stage's per-channel error filter: the last M rounding errors in a
// circular history, weighted by the coefficients b[0..M].

constexpr int32_t kFirMaxOrder = 64;

struct FirFilter
{
    float* history; // kFirMaxOrder + 1 past errors, circular over [0, activeOrder)
    float* coef;    // b[0..kFirMaxOrder]; zero beyond activeOrder
    int32_t maxOrder;
    int32_t activeOrder; // M
    int32_t writeIndex;  // the oldest error, where the next one is written
};

// A filter of order 64 with zeroed history and coefficients; null when out of memory.
FirFilter* FirFilterNew();
// Frees the arrays and the filter; null is ignored.
void FirFilterDelete(FirFilter* fir);

// Loads b[0..order] (order limited to 0..maxOrder), clears the history and the
// coefficients beyond the order. A missing filter, array or b is logged and
// the coefficients stay as they were.
void FirFilterSetCoeff(FirFilter* fir, const float* b, int order);

// Zeroes history[0..activeOrder] and restarts the history at 0.
void FirFilterClearHistory(FirFilter* fir);
