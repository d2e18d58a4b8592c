/*
 * Tests ParamDispType on its own: its stored texts, its default value, units and display texts,
 * the cut at len, its default scanner, and Pdt_strncpy.
 */
#include "display/ParamDispType.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Bytes that no call should write; any other byte beyond len shows an overrun.
constexpr char kGuard = '#';

// Runs a display call on an area of guard bytes and checks that it wrote at
// most len - 1 characters and a terminator, nothing beyond len.
template <typename Fn>
std::string Bounded(int len, Fn fn)
{
    char area[300];
    std::memset(area, kGuard, sizeof area);
    fn(area, len);
    // When len is 0 or negative the check starts at 0, so nothing at all may be written.
    for (int i = len < 0 ? 0 : len; i < static_cast<int>(sizeof area); ++i)
        EXPECT_EQ(area[i], kGuard) << "written beyond len " << len << " at " << i;
    // A marker no real text equals, so a test can expect "nothing written" as a plain string.
    if (len <= 0)
        return "<untouched>";
    // The terminator must lie within the first len bytes, not just somewhere in the area.
    const void* end = std::memchr(area, 0, static_cast<size_t>(len));
    EXPECT_NE(end, nullptr) << "not terminated within len " << len;
    return end != nullptr ? std::string(area) : std::string();
}

// A units function that writes "units" with snprintf, bounded by len; the test expects its text in
// place of the stored units.
void DoubleUnits(ParamDispType*, float, char* dst, int len)
{
    std::snprintf(dst, static_cast<size_t>(len), "u%s", "nits");
}
} // namespace

TEST(ParamDispType, ConstructionStoresTextsAndNullBecomesEmpty)
{
    int tag = 0;
    ParamDispType t("dB", nullptr, "%.1f", nullptr, nullptr, nullptr);
    t.SetUserPtr(&tag);
    EXPECT_EQ(t.GetUserPtr(), &tag);
    // Init with all nulls must reset the texts to empty and clear the user pointer set before.
    t.Init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(t.units, "");
    EXPECT_STREQ(t.format, "");
    EXPECT_EQ(t.GetUserPtr(), nullptr);
}

TEST(ParamDispType, DefaultTextsJoinValueAndUnitsWithOneBlank)
{
    ParamDispType dB("dB", nullptr, "%.1f", nullptr, nullptr, nullptr);
    ParamDispType plain("", nullptr, "%.0f", nullptr, nullptr, nullptr);
    ParamDispType fnUnits("ignored", DoubleUnits, "%.2f", nullptr, nullptr, nullptr);
    char s[64];
    dB.GetDispStr(-3.5f, s, sizeof s);
    EXPECT_STREQ(s, "-3.5 dB");
    dB.GetValStr(-3.5f, s, sizeof s);
    EXPECT_STREQ(s, "-3.5");
    dB.GetUnitsStr(-3.5f, s, sizeof s);
    EXPECT_STREQ(s, "dB");
    plain.GetDispStr(7.0f, s, sizeof s);
    // With empty units no blank is added after the value.
    EXPECT_STREQ(s, "7");
    fnUnits.GetDispStr(0.5f, s, sizeof s);
    EXPECT_STREQ(s, "0.50 units");
}

TEST(ParamDispType, EveryTextIsCutAtLenEvenWithLongValueAndUnits)
{
    // Both parts near the 127-character limit of a formatted text.
    const std::string longUnits(127, 'u');
    const std::string longFormat = std::string(124, 'v') + "%.3f";
    ParamDispType t(longUnits.c_str(), nullptr, longFormat.c_str(), nullptr, nullptr, nullptr);

    // 124 v's plus "1.250" is 129 characters; cut at 127 it ends in "1.2". Joined with a blank and
    // 127 u's the display text is 255 characters, so len 256 holds all of it with its terminator.
    const std::string value = longFormat.substr(0, 124) + "1.2"; // 1.250 cut at 127 characters
    const std::string full = value + " " + longUnits;
    // len 1 leaves room only for the terminator; -1 and 0 must write nothing; 300 is the whole
    // guarded area.
    for (int len : {-1, 0, 1, 2, 5, 128, 256, 300})
    {
        const std::string want = len <= 0 ? "<untouched>" : full.substr(0, len - 1);
        EXPECT_EQ(Bounded(len, [&](char* d, int n) { t.GetDispStr(1.25f, d, n); }), want) << len;
        EXPECT_EQ(Bounded(len, [&](char* d, int n) { t.GetValStr(1.25f, d, n); }),
                  len <= 0 ? want : value.substr(0, len - 1))
            << len;
        EXPECT_EQ(Bounded(len, [&](char* d, int n) { t.GetUnitsStr(1.25f, d, n); }),
                  len <= 0 ? want : longUnits.substr(0, len - 1))
            << len;
    }
}

// The scanner skips characters until a number starts and reads only that number: "4.0:1" gives 4.
TEST(ParamDispType, DefaultScanReadsTheFirstNumberAfterOtherCharacters)
{
    ParamDispType t("dB", nullptr, "%.1f", nullptr, nullptr, nullptr);
    const struct
    {
        const char* text;
        float value;
    } cases[] = {
        {"Gain: -4.5", -4.5f}, {"-3.5 dB", -3.5f}, {"x1.50", 1.5f}, {"4.0:1", 4.0f},
        {"+3", 0.0f},          {"none", 0.0f},     {"", 0.0f},      {nullptr, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.ScanVal(c.text), c.value) << (c.text ? c.text : "(null)");
}

TEST(ParamDispType, Pdt_strncpyPadsAndTerminatesAtNMinusOne)
{
    char s[6];
    std::memset(s, kGuard, sizeof s);
    // "ab" is followed by zeros up to n bytes; the byte at n stays untouched.
    Pdt_strncpy(s, "ab", 5);
    EXPECT_EQ(std::string(s, 5), std::string("ab\0\0\0", 5));
    EXPECT_EQ(s[5], kGuard);
    // With n 0 nothing is written, so s[0] still holds the 'a' of the call before.
    Pdt_strncpy(s, "abcdefgh", 0);
    EXPECT_EQ(s[0], 'a');
}
