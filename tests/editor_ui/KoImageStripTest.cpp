/*
 * Tests KoImageStrip: how load derives its grid from the image size and the column and row counts
 * given, what a failed load leaves, how pickFrame keeps a frame number on the strip, and frame
 * order by column or by row. drawFrame draws the picked frame, whose code CodeAt reads back, so
 * each case checks drawing as well as picking.
 */
#include "EditorUiFixture.h"
#include "LogCapture.h"
#include "LogLines.h"

#include <gtest/gtest.h>

#include <climits>

using namespace ui;

TEST(KoImageStrip, GridFromTheImageAndTheCountsGiven)
{
    const struct
    {
        int w, h, columns, rows;
        int wantColumns, wantRows, frameW, frameH;
    } cases[] = {
        {20, 80, 1, 0, 1, 4, 20, 20}, // square frames down one column
        {40, 40, 0, 2, 2, 2, 20, 20}, // square frames along two rows
        {30, 60, 3, 2, 3, 2, 10, 30}, // both given
        {30, 60, 0, 0, 1, 1, 30, 60}, // neither: one frame
        // Frames wider than tall in one column would make no row at all.
        {80, 20, 1, 0, 1, 1, 80, 20},
        {20, 80, 0, 1, 1, 1, 20, 80},
        {20, 80, -3, 0, 1, 1, 20, 80},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.columns << "," << c.rows);
        KoImageStrip strip;
        // Set before loading to show that load resets it to 0 and resets usedFrames to the frame
        // count.
        strip.firstFrame = 3;
        strip.load(WritePng(juce::Image(juce::Image::ARGB, c.w, c.h, true), "grid.png"), c.columns,
                   c.rows);
        EXPECT_EQ(strip.columns, c.wantColumns);
        EXPECT_EQ(strip.rows, c.wantRows);
        EXPECT_EQ(strip.frameWidth, c.frameW);
        EXPECT_EQ(strip.frameHeight, c.frameH);
        EXPECT_EQ(strip.frameCount, c.wantColumns * c.wantRows);
        EXPECT_EQ(strip.usedFrames, strip.frameCount);
        EXPECT_EQ(strip.firstFrame, 0);
    }
}

TEST(KoImageStrip, UnreadableImageIsLoggedAndLeavesABlankFrame)
{
    const juce::File garbage = juce::File(juce::String(TestHomeDir())).getChildFile("garbage.png");
    garbage.replaceWithText("not an image");
    const juce::File missing = garbage.getSiblingFile("missing.png");
    for (const auto& file : {missing, garbage})
    {
        SCOPED_TRACE(file.getFileName());
        LogCapture log;
        gKoLogLevel = 1;
        KoImageStrip strip;
        // A good image is loaded first, so the failed load must replace that four-frame grid.
        strip.load(WritePng(StripImage(4, 8, 6), "good.png"), 1, 4);
        strip.load(file, 1, 4);
        EXPECT_EQ(
            CountLines(log.lines, "image load failed: " + file.getFullPathName().toStdString()), 1);
        EXPECT_FALSE(strip.image.isValid());
        // After a failure the grid is one frame, so later frame picks have something to clamp to.
        EXPECT_EQ(strip.frameCount, 1);
        EXPECT_EQ(strip.usedFrames, 1);
        EXPECT_EQ(strip.columns * strip.rows, 1);

        // Widgets on it draw nothing and do not fail.
        juce::Image out(juce::Image::ARGB, 10, 10, true);
        juce::Graphics g(out);
        // Frame 3 on the blank one-frame strip must draw nothing and not fail.
        strip.drawFrame(g, 3, {0, 0, 10, 10});
        EXPECT_EQ(CodeAt(out, 5, 5), -1);
    }
}

TEST(KoImageStrip, FramePickedStaysOnTheStrip)
{
    KoImageStrip strip = LoadStrip(4);
    const struct
    {
        int first, used, n, want;
    } cases[] = {
        {0, 4, 2, 2}, {0, 4, 9, 3}, {0, 4, -1, 0}, {1, 4, 2, 3},       {1, 4, 3, 3},
        {5, 4, 0, 3}, {0, 2, 1, 1}, {-3, 4, 1, 0}, {0, 4, INT_MAX, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.used << " " << c.n);
        strip.firstFrame = c.first;
        strip.usedFrames = c.used;
        EXPECT_EQ(strip.pickFrame(c.n), c.want);
        juce::Image out(juce::Image::ARGB, 8, 6, true);
        juce::Graphics g(out);
        strip.drawFrame(g, c.n, {0, 0, 8, 6});
        EXPECT_EQ(CodeAt(out, 4, 3), c.want);
    }
}

TEST(KoImageStrip, FrameOrderByColumnOrByRow)
{
    for (const bool rowMajor : {false, true})
    {
        KoImageStrip strip;
        // The image's frames are laid out in the given order, and the strip is told the same
        // order, so frame f must show code f either way.
        strip.load(WritePng(StripImage(6, 5, 5, 3, rowMajor), "grid6.png"), 3, 2);
        strip.rowMajor = rowMajor;
        for (int f = 0; f < 6; ++f)
        {
            juce::Image out(juce::Image::ARGB, 5, 5, true);
            juce::Graphics g(out);
            strip.drawFrame(g, f, {0, 0, 5, 5});
            EXPECT_EQ(CodeAt(out, 2, 2), f) << rowMajor;
        }
    }
}
