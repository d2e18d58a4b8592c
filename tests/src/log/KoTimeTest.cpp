/*
 * Tests the fixed-width date and time texts and the parsing of the local time into calendar
 * fields.
 */
#include "log/KoTime.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

TEST(KoTime, TextsHaveFixedWidthFields)
{
    ParsedTime t = {};
    t.year = 2026;
    t.month = 3;
    t.day = 5;
    t.hour = 9;
    t.min = 7;
    t.sec = 5;
    char buf[kKoTimeTextSize];
    // Fields are zero-padded, month first or day first, and each text ends in a space.
    EXPECT_STREQ(KoAsciiDate(&t, buf, sizeof(buf)), "03-05-2026 ");
    EXPECT_STREQ(KoAsciiDateEuro(&t, buf, sizeof(buf)), "05-03-2026 ");
    EXPECT_STREQ(KoAsciiTime(&t, buf, sizeof(buf)), "09:07:05.000 ");
    // A short buffer is cut and still terminated.
    EXPECT_STREQ(KoAsciiDate(&t, buf, 4), "03-");
}

TEST(KoTime, ParsedLocalTimeCountsMonthsFromOneAndYearsInFull)
{
    ParsedTime t;
    struct tm expected = {};
    time_t before;
    // Repeats until the second has not changed, so both readings describe the same second.
    do
    {
        before = time(nullptr);
        KoGetParsedLocalTime(&t);
        localtime_r(&before, &expected);
    } while (time(nullptr) != before);

    EXPECT_EQ(t.year, expected.tm_year + 1900);
    EXPECT_EQ(t.month, expected.tm_mon + 1);
    EXPECT_EQ(t.day, expected.tm_mday);
    EXPECT_EQ(t.weekday, expected.tm_wday);
    EXPECT_EQ(t.hour, expected.tm_hour);
    EXPECT_EQ(t.min, expected.tm_min);
    EXPECT_EQ(t.sec, expected.tm_sec);
    EXPECT_EQ(t.msec, 0);
}
