#include "log/MathStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

TEST(MathStats, SummariesOfSeries)
{
    struct Case
    {
        const char* name;
        std::vector<double> values;
        double min, max, avg, std;
    };
    const Case cases[] = {
        {"empty", {}, 0, 0, 0, 0},
        {"one value", {5}, 5, 5, 5, 0},
        {"1 2 3", {1, 2, 3}, 1, 3, 2, std::sqrt(2.0 / 3.0)},
        // The first value starts both extremes, so an all-negative series has
        // a negative maximum.
        {"negative", {-1, -5, -3}, -5, -1, -3, std::sqrt(8.0 / 3.0)},
        // Far from zero the spread keeps its precision.
        {"large offset",
         {1e9 + 1, 1e9 + 2, 1e9 + 3},
         1e9 + 1,
         1e9 + 3,
         1e9 + 2,
         std::sqrt(2.0 / 3.0)},
        {"constant", {0.1, 0.1, 0.1, 0.1, 0.1}, 0.1, 0.1, 0.1, 0},
    };
    for (const Case& c : cases)
    {
        MathStats s;
        for (double v : c.values)
            s.Update(v);
        EXPECT_EQ(s.GetCount(), static_cast<int>(c.values.size())) << c.name;
        EXPECT_EQ(s.GetMin(), c.min) << c.name;
        EXPECT_EQ(s.GetMax(), c.max) << c.name;
        EXPECT_NEAR(s.GetAvg(), c.avg, 1e-12 * std::fabs(c.avg)) << c.name;
        EXPECT_NEAR(s.GetStd(), c.std, 1e-7) << c.name;
    }
}

TEST(MathStats, ResetForgetsEverything)
{
    MathStats s;
    s.Update(4);
    s.Update(-2);
    s.Reset();
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_EQ(s.GetMin(), 0);
    EXPECT_EQ(s.GetMax(), 0);
    EXPECT_EQ(s.GetAvg(), 0);
    s.Update(7);
    EXPECT_EQ(s.GetMin(), 7);
    EXPECT_EQ(s.GetMax(), 7);
}

TEST(MathStats, RoundingBelowZeroVarianceGivesZeroNotNaN)
{
    // A long run of equal block times can leave the sums a rounding step
    // below an exact zero variance.
    MathStats s;
    s.Update(1.0);
    s.Update(1.3);
    s.Update(1.3);
    s.sumDevSq = std::nextafter(s.sumDev * s.sumDev / s.count, 0.0);
    EXPECT_EQ(s.GetStd(), 0.0);
}

TEST(MathStats, CountsPastTheRangeOfA32BitNumber)
{
    // Two series per block on the render thread reach 2^31 values within
    // days at high rates and small blocks; the count must carry on.
    MathStats s;
    s.Update(64.0);
    s.count = std::numeric_limits<int32_t>::max();
    s.sum = 64.0 * static_cast<double>(s.count);
    s.Update(64.0);
    s.Update(64.0);
    EXPECT_EQ(s.GetCount(), int64_t{std::numeric_limits<int32_t>::max()} + 2);
    EXPECT_DOUBLE_EQ(s.GetAvg(), 64.0);
    EXPECT_EQ(s.GetStd(), 0.0);
}
