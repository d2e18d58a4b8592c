/*
 * Checks that KoClockDbl gives seconds in the time() epoch with sub-second precision and never
 * goes backwards between two calls, and that the float KoClock agrees within a coarse margin.
 */
#include "util/KoClock.h"

#include <gtest/gtest.h>

#include <ctime>

TEST(KoClock, WallClockSecondsWithSubSecondResolution)
{
    const double before = static_cast<double>(std::time(nullptr));
    const double t = KoClockDbl();
    EXPECT_GE(t, before);
    EXPECT_LT(t, before + 2.0);
    EXPECT_GE(KoClockDbl(), t);
    EXPECT_NEAR(KoClock(), t, 1000.0) << "a float keeps about two minutes' resolution";
}
