/*
 * Checks Kofx_strncpy against a buffer filled with guard bytes. For a size n it copies at most n-1
 * characters and zero-fills from the end of the text up to n-1. Every byte from n on stays
 * untouched, a null source copies as empty, and a zero or negative n writes nothing.
 */
#include "util/Kofx_strncpy.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
struct CopyCase
{
    const char* src;
    int n;
    const char* want;
};

constexpr char kGuard = '#';
} // namespace

TEST(Kofx_strncpy, CopiesAtMostNMinusOneAndTerminatesAtNMinusOne)
{
    const CopyCase cases[] = {
        {"Threshold", 16, "Threshold"},
        {"Threshold", 10, "Threshold"},
        {"Threshold", 9, "Threshol"},
        {"Threshold", 2, "T"},
        {"Threshold", 1, ""},
        {"", 8, ""},
        {nullptr, 8, ""},
    };
    for (const CopyCase& c : cases)
    {
        char dst[20];
        // The guard bytes make any write at or beyond n visible.
        std::memset(dst, kGuard, sizeof dst);
        Kofx_strncpy(dst, c.src, c.n);
        EXPECT_STREQ(dst, c.want) << "n=" << c.n;
        // The rest of the field up to n - 1 is cleared; nothing beyond n is touched.
        for (int i = static_cast<int>(std::strlen(c.want)); i < c.n; ++i)
            EXPECT_EQ(dst[i], 0) << "n=" << c.n << " i=" << i;
        for (int i = c.n; i < static_cast<int>(sizeof dst); ++i)
            EXPECT_EQ(dst[i], kGuard) << "n=" << c.n << " i=" << i;
    }
}

TEST(Kofx_strncpy, WritesNothingForSizeZeroOrLess)
{
    for (int n : {0, -1, -1000})
    {
        char dst[4] = {kGuard, kGuard, kGuard, kGuard};
        Kofx_strncpy(dst, "abc", n);
        for (char ch : dst)
            EXPECT_EQ(ch, kGuard) << "n=" << n;
    }
}
