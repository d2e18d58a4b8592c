/*
 * Paints KoMeterBar components into images and checks which pixels come out lit, using a generated
 * meter image whose green channel codes each pixel's row or column. Before each test the fixture
 * writes that image under the name the bar's parameter points at, and removes it afterwards. It
 * also holds the meter clock still for the whole life of each test. Level and peak holders take dB
 * readings, and the bar places them on the seven-point gScale. The painted middle column is then
 * compared with the rows the scale predicts. Further tests cover a horizontal bar, readings that
 * are not numbers, raw out-of-range holder values and a missing image.
 */
#include "KoMeterBar.h"
#include "EditorUiFixture.h"
#include "GuiImage.h"
#include "KoMeterClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The meter holders read a clock that stands still.
class StoppedMeterClock
{
public:
    // Keeps the clock function KoMeterClockSet returns when the fixed one goes in, and the
    // destructor sets that function back; copies are deleted so two objects can never restore the
    // same function.
    StoppedMeterClock() : previous(KoMeterClockSet([] { return 100.0; })) {}
    ~StoppedMeterClock() { KoMeterClockSet(previous); }
    StoppedMeterClock(const StoppedMeterClock&) = delete;
    StoppedMeterClock& operator=(const StoppedMeterClock&) = delete;

private:
    KoMeterClockFn previous;
};

// The product's scale: -36 dB at the start of the bar to 0 dB at its end.
TableXYEntry gScale[7] = {{0.0f, -36.0f}, {1.0f / 6.0f, -30.0f}, {1.0f / 3.0f, -24.0f},
                          {0.5f, -18.0f}, {2.0f / 3.0f, -12.0f}, {5.0f / 6.0f, -6.0f},
                          {1.0f, 0.0f}};

// The file name the fixture writes the coded image under and every Param points the bar at.
const char* const kImage = "TestMeterBar.png";

