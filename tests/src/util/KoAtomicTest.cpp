/*
 * Checks that the atomic increment and decrement return the value after the change, and that
 * compare-and-swap stores only when the current value equals the expected one.
 */
#include "util/KoAtomic.h"

#include <gtest/gtest.h>

TEST(KoAtomic, IncrementAndDecrementReturnTheNewValue)
{
    int32_t v = -1;
    EXPECT_EQ(KoAtomicIncr(&v), 0);
    EXPECT_EQ(KoAtomicIncr(&v), 1);
    EXPECT_EQ(KoAtomicDecr(&v), 0);
    EXPECT_EQ(KoAtomicDecr(&v), -1);
    EXPECT_EQ(v, -1);
}

TEST(KoAtomic, CompareSwapStoresOnlyOverTheExpectedValue)
{
    int32_t v = 0;
    // The arguments are pointer, expected, new: v is 0, not the expected 1, so nothing is stored.
    EXPECT_FALSE(KoAtomicCompareSwap(&v, 1, 0));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(KoAtomicCompareSwap(&v, 0, 1));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(KoAtomicCompareSwap(&v, 0, 7));
    EXPECT_EQ(v, 1);
}
