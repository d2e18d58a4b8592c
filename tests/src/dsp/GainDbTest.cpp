/*
 * Checks decibel conversion both ways: gain 1 is 0 dB, 0.5 is about -6.02 dB, a zero, negative or
 * NaN gain gives -1e10, and round trips come back to the same dB value.
 */
#include "dsp/GainDb.h"

#include <gtest/gtest.h>

#include <limits>

TEST(GainDb, ConversionsAndTheFloor)
{
    EXPECT_EQ(GainToDb(1.0), 0.0);
    EXPECT_NEAR(GainToDb(0.5), -6.0206, 1e-4);
    for (double g : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(GainToDb(g), -1e10) << g;
    EXPECT_NEAR(DbToGain(-6.0), 0.501187, 1e-6);
    for (double dB : {-60.0, -0.1, 0.0, 12.0})
        EXPECT_NEAR(GainToDb(DbToGain(dB)), dB, 1e-12) << dB;
}
