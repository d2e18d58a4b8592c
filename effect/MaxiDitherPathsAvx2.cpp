// The dither's block paths for processors with AVX2 and FMA, chosen at run
// time; the functions carry their target themselves, so nothing else in the
// program is built for it.
#include "MaxiDitherPaths.h"

#if MAXIDITHER_HAVE_AVX2
#include <immintrin.h>

#include <cstdint>

namespace maxidither_avx2
{
#define DITHER_TARGET __attribute__((target("avx2,fma")))
#define DITHER_FMA 1
#include "MaxiDitherPathsBody.h"
#undef DITHER_FMA
#undef DITHER_TARGET
} // namespace maxidither_avx2
#endif
