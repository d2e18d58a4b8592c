/*
 * Tests FxUIParam, a view that maps between a 0..1 control value and a parameter's range. It
 * supports linear, logarithmic and discrete tapers, pick-up, display text, and an optional FxParam
 * and callback that receive changes. View reinitialises a view with the value display type and a
 * given range and flags, so one object serves several cases. The tests also check how NaN,
 * infinities and empty ranges map, and how an owned name is released.
 */
#include "fx/FxUIParam.h"
#include "LogCapture.h"
#include "LogLines.h"
#include "display/StdParamDispTypes.h"
#include "fx/FxParam.h"
#include "util/LibAlloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

FxUIParam* View(FxUIParam& v, float min, float max, int flags)
{
    // Each call to View on the same object replaces the range and flags that an earlier call set.
    v.Init("v", &pdt_val, flags, nullptr);
    v.SetMin(min);
    v.SetMax(max);
    return &v;
}
} // namespace

TEST(FxUIParam, LogarithmicTaper)
{
    FxUIParam v;
    View(v, 20.0f, 20000.0f, kFxUIParamLog);
    // On a log taper, control 0.5 is the geometric mean of the bounds: 20 * sqrt(20000 / 20) ≈
    // 632.5.
    const float mid = 20.0f * std::sqrt(1000.0f);
    EXPECT_NEAR(v.MapCtlToParam(0.5f), mid, 1e-3f);
    EXPECT_NEAR(v.MapParamToCtl(mid), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(v.MapCtlToParam(0.0f), 20.0f);
    EXPECT_FLOAT_EQ(v.MapCtlToParam(1.0f), 20000.0f);
    // Values without a logarithm map to the bottom instead of NaN.
    for (float bad : {0.0f, -5.0f, kNaN})
        EXPECT_EQ(v.MapParamToCtl(bad), 0.0f) << bad;
    // Infinity maps to the top of the control range.
    EXPECT_EQ(v.MapParamToCtl(kInf), 1.0f);
}

TEST(FxUIParam, DiscreteStepsRoundHalfAwayFromZero)
{
    FxUIParam v;
    View(v, 4.0f, 24.0f, kFxUIParamDiscrete);
    const struct
    {
        float ctl;
        float value;
    } cases[] = {{0.5f, 14.0f}, {0.52f, 14.0f}, {0.53f, 15.0f}, {0.0f, 4.0f}, {1.0f, 24.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(v.MapCtlToParam(c.ctl), c.value) << c.ctl;
}

TEST(FxUIParam, OutOfRangeAndDegenerateRanges)
{
    FxUIParam v;
    View(v, -10.0f, 10.0f, 0);
    const struct
    {
        float ctl;
        float value;
    } toParam[] = {{-0.5f, -10.0f}, {1.5f, 10.0f}, {kNaN, -10.0f}, {kInf, 10.0f}};
    for (const auto& c : toParam)
        EXPECT_EQ(v.MapCtlToParam(c.ctl), c.value) << c.ctl;
    const struct
    {
        float value;
        float ctl;
    } toCtl[] = {{-50.0f, 0.0f}, {50.0f, 1.0f}, {kNaN, 0.0f}, {5.0f, 0.75f}};
    for (const auto& c : toCtl)
        EXPECT_EQ(v.MapParamToCtl(c.value), c.ctl) << c.value;

    // An empty range: every value is control 0, every control the bound.
    View(v, 3.0f, 3.0f, 0);
    EXPECT_EQ(v.MapParamToCtl(3.0f), 0.0f);
    EXPECT_EQ(v.MapParamToCtl(9.0f), 0.0f);
    EXPECT_EQ(v.MapCtlToParam(0.7f), 3.0f);
    View(v, 3.0f, 3.0f, kFxUIParamLog);
    EXPECT_EQ(v.MapParamToCtl(3.0f), 0.0f);
    View(v, 0.0f, 100.0f, kFxUIParamLog);
    EXPECT_EQ(v.MapCtlToParam(0.5f), 0.0f) << "no logarithmic taper from 0";
}

TEST(FxUIParam, PickUpIgnoresMovesUntilTheControlReachesTheParameter)
{
    FxUIParam v;
    // After SetValue(50) the parameter sits at control 0.5; control moves are ignored until one
    // comes within 1/256 of that point.
    View(v, 0.0f, 100.0f, kFxUIParamPickUp);
    v.SetValue(50.0f);
    for (float ignored : {0.2f, 0.4f})
    {
        v.SetCtlValue(ignored);
        EXPECT_EQ(v.GetValue(), 50.0f) << ignored;
    }
    v.SetCtlValue(0.497f); // within 1/256 below
    EXPECT_NEAR(v.GetValue(), 49.7f, 1e-4f);
    v.SetCtlValue(0.1f);
    EXPECT_NEAR(v.GetValue(), 10.0f, 1e-4f) << "locked: every move is taken";

    // From above, and again after pick-up is switched back on.
    v.SetSyncFlag(true);
    // SetSyncFlag(true) arms pick-up again: 0.9 is ignored, and 0.103 lies within 1/256 above the
    // current 0.1, so it locks.
    v.SetCtlValue(0.9f);
    EXPECT_NEAR(v.GetValue(), 10.0f, 1e-4f);
    v.SetCtlValue(0.103f);
    EXPECT_NEAR(v.GetValue(), 10.3f, 1e-4f);

    v.SetSyncFlag(false);
    v.SetCtlValue(0.9f);
    EXPECT_NEAR(v.GetValue(), 90.0f, 1e-4f) << "without pick-up every move is taken";
}

namespace
{
int gCalls = 0;
float gLast = 0.0f;
// A view callback that counts its calls, keeps the last value, and checks that the user data
// pointer came through.
void Count(FxUIParam*, void* data, float v)
{
    ++gCalls;
    gLast = v;
    EXPECT_EQ(data, &gCalls);
}
} // namespace

TEST(FxUIParam, SetValueHandsAChangeToCallbackAndParameter)
{
    FxParam p(nullptr, "gain", -30.0f, 6.0f, -3.0f, nullptr, false);
    // The view takes its value and range from the parameter (-30 to 6, at -3) and passes &gCalls
    // as user data.
    FxUIParam v("Gain", &pdt_dB, 0, &p, &gCalls, Count);
    EXPECT_EQ(v.GetValue(), -3.0f);
    EXPECT_EQ(v.GetMin(), -30.0f);
    gCalls = 0;
    LogCapture log;
    gKoLogLevel = 4;

    // 12 is clamped to 6, and both the callback and the parameter's pending value get 6.
    v.SetValue(12.0f);
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(gLast, 6.0f);
    EXPECT_TRUE(p.TestDirtyAndSetFalse());
    EXPECT_EQ(p.pendingValue.load(), 6.0f);

    v.SetValue(6.0f);
    EXPECT_EQ(gCalls, 1) << "the current value is not sent again";
    EXPECT_FALSE(p.IsDirty());
    EXPECT_EQ(CountLines(log.lines, "Gain 6.0 dB\n"), 2) << "but logged every time";

    // Both NaN writes are rejected: the value stays 6 and the parameter stays clean, but each
    // write logs a line containing NaN.
    v.SetValue(kNaN);
    v.SetCtlValue(kNaN);
    EXPECT_EQ(v.GetValue(), 6.0f);
    EXPECT_FALSE(p.IsDirty());
    EXPECT_EQ(CountLines(log.lines, "NaN"), 2);
}

TEST(FxUIParam, DefaultStaysHereMinAndMaxReachTheParameter)
{
    FxParam p(nullptr, "p", 0.0f, 10.0f, 5.0f, nullptr, false);
    FxUIParam v("P", &pdt_val, 0, &p);
    // The default stays on the view, while the new min and max are also written into the FxParam.
    v.SetDefault(2.0f);
    v.SetMin(1.0f);
    v.SetMax(9.0f);
    EXPECT_EQ(v.GetDefault(), 2.0f);
    EXPECT_EQ(p.def, 5.0f);
    EXPECT_EQ(p.min, 1.0f);
    EXPECT_EQ(p.max, 9.0f);
}

TEST(FxUIParam, DetachedViewStoresItsValueAndTouchesNothingElse)
{
    // A view with no name, display type or parameter only stores values; its texts come out empty
    // and scanning yields 0.
    FxUIParam blank;
    EXPECT_STREQ(blank.GetDispName(), "");
    blank.SetValue(0.5f);
    blank.SetCtlValue(0.25f);
    blank.SetMin(-1.0f);
    blank.CallSetFn();
    EXPECT_EQ(blank.GetValue(), 0.25f);
    char text[16] = "x";
    blank.Display(text, sizeof text);
    EXPECT_STREQ(text, "");
    blank.DisplayName(text, sizeof text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(blank.ScanTextValue("3"), 0.0f);
    blank.DebugPrintParam();
}

TEST(FxUIParam, TextsGoThroughTheDisplayType)
{
    FxUIParam v;
    View(v, -30.0f, 6.0f, 0);
    v.SetPdt(&pdt_dB);
    v.SetValue(-3.5f);
    char text[32];
    v.Display(text, sizeof text);
    EXPECT_STREQ(text, "-3.5 dB");
    v.DisplayValue(text, sizeof text);
    EXPECT_STREQ(text, "-3.5");
    v.DisplayUnits(text, sizeof text);
    EXPECT_STREQ(text, "dB");
    // Display text uses one decimal place, so 1.25 prints as 1.2.
    v.MapParamToDisplayText(1.25f, text, sizeof text);
    EXPECT_STREQ(text, "1.2 dB");
    // A one-byte buffer leaves room only for the terminator.
    v.DisplayName(text, 1);
    EXPECT_STREQ(text, "");
    // Scanning skips leading text to reach the number and clamps it to the range, so 40 becomes 6.
    EXPECT_EQ(v.ScanTextValue("level: -12"), -12.0f);
    EXPECT_EQ(v.ScanTextValue("40"), 6.0f);
    EXPECT_EQ(v.GetValue(), -3.5f) << "scanning sets nothing";
}

TEST(FxUIParam, OwnedNameIsFreedOnce)
{
    // The name comes from LibAlloc, so a view flagged as its owner can free it.
    auto* owned = static_cast<char*>(LibAlloc(8));
    std::strcpy(owned, "Owned");
    FxUIParam v(owned, &pdt_val, kFxUIParamOwnsName, nullptr);
    EXPECT_STREQ(v.GetDispName(), "Owned");
    // The first Release frees the name and clears the ownership flag, so later releases find
    // nothing to free.
    v.Release();
    EXPECT_STREQ(v.GetDispName(), "");
    EXPECT_EQ(v.GetFlags() & kFxUIParamOwnsName, 0u);
    v.Release(); // and the destructor releases a third time, harmlessly
}
