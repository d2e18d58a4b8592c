#pragma once

// Utilities beneath everything else: allocation with replaceable hooks, lists,
// array records and buffer maths, atomics, clocks and a safe string copy.

#include <cstddef>

// The library's allocation functions. Every record of the library and every
// preset record is allocated here, so that a host with its own allocator can
// take over by setting the hooks before the first allocation. A null hook
// means the system allocator. A block goes back to the set that gave it.

using LibAllocHook = void* (*)(size_t);
using LibFreeHook = void (*)(void*);

void SetLibAllocFn(LibAllocHook fn);
void SetLibFreeFn(LibFreeHook fn);
// Asked for a block when the first attempt gave null; its answer is final.
void SetLibAllocErrorFn(LibAllocHook fn);

// The parallel set for sample buffers, with hooks of its own.
void SetLibSampAllocFn(LibAllocHook fn);
void SetLibSampFreeFn(LibFreeHook fn);
void SetLibSampAllocErrorFn(LibAllocHook fn);

// A block of n bytes, or null when the allocator and the error hook give none.
void* LibAlloc(size_t n);
// LibAlloc, zero-filled when not null.
void* LibAllocClear(size_t n);
// Returns a block to its allocator; null is ignored.
void LibFree(void* p);

void* LibSampAlloc(size_t n);
void* LibSampAllocClear(size_t n);
void LibSampFree(void* p);

// Zero-fills n bytes.
void LibClear(void* p, size_t n);
