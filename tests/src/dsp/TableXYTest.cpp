/*
 * Checks a piecewise-linear table: Eval interpolates between entries and holds the end values
 * outside them, and EvalInv maps a y back to x. A null, empty or negative-sized table passes the
 * input through unchanged, and TableCXYEval must match the class bit for bit.
 */
#include "dsp/TableXY.h"

#include <gtest/gtest.h>

TEST(TableXY, TwoPointLineAndInverse)
{
    TableXYEntry e[] = {{0, 0}, {10, 100}};
    TableXY t(e, 2);
    struct Case
    {
        float x, y;
    } cases[] = {{-5, 0}, {0, 0}, {5, 50}, {10, 100}, {20, 100}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(t.Eval(c.x), c.y) << c.x;
    // On the line through (0,0) and (10,100), y 25 maps back to x 2.5; a y below 0 or above 100
    // clamps to x 0 or 10.
    EXPECT_FLOAT_EQ(t.EvalInv(25), 2.5f);
    EXPECT_FLOAT_EQ(t.EvalInv(-1), 0.0f);
    EXPECT_FLOAT_EQ(t.EvalInv(1000), 10.0f);
}

TEST(TableXY, MeterScaleRoundTrips)
{
    // A seven-point scale: position k/6 for -36 + 6k dB.
    TableXYEntry e[7];
    for (int k = 0; k < 7; ++k)
        e[k] = {static_cast<float>(k) / 6.0f, -36.0f + 6.0f * k};
    TableXY t(e, 7);
    for (float dB = -36.0f; dB <= 0.0f; dB += 1.5f)
        EXPECT_NEAR(t.Eval(t.EvalInv(dB)), dB, 1e-4) << dB;
    // -27 dB lies halfway between -30 dB at 1/6 and -24 dB at 2/6, so the position is 1.5/6 =
    // 0.25.
    EXPECT_NEAR(t.EvalInv(-27.0f), 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(t.Eval(0.75f), -9.0f);
}

TEST(TableXY, NoTableReadsNothing)
{
    TableXYEntry e[] = {{1, 2}};
    struct Case
    {
        TableXYEntry* entries;
        int count;
    } empty[] = {{nullptr, 2}, {e, 0}, {e, -3}};
    for (const auto& c : empty)
    {
        TableXY t(c.entries, c.count);
        EXPECT_EQ(t.Eval(7.0f), 7.0f) << c.count;
        EXPECT_EQ(t.EvalInv(7.0f), 7.0f) << c.count;
    }
    TableXY one(e, 1);
    EXPECT_EQ(one.Eval(-4.0f), 2.0f);
    EXPECT_EQ(one.Eval(4.0f), 2.0f);
}

TEST(TableCXY, CurveLookupMatchesTableXY)
{
    TableXYEntry e[] = {{0.70710677f, 0.53f}, {1.0f, 0.66f}, {1.2f, 0.74f}, {1.4142135f, 0.80f}};
    TableCXY curve{e, 4};
    TableXY t(e, 4);
    for (float q = 0.5f; q < 1.6f; q += 0.05f)
        EXPECT_EQ(TableCXYEval(&curve, q), t.Eval(q)) << q;
    // 1.1 is halfway from 1.0 to 1.2, so 0.66 and 0.74 average to 0.70.
    EXPECT_FLOAT_EQ(TableCXYEval(&curve, 1.1f), 0.70f);
    TableCXY none{e, 0};
    EXPECT_EQ(TableCXYEval(&none, 3.0f), 3.0f);
}
