/*
 * Increment, decrement and compare-and-swap use GCC atomic builtins with sequentially consistent
 * ordering, each a full barrier.
 */
#include "util/KoAtomic.h"

int32_t KoAtomicIncr(int32_t* p)
{
    return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}

int32_t KoAtomicDecr(int32_t* p)
{
    return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST);
}

bool KoAtomicCompareSwap(int32_t* p, int32_t oldValue, int32_t newValue)
{
    // On failure the builtin writes the current value only into the local copy of oldValue, so the
    // caller gets just false.
    return __atomic_compare_exchange_n(p, &oldValue, newValue, false, __ATOMIC_SEQ_CST,
                                       __ATOMIC_SEQ_CST);
}
