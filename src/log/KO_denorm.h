#pragma once

#include <cstdint>

// Denormal numbers cost a hundred times the cycles of normal ones on x86-64,
// and a decaying filter or release tail produces them all the time. The guard
// sets flush-to-zero and denormals-are-zero for the calling thread for one
// block and puts the register back as it was, so the host's own setting is
// untouched. On processors without MXCSR the functions do nothing.

// Flush-to-zero (0x8000) and denormals-are-zero (0x0040).
long getNoDenormFlags();
// The calling thread's MXCSR; 0 where there is none.
long getFpStatusRegister();
void setFpStatusRegister(long v);

class KoScopedNoDenorms
{
public:
    KoScopedNoDenorms();
    ~KoScopedNoDenorms();
    KoScopedNoDenorms(const KoScopedNoDenorms&) = delete;
    KoScopedNoDenorms& operator=(const KoScopedNoDenorms&) = delete;

private:
    int64_t saved;
};
