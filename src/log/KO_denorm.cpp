/*
 * Reads and writes the x86 MXCSR register through the SSE intrinsics. The guard saves the register
 * when it is built, sets the no-denormal bits, and restores the saved value when it is destroyed.
 */
#include "log/KO_denorm.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
// Only x86 builds have the register. Everywhere else the status functions compile to no-ops that
// return 0.
#define KO_HAVE_MXCSR 1
#else
#define KO_HAVE_MXCSR 0
#endif

long getNoDenormFlags()
{
    return 0x8040;
}

long getFpStatusRegister()
{
#if KO_HAVE_MXCSR
    return static_cast<long>(_mm_getcsr());
#else
    return 0;
#endif
}

void setFpStatusRegister(long v)
{
#if KO_HAVE_MXCSR
    _mm_setcsr(static_cast<unsigned int>(v));
#else
    (void)v;
#endif
}

KoScopedNoDenorms::KoScopedNoDenorms() : saved(getFpStatusRegister())
{
    // ORing the bits in keeps the rest of the saved register, such as the rounding mode and
    // exception masks, as it was.
    setFpStatusRegister(static_cast<long>(saved) | getNoDenormFlags());
}

KoScopedNoDenorms::~KoScopedNoDenorms()
{
    setFpStatusRegister(static_cast<long>(saved));
}