// A lit meter image whose green channel tells the row (or column) a pixel
// came from, so that a drawn slice shows which part of the image it copied.
juce::Image CodedImage(int w, int h, bool horizontal)
{
    // The true argument clears the image to transparent first. Green holds the coordinate cast to
    // 8 bits, which stays unique only while the coded side is at most 256 pixels; the 144-pixel
    // bars here fit.
    juce::Image image(juce::Image::ARGB, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt(x, y,
                             juce::Colour((juce::uint8)200, (juce::uint8)(horizontal ? x : y),
                                          (juce::uint8)50, (juce::uint8)255));
    return image;
}

class MeterBar : public testing::Test
{
protected:
    // Each test starts from a vertical 11 x 144 image, the size the bars below are given, so one
    // image row stands for one bar row.
    void SetUp() override { WriteGuiImage(kImage, CodedImage(11, 144, false)); }
    void TearDown() override { RemoveGuiImage(kImage); }

    // Seven is the number of entries in gScale; horizontal defaults to false, so most tests build
    // a vertical bar.
    static KoMeterBarParam Param(bool fromEnd, bool horizontal = false)
    {
        return {kImage, horizontal, fromEnd, true, gScale, 7};
    }

    // The rows (top-down) of a vertical bar that were drawn, each checked to
    // hold the same row of the meter image.
    static std::vector<int> LitRows(const juce::Image& image)
    {
        std::vector<int> rows;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            // Column 5 is the middle of the 11-pixel-wide bar. A transparent pixel counts as
            // unlit; a lit one must carry its own row in green, so the bar copied the image row in
            // place rather than scaling or shifting it.
            const juce::Colour c = image.getPixelAt(5, y);
            if (c.getAlpha() == 0)
                continue;
            EXPECT_EQ(c.getGreen(), y) << "row " << y << " copied from elsewhere";
            rows.push_back(y);
        }
        return rows;
    }

    static std::vector<int> Range(int from, int to, int extra = -1)
    {
        std::vector<int> rows;
        for (int y = from; y < to; ++y)
            rows.push_back(y);
        // Rows from..to-1, then extra when it is not negative; extra goes last and out of order,
        // so callers that pass it sort before comparing.
        if (extra >= 0)
            rows.push_back(extra);
        return rows;
    }

    // Built before each test body and destroyed after it, so every holder in a test reads the
    // stopped clock and the earlier clock comes back afterwards.
    StoppedMeterClock clock;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace

TEST_F(MeterBar, LightsTheScaledSliceAndThePeakLineOfA144PixelBar)
{
    // Heights come from gScale and count from the bottom for a rising bar: -18 dB sits at 0.5, so
    // 0.5 x 144 = 72 rows light, rows 72..143. A peak line lights the one row at its height: -12
    // dB at 2/3 is 96 up, row 144 - 96 = 48. A hanging bar lights from the top what lies above the
    // reading: -6 dB at 5/6 leaves 144/6 = 24 rows, 0..23, with its peak line on row 23. -36 dB is
    // the scale's start, so nothing there has a row.
    const struct
    {
        const char* name;
        bool fromEnd;
        float barDb;
        float peakDb; // NaN: no peak holder
        std::vector<int> rows;
    } cases[] = {
        {"rising, -18 dB", false, -18.0f, kNaN, Range(72, 144)},
        {"rising, -36 dB", false, -36.0f, kNaN, {}},
        {"rising, below the scale", false, -144.0f, kNaN, {}},
        {"rising, 0 dB", false, 0.0f, kNaN, Range(0, 144)},
        {"rising, above the scale", false, 6.0f, kNaN, Range(0, 144)},
        {"peak line at -18 dB: row 71..72 from the bottom", false, -36.0f, -18.0f, {72}},
        {"peak line above a lit bar", false, -24.0f, -12.0f, Range(96, 144, 48)},
        {"peak line at -36 dB has no row", false, -36.0f, -36.0f, {}},
        {"hanging, 0 dB", true, 0.0f, kNaN, {}},
        {"hanging, -6 dB", true, -6.0f, kNaN, Range(0, 24)},
        {"hanging, -36 dB", true, -36.0f, kNaN, Range(0, 144)},
        {"hanging peak line at -6 dB", true, 0.0f, -6.0f, {23}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Fresh holders for each case keep one case's held reading out of the next.
        KoValidMeterVal level(-96.0f, 200);
        KoPeakIndMeterVal peak(-96.0f, 500, true, 24.0f);
        level.SetVal(c.barDb, true);
        peak.SetVal(c.peakDb, true);
        const KoMeterBarParam param = Param(c.fromEnd);
        // A NaN peak in the table means the bar is built with no peak holder at all.
        KoMeterBar bar(&param, &level, std::isnan(c.peakDb) ? nullptr : &peak);
        bar.setSize(11, 144);
        auto rows = LitRows(ui::Paint(bar));
        // Both lists are sorted because a peak line above a lit bar is listed after its range.
        std::sort(rows.begin(), rows.end());
        auto expected = c.rows;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rows, expected);
    }
}

TEST_F(MeterBar, AHorizontalBarGrowsFromTheLeft)
{
    // Replaces the fixture's vertical image with a 144 x 11 one coded by column, under the same
    // name, before the bar loads it.
    WriteGuiImage(kImage, CodedImage(144, 11, true));
    KoValidMeterVal level(-96.0f, 200);
    level.SetVal(-18.0f, true);
    const KoMeterBarParam param = Param(false, true);
    KoMeterBar bar(&param, &level, nullptr);
    bar.setSize(144, 11);
    const juce::Image image = ui::Paint(bar);
    for (int x = 0; x < 144; ++x)
    {
        const juce::Colour c = image.getPixelAt(x, 5);
        // -18 dB is halfway along the scale, so exactly the left 72 columns are lit and each
        // carries its own column in green.
        EXPECT_EQ(c.getAlpha() != 0, x < 72) << x;
        if (c.getAlpha() != 0)
        {
            EXPECT_EQ(c.getGreen(), x);
        }
    }
}

TEST_F(MeterBar, ReadingsThatAreNotNumbersChangeNothing)
{
    KoValidMeterVal level(-96.0f, 200);
    KoPeakIndMeterVal peak(-96.0f, 500, true, 24.0f);
    level.SetVal(-18.0f, true);
    peak.SetVal(-12.0f, true);
    const KoMeterBarParam param = Param(false);
    KoMeterBar bar(&param, &level, &peak);
    bar.setSize(11, 144);
    const juce::Image before = ui::Paint(bar);
    // NaN and both infinities go to both holders; the picture must still match the one painted at
    // -18 dB with a -12 dB peak, so the holders drop every one of them.
    for (float bad : {kNaN, kInf, -kInf})
    {
        level.SetVal(bad, true);
        peak.SetVal(bad, true);
    }
    EXPECT_TRUE(SamePixels(ui::Paint(bar), before));
}

TEST_F(MeterBar, ValuesBeyondTheScaleAreHeldToTheBarBeforeTheyBecomePixels)
{
    // A holder of another kind may hand over anything; the bar stays within
    // itself whatever it reads.
    struct Raw : KoMeterVal
    {
        Raw() : KoMeterVal(-96.0f, false) {}
        // Stores any value unchecked, unlike the valid holder, so only the bar itself can keep the
        // picture in range: +inf and 3e38 fill all 144 rows, NaN and -inf light none.
        void SetVal(float v, bool) override { val = v; }
        void Reset() override { val = resetVal; }
    };
    const struct
    {
        float db;
        std::vector<int> rows;
    } cases[] = {{kNaN, {}}, {kInf, Range(0, 144)}, {-kInf, {}}, {3.0e38f, Range(0, 144)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.db);
        Raw level;
        Raw peak;
        level.SetVal(c.db, true);
        peak.SetVal(c.db, true);
        const KoMeterBarParam param = Param(false);
        KoMeterBar bar(&param, &level, &peak);
        bar.setSize(11, 144);
        // LitRows reports each row once, so a peak line over a full bar adds no row and the result
        // needs no sort.
        EXPECT_EQ(LitRows(ui::Paint(bar)), c.rows);
    }
}

TEST_F(MeterBar, AMissingImageLeavesTheBarBlank)
{
    // The image goes before the bar is built, so even a 0 dB reading, which would light the whole
    // bar, paints nothing.
    RemoveGuiImage(kImage);
    KoValidMeterVal level(-96.0f, 200);
    level.SetVal(0.0f, true);
    const KoMeterBarParam param = Param(false);
    KoMeterBar bar(&param, &level, nullptr);
    bar.setSize(11, 144);
    EXPECT_TRUE(LitRows(ui::Paint(bar)).empty());
}
