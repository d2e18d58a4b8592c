/*
 * Checks the Toke scanners, which copy a run of matching characters from a text pointer into the
 * object's own buffer of bufSize bytes and move the pointer past the whole run even when the copy
 * is cut short. Table-driven tests run each row on a fresh Toke and compare the returned token
 * with the text the pointer leaves behind. The number tests run toke_float_str and then toke_float
 * on the same text; with kStrict, a number that runs straight into other characters fails. Further
 * tests build a token by hand, read numbers under a decimal-comma locale, check integer saturation
 * and the character predicates, and use a Toke whose buffer could not be allocated.
 */
#include "display/Toke.h"
#include "util/LibAlloc.h"

#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
// What a scanner returned and how far it moved the text pointer.
struct Scan
{
    // A copy of what the scanner returned, so the result can still be compared after the Toke has
    // gone.
    std::string token;
    // The text left at the pointer after the scan; empty when the scan reached the terminator.
    std::string rest;
};

// Scans through a local pointer, so the caller's text pointer does not move, and pairs the token
// with where the scanner left that pointer.
template <typename Fn>
Scan RunScanner(Toke& toke, const char* text, Fn fn)
{
    const char* p = text;
    const char* tok = fn(toke, &p);
    return {tok, p};
}

// One row of the scanner table; each scanner is a captureless lambda, so it converts to the plain
// function pointer fn.
struct TokenCase
{
    const char* name;
    int bufSize;
    const char* text;
    const char* (*fn)(Toke&, const char**);
    const char* token;
    const char* rest;
};
} // namespace

TEST(Toke, ScannersReturnTheRunAndConsumeItWholeEvenWhenTheTokenIsCut)
{
    // With bufSize 4 only three characters fit before the terminator, so "aaaaaab" gives "aaa"
    // while the pointer still skips all six a's to "b". A scanner that matches nothing returns an
    // empty token and leaves the pointer where it was. The string scanners skip leading blanks but
    // stop at a newline, and an unclosed quote takes the rest of the text.
    const TokenCase cases[] = {
        {"in cut at bufSize-1", 4, "aaaaaab",
         [](Toke& t, const char** p) { return t.toke_in(p, "a"); }, "aaa", "b"},
        {"in none", 8, "xa", [](Toke& t, const char** p) { return t.toke_in(p, "a"); }, "", "xa"},
        {"in1 one", 8, "aab", [](Toke& t, const char** p) { return t.toke_in1(p, "a"); }, "a",
         "ab"},
        {"in1 none", 8, "b", [](Toke& t, const char** p) { return t.toke_in1(p, "a"); }, "", "b"},
        {"notin", 8, "key = 1", [](Toke& t, const char** p) { return t.toke_notin(p, "="); },
         "key ", "= 1"},
        {"notin empty set takes all", 8, "ab c",
         [](Toke& t, const char** p) { return t.toke_notin(p, ""); }, "ab c", ""},
        {"in_func", 8, "ab_1 x",
         [](Toke& t, const char** p) { return t.toke_in_func(p, toke_is_alpha_num); }, "ab_1",
         " x"},
        {"notin_func", 8, "  \tx",
         [](Toke& t, const char** p) { return t.toke_notin_func(p, toke_is_alpha); }, "  \t", "x"},
        {"white", 8, " \t\r\nx", [](Toke& t, const char** p) { return t.toke_white(p); }, " \t\r\n",
         "x"},
        {"whitesp stops at newline", 8, " \t\nx",
         [](Toke& t, const char** p) { return t.toke_whitesp(p); }, " \t", "\nx"},
        {"string", 16, " \tpreset name", [](Toke& t, const char** p) { return t.toke_string(p); },
         "preset", " name"},
        {"string keeps newline", 16, "\nword",
         [](Toke& t, const char** p) { return t.toke_string(p); }, "", "\nword"},
        {"quotestr quoted", 16, " \"two words\" more",
         [](Toke& t, const char** p) { return t.toke_quotestr(p); }, "two words", " more"},
        {"quotestr unclosed", 16, "\"open end",
         [](Toke& t, const char** p) { return t.toke_quotestr(p); }, "open end", ""},
        {"quotestr bare", 16, "  bare word",
         [](Toke& t, const char** p) { return t.toke_quotestr(p); }, "bare", " word"},
        {"null text", 8, nullptr, [](Toke& t, const char** p) { return t.toke_in(p, "a"); }, "",
         ""},
    };
    for (const TokenCase& c : cases)
    {
        // A new Toke for every row, so no buffer content carries from one case into the next.
        Toke toke(c.bufSize, 0);
        const Scan s = RunScanner(toke, c.text, c.fn);
        EXPECT_EQ(s.token, c.token) << c.name;
        EXPECT_EQ(s.rest, c.rest) << c.name;
    }
}

