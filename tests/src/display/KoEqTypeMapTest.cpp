/*
 * Both lookups from a type number (to the EQ type and to its name) must clamp it into the table:
 * below 0 counts as 0, above 10 as 10.
 */
#include "display/KoEqTypeMap.h"

#include <gtest/gtest.h>

TEST(KoEqTypeMap, LookupsClampTheTypeNumberToTheTable)
{
    const struct
    {
        int i;
        int eq2Type;
        const char* name;
    } cases[] = {
        {-3, 3, "P-metric"}, {0, 3, "P-metric"}, {5, 0, "Lopass"},
        {10, 11, "Res HS"},  {42, 11, "Res HS"}, {-2147483647 - 1, 3, "P-metric"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(KoQN2EqType(c.i), c.eq2Type) << c.i;
        EXPECT_EQ(KoEqMapParamToEq2Type(c.i), c.eq2Type) << c.i;
        EXPECT_STREQ(KoQN2EqName(c.i), c.name) << c.i;
        EXPECT_STREQ(KoEqMapParamToEqName(c.i), c.name) << c.i;
    }
}
