/*
 * Creates, frees and loads the per-channel error filters: FirFilterNew zero-allocates the record
 * and two arrays of 65 floats, FirFilterSetCoeff limits the order, clears the history and copies
 * the coefficients, zeroing the rest.
 */
#include "FirFilter.h"

#include "log/KoLog.h"
#include "util/LibAlloc.h"

namespace
{
constexpr size_t kArrayBytes = sizeof(float) * (kFirMaxOrder + 1);
}

FirFilter* FirFilterNew()
{
    auto* fir = static_cast<FirFilter*>(LibAllocClear(sizeof(FirFilter)));
    if (fir == nullptr)
        return nullptr;
    fir->history = static_cast<float*>(LibAllocClear(kArrayBytes));
    fir->coef = static_cast<float*>(LibAllocClear(kArrayBytes));
    fir->maxOrder = kFirMaxOrder;
    fir->activeOrder = kFirMaxOrder;
    fir->writeIndex = 0;
    // Checked after every field is set, so a partial allocation is torn down through
    // FirFilterDelete.
    if (fir->history == nullptr || fir->coef == nullptr)
    {
        FirFilterDelete(fir);
        return nullptr;
    }
    return fir;
}

void FirFilterDelete(FirFilter* fir)
{
    if (fir == nullptr)
        return;
    LibFree(fir->history);
    LibFree(fir->coef);
    LibFree(fir);
}

void FirFilterClearHistory(FirFilter* fir)
{
    if (fir == nullptr)
        return;
    if (fir->history != nullptr)
        LibClear(fir->history, sizeof(float) * static_cast<size_t>(fir->activeOrder + 1));
    fir->writeIndex = 0;
}

void FirFilterSetCoeff(FirFilter* fir, const float* b, int order)
{
    const int32_t maxOrder = fir != nullptr ? fir->maxOrder : kFirMaxOrder;
    // Order 70 becomes 64; order -1 becomes 0.
    const int32_t m = order < 0 ? 0 : order > maxOrder ? maxOrder : order;
    if (fir != nullptr)
    {
        // The order changes and the history clears even when the load below is refused.
        fir->activeOrder = m;
        FirFilterClearHistory(fir);
    }
    if (fir == nullptr || fir->coef == nullptr || b == nullptr)
    {
        if (gKoLogLevel >= 2)
            KoLog2("FirFilter", "FirFilterSetCoeff: f %p b %p order %d", static_cast<void*>(fir),
                   static_cast<const void*>(b), m);
        return;
    }
    // Reads b only up to m; for m = 3, b[0..3] are copied and slots 4..64 zeroed.
    for (int32_t k = 0; k <= maxOrder; ++k)
        fir->coef[k] = k <= m ? b[k] : 0.0f;
}