TEST(Toke, BuildingByHandStopsAtCapacity)
{
    // Capacity 4 holds three characters and the terminator: "ab" and 'c' go in, and 'd' and "ef"
    // are dropped.
    Toke toke(4, 0);
    toke.toke_init();
    toke.toke_write("ab", 2);
    toke.toke_accept('c');
    toke.toke_accept('d');
    toke.toke_write("ef", 2);
    toke.toke_terminate();
    EXPECT_STREQ(toke.buf, "abc");
    // toke_init starts the buffer over, so the second token keeps nothing of the first.
    toke.toke_init();
    toke.toke_write("xy", 2);
    toke.toke_terminate();
    EXPECT_STREQ(toke.buf, "xy");
}

namespace
{
// Each row is read twice: strOk, token and rest describe toke_float_str, and floatOk and value
// describe toke_float with the row's flags.
struct FloatCase
{
    const char* text;
    int flags;
    bool strOk;        // toke_float_str
    const char* token; // when strOk
    const char* rest;  // after toke_float_str
    bool floatOk;      // toke_float, which also applies the strict test
    float value;
};
} // namespace

TEST(Toke, NumbersFollowTheGrammarAndTheStrictTest)
{
    // Under kStrict, toke_float_str still copies "-12.5e+3" from "-12.5e+3x", but toke_float
    // refuses it because the number runs into x; with a blank after the number both succeed. An
    // exponent or point with no digits fails after consuming the text, while a leading plus or a
    // letter fails with the pointer unmoved.
    const FloatCase cases[] = {
        {"  -12.5e+3x", 0, true, "-12.5e+3", "x", true, -12500.0f},
        {"  -12.5e+3x", Toke::kStrict, true, "-12.5e+3", "x", false, 0.0f},
        {"-12.5e+3 x", Toke::kStrict, true, "-12.5e+3", " x", true, -12500.0f},
        {"5.", Toke::kStrict, true, "5.", "", true, 5.0f},
        {".25", 0, true, ".25", "", true, 0.25f},
        {"1E5 rest", 0, true, "1E5", " rest", true, 1e5f},
        {"1e39", 0, true, "1e39", "", true, FLT_MAX}, // beyond float: saturates
        {"-1e39", 0, true, "-1e39", "", true, -FLT_MAX},
        {"1e", 0, false, nullptr, "", false, 0.0f},
        {"1e+", 0, false, nullptr, "", false, 0.0f},
        {".", 0, false, nullptr, "", false, 0.0f},
        {"+3", 0, false, nullptr, "+3", false, 0.0f}, // a leading plus is not a number
        {"abc", 0, false, nullptr, "abc", false, 0.0f},
        {"", 0, false, nullptr, "", false, 0.0f},
    };
    for (const FloatCase& c : cases)
    {
        Toke toke(128, c.flags);
        const char* p = c.text;
        char* out = nullptr;
        // ASSERT stops the row on a wrong success flag, so out is only read when the scan reported
        // a token.
        ASSERT_EQ(toke.toke_float_str(&p, &out), c.strOk) << c.text;
        if (c.strOk)
        {
            EXPECT_STREQ(out, c.token) << c.text;
        }
        EXPECT_STREQ(p, c.rest) << c.text;

        // The pointer goes back to the start so toke_float reads the same text.
        p = c.text;
        // -1 matches no expected value, so a reader that reports success without writing would be
        // caught.
        float v = -1.0f;
        ASSERT_EQ(toke.toke_float(&p, &v), c.floatOk) << c.text << " flags " << c.flags;
        if (c.floatOk)
        {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// A host may run with a decimal comma (a toolkit that sets the user's locale):
// numbers in preset files and typed values still read with a full stop.
TEST(Toke, NumbersReadWithAFullStopWhateverTheNumericLocale)
{
    // The de_DE locale is built in a directory under HOME and found through LOCPATH, so the test
    // does not depend on one being installed.
    const std::string dir = std::string(std::getenv("HOME")) + "/locales";
    const std::string make = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                             "/de_DE.UTF-8' >/dev/null 2>&1";
    setenv("LOCPATH", dir.c_str(), 1);
    // LOCPATH is unset before skipping, so later tests see the usual locale path.
    if (std::system(make.c_str()) != 0 || setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
    {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "no decimal-comma locale could be made (localedef, package locales)";
    }
    char shown[16];
    // snprintf follows LC_NUMERIC, so "0,5" confirms the comma locale is active before the
    // scanners run.
    std::snprintf(shown, sizeof shown, "%.1f", 0.5);
    EXPECT_STREQ(shown, "0,5"); // the locale took effect

    Toke toke(128, 0);
    const char* p = "-12.25e1 0.5";
    double d = 0.0;
    float f = 0.0f;
    EXPECT_TRUE(toke.toke_double(&p, &d));
    EXPECT_TRUE(toke.toke_float(&p, &f));
    // The C locale is restored before the values are checked, so later tests run with a full stop
    // whatever the result here.
    setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    // -12.25e1 is -122.5; both values read exactly only if the full stop was taken as the decimal
    // point.
    EXPECT_EQ(d, -122.5);
    EXPECT_EQ(f, 0.5f);
}

TEST(Toke, IntegerScanners)
{
    // Each row uses toke_hex or toke_long. A text of blanks fails with the pointer past them, and
    // kStrict fails "12ab" with the pointer after the digits. toke_hex takes no 0x prefix, so
    // "0x1F" reads 0 and stops at x.
    struct
    {
        const char* text;
        int flags;
        bool hex; // toke_hex, else toke_long
        bool ok;
        long value;
        const char* rest;
    } cases[] = {
        {"  42 x", 0, false, true, 42, " x"},
        {"-17", 0, false, true, -17, ""},
        {"12ab", 0, false, true, 12, "ab"},
        {"12ab", Toke::kStrict, false, false, 0, "ab"},
        {" \t ", 0, false, false, 0, ""},
        {"abc", 0, false, false, 0, "abc"}, // nothing converted is a failure, not a zero
        {"99999999999999999999999", 0, false, true, LONG_MAX, ""},
        {"1F", 0, true, true, 31, ""},
        {" ff rest", 0, true, true, 255, " rest"},
        {"0x1F", 0, true, true, 0, "x1F"},
        {"0x1F", Toke::kStrict, true, false, 0, "x1F"},
        {"xyz", 0, true, false, 0, "xyz"},
        {"   ", 0, true, false, 0, ""},
    };
    for (const auto& c : cases)
    {
        Toke toke(128, c.flags);
        const char* p = c.text;
        long v = -1;
        // The 23-digit row expects LONG_MAX, so overflow is held at the limit rather than reported
        // as a failure.
        const bool ok = c.hex ? toke.toke_hex(&p, &v) : toke.toke_long(&p, &v);
        ASSERT_EQ(ok, c.ok) << c.text << (c.hex ? " hex" : " long");
        if (c.ok)
        {
            EXPECT_EQ(v, c.value) << c.text;
        }
        EXPECT_STREQ(p, c.rest) << c.text;
    }
}

TEST(Toke, NarrowIntegersSaturate)
{
    Toke toke(128, 0);
    // 70000 and -70000 lie outside short and are held at SHRT_MAX and SHRT_MIN; 5000000000 is held
    // at INT_MAX, and then the text is used up, so the last toke_int fails.
    const char* p = "70000 -70000 5000000000";
    short s = 0;
    int i = 0;
    EXPECT_TRUE(toke.toke_short(&p, &s));
    EXPECT_EQ(s, SHRT_MAX);
    EXPECT_TRUE(toke.toke_short(&p, &s));
    EXPECT_EQ(s, SHRT_MIN);
    EXPECT_TRUE(toke.toke_int(&p, &i));
    EXPECT_EQ(i, INT_MAX);
    EXPECT_FALSE(toke.toke_int(&p, &i));
}

TEST(Toke, StrCopiesTheCutTokenIntoABufSizeArea)
{
    // toke_str copies the cut token, at most three characters plus terminator here, so dst must
    // have bufSize bytes; the pointer still skips the whole word "abcdef".
    Toke toke(4, 0);
    char dst[4];
    const char* p = "  abcdef next";
    EXPECT_TRUE(toke.toke_str(&p, dst));
    EXPECT_STREQ(dst, "abc");
    EXPECT_STREQ(p, " next");
    // Blanks alone give no token, and toke_str reports failure.
    p = "   ";
    EXPECT_FALSE(toke.toke_str(&p, dst));
}

TEST(Toke, Predicates)
{
    EXPECT_TRUE(toke_is_ch_in_str('b', "abc"));
    EXPECT_FALSE(toke_is_ch_in_str(0, "abc")); // the terminator is in no set
    EXPECT_TRUE(toke_is_str_in_str("xyb", "abc"));
    EXPECT_FALSE(toke_is_str_in_str("xyz", "abc"));
    EXPECT_TRUE(toke_is_alpha_num('_'));
    EXPECT_TRUE(toke_is_alpha_num('7'));
    EXPECT_FALSE(toke_is_alpha('7'));
    EXPECT_FALSE(toke_is_alpha(0xE9)); // ISO 8859-1 letters are not identifiers
    EXPECT_TRUE(toke_is_white('\r'));
    EXPECT_FALSE(toke_is_white('\v'));
    // The string forms are true only for a non-empty string made wholly of the class, and the
    // underscore counts as a letter; toke_consistsof, in contrast, is true for the empty string.
    EXPECT_TRUE(toke_is_alpha("Max_"));
    EXPECT_FALSE(toke_is_alpha("Max1"));
    EXPECT_TRUE(toke_is_digit("0123"));
    EXPECT_TRUE(toke_is_white(" \t"));
    EXPECT_FALSE(toke_is_alpha(""));
    EXPECT_FALSE(toke_is_digit(""));
    EXPECT_FALSE(toke_is_white(""));
    EXPECT_FALSE(toke_is_alpha_num(""));
    EXPECT_TRUE(toke_consistsof("", "abc"));
    EXPECT_TRUE(toke_consistsof("cab", "abc"));
    EXPECT_FALSE(toke_consistsof("cad", "abc"));
    EXPECT_TRUE(toke_test_str("abc", toke_is_alpha));
}

namespace
{
// Returns null for every request, so a Toke made while it is installed gets no buffer.
void* NoMemory(size_t)
{
    return nullptr;
}
} // namespace

TEST(Toke, WithoutABufferItStillWalksTheTextAndReadsNoNumber)
{
    // Installed only around the constructor and cleared straight after, so no later allocation
    // fails.
    SetLibAllocFn(NoMemory);
    Toke toke(128, 0);
    SetLibAllocFn(nullptr);
    const char* p = "abc 12";
    // With no buffer the scanner returns an empty token but still moves the pointer past the
    // letters, and toke_float then reports failure.
    EXPECT_STREQ(toke.toke_in_func(&p, toke_is_alpha), "");
    EXPECT_STREQ(p, " 12");
    float v = 0.0f;
    EXPECT_FALSE(toke.toke_float(&p, &v));
}
