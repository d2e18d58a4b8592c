/*
 * Routes allocations through optional per-set hooks, falling back to malloc and free, with one
 * error hook per set asked again when the first attempt gives null. The general and sample sets
 * share the helpers AllocWith, Cleared and FreeWith, and differ only in which hooks they pass.
 */
#include "util/LibAlloc.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Hooks are set, if at all, before the first allocation and never while
// blocks are outstanding, so plain globals serve.
LibAllocHook libAllocFn = nullptr;
LibAllocHook libAllocErrorFn = nullptr;
LibFreeHook libFreeFn = nullptr;
LibAllocHook libSampAllocFn = nullptr;
LibAllocHook libSampAllocErrorFn = nullptr;
LibFreeHook libSampFreeFn = nullptr;

void* AllocWith(LibAllocHook fn, LibAllocHook errorFn, size_t n)
{
    // A set hook replaces malloc entirely; the error hook is asked only after a null, and its
    // result is returned as is.
    void* p = fn ? fn(n) : std::malloc(n);
    if (p == nullptr && errorFn != nullptr)
        return errorFn(n);
    return p;
}

// Only a non-null block is zero-filled, so a failed allocation comes back as null.
void* Cleared(void* p, size_t n)
{
    if (p != nullptr)
        std::memset(p, 0, n);
    return p;
}

void FreeWith(LibFreeHook fn, void* p)
{
    // Null is dropped here, so a free hook is never called with null.
    if (p == nullptr)
        return;
    if (fn)
        fn(p);
    else
        std::free(p);
}
} // namespace

void SetLibAllocFn(LibAllocHook fn)
{
    libAllocFn = fn;
}
void SetLibFreeFn(LibFreeHook fn)
{
    libFreeFn = fn;
}
void SetLibAllocErrorFn(LibAllocHook fn)
{
    libAllocErrorFn = fn;
}
void SetLibSampAllocFn(LibAllocHook fn)
{
    libSampAllocFn = fn;
}
void SetLibSampFreeFn(LibFreeHook fn)
{
    libSampFreeFn = fn;
}
void SetLibSampAllocErrorFn(LibAllocHook fn)
{
    libSampAllocErrorFn = fn;
}

void* LibAlloc(size_t n)
{
    return AllocWith(libAllocFn, libAllocErrorFn, n);
}
void* LibAllocClear(size_t n)
{
    return Cleared(LibAlloc(n), n);
}
void LibFree(void* p)
{
    FreeWith(libFreeFn, p);
}

void* LibSampAlloc(size_t n)
{
    return AllocWith(libSampAllocFn, libSampAllocErrorFn, n);
}
void* LibSampAllocClear(size_t n)
{
    return Cleared(LibSampAlloc(n), n);
}
void LibSampFree(void* p)
{
    FreeWith(libSampFreeFn, p);
}

void LibClear(void* p, size_t n)
{
    // Null or zero length does nothing.
    if (p != nullptr && n > 0)
        std::memset(p, 0, n);
}
