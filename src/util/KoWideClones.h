#pragma once

// KO_WIDE_CLONES before a function builds it twice, for AVX2 and for any
// x86-64 processor; the loader picks one when the library loads. Only for
// loops whose operations are exact, so that both give the same result.
//
// The loader picks the clone before ThreadSanitizer's runtime is up, and the
// instrumented choice would crash: builds under it take the plain loop.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KO_WIDE_CLONES_TSAN 1
#endif
#endif
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) &&                                \
    !defined(__SANITIZE_THREAD__) && !defined(KO_WIDE_CLONES_TSAN)
#define KO_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KO_WIDE_CLONES
#endif
