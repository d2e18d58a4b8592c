// The dither's block paths for any processor: what the compiler makes of the
// vector types for the baseline instruction set.
#include "MaxiDitherPaths.h"

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Every function of the body has internal linkage and is inlined: how a
// 32-byte vector would be passed between them is no one's concern.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace maxidither_plain
{
#define DITHER_TARGET
#define DITHER_FMA 0
#include "MaxiDitherPathsBody.h"
#undef DITHER_FMA
#undef DITHER_TARGET
} // namespace maxidither_plain
