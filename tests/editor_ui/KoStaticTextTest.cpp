#include "KoStaticText.h"
#include "EditorUiFixture.h"

#include <gtest/gtest.h>

using namespace ui;

TEST(KoFontStrip, LaidOutOnTheWidthTable)
{
    KoFontStrip font(FontFile());
    EXPECT_EQ(font.height, 10);
    EXPECT_EQ(font.spacing, 0);
    EXPECT_EQ(font.offsets[0], 0);
    EXPECT_EQ(font.offsets[94] + gKoFontWidths[94], 567);
    EXPECT_EQ(font.textWidth("1.5 dB"), 33);
    font.spacing = -1;
    EXPECT_EQ(font.textWidth("1.5 dB"), 27);

    // A font that cannot be read has no height, and texts drawn with it show
    // nothing.
    KoFontStrip missing(FontFile().getSiblingFile("no-font.png"));
    EXPECT_EQ(missing.height, 0);
    KoStaticText t(&missing);
    t.setSize(40, 15);
    t.text = "1.5 dB";
    EXPECT_EQ(ReadText(Paint(t), 7).x, -1);
}

TEST(KoStaticText, JustifiedInItsBox)
{
    KoFontStrip font(FontFile());
    const struct
    {
        int hJust, vJust, x, y;
    } cases[] = {
        {1, 1, 3, 2}, // the constructor's choice
        {0, 0, 0, 0},
        {2, 2, 7, 5},
        {2, 0, 7, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.hJust << "," << c.vJust);
        KoStaticText t(&font);
        t.setSize(40, 15);
        t.text = "1.5 dB";
        if (c.hJust != 1 || c.vJust != 1)
        {
            t.setHJust(c.hJust);
            t.setVJust(c.vJust);
        }
        const juce::Image img = Paint(t);
        const Drawn d = ReadText(img, c.y);
        EXPECT_EQ(d.x, c.x);
        EXPECT_EQ(d.text, "1.5 dB");
        EXPECT_EQ(CodeAt(img, c.x, c.y - 1), -1); // the glyphs start at y
    }
}

TEST(KoStaticText, EllipsisCutsAtWholeCharacters)
{
    KoFontStrip font(FontFile());
    const struct
    {
        int width;
        const char* shown;
    } cases[] = {
        {45, "-12.5 dB"},                                          // fits exactly
        {44, "-12.5..."}, {30, "-12..."}, {15, "..."}, {8, "..."}, // narrower than the three dots
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        KoStaticText t(&font);
        t.setSize(c.width, 10);
        t.setHJust(0);
        t.text = "-12.5 dB";
        t.ellipsis = true;
        EXPECT_EQ(t.displayedText(), c.shown);
        if (c.width >= 15)
        {
            EXPECT_EQ(ReadText(Paint(t), 5).text, c.shown);
        }
    }

    // Without ellipsis (the start state) the text is drawn in full, clipped.
    KoStaticText t(&font);
    EXPECT_FALSE(t.ellipsis);
    t.setSize(30, 10);
    t.setHJust(0);
    t.text = "-12.5 dB";
    EXPECT_EQ(t.displayedText(), "-12.5 dB");
    EXPECT_EQ(ReadText(Paint(t), 5).text, "-12.5 "); // the space cut at the edge
}

TEST(KoStaticText, BytesWithoutAGlyphShowAsSpaces)
{
    KoFontStrip font(FontFile());
    KoStaticText t(&font);
    t.setSize(200, 10);
    t.setHJust(0);
    // A tab, DEL and the two bytes of an e with acute accent.
    t.text = juce::String::fromUTF8("a\tb\x7f"
                                    "c\xc3\xa9"
                                    "d");
    EXPECT_EQ(ReadText(Paint(t), 5).text, "a b c  d");
    EXPECT_EQ(font.textWidth(t.text), font.textWidth("a b c  d"));
}
