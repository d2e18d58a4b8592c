/*
 * Checks KoPeakText, a readout that holds the extreme of the dB readings it is given, formats that
 * reading and picks one of two font strips. It also checks KoPeakResetCtl, which asks its editor
 * to reset a group of readouts. The two fonts differ only in glyph green, so a painted image shows
 * which one was used. Reset sets the starting reading, Process keeps the highest reading (the
 * lowest when inverted), and a mouse press on the readout resets it.
 */
#include "KoPeakText.h"
#include "EditorUiFixture.h"
#include "GuiImage.h"
#include "KoPeakResetCtl.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
class PeakText : public testing::Test
{
protected:
    // Told apart by the green of their glyphs.
    KoFontStrip normal{ui::FontFile(9, 0x40)};
    KoFontStrip over{ui::FontFile(9, 0xc0)};
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace

TEST(PeakTextFormat, RoundsToTheTenthBelowTenDbAndToTheDbAbove)
{
    const struct
    {
        float db;
        const char* text;
    } cases[] = {{-0.04f, "0"},   {0.04f, "0"},      {-3.46f, "-3.5"},
                 {0.2f, "0.2"},   {-9.94f, "-9.9"},  {-9.96f, "-10"},
                 {-96.0f, "-96"}, {-144.0f, "-144"}, {12.4f, "12"}};
    for (const auto& c : cases)
        EXPECT_EQ(KoPeakText::FormatDb(c.db), c.text) << c.db;
}

TEST_F(PeakText, KeepsTheHighestReadingAndTurnsToTheOverFontAboveZero)
{
    KoPeakText t(&normal, &over);
    t.setSize(30, 15);
    t.Reset();
    EXPECT_EQ(t.text, "-96");
    t.Process(-12.0f);
    // -20 after -12 is lower, so the held reading stays -12.
    t.Process(-20.0f);
    EXPECT_EQ(t.text, "-12");
    EXPECT_EQ(t.font, &normal);

    // Above 0 dB the readout switches to the over font.
    t.Process(0.3f);
    EXPECT_EQ(t.text, "0.3");
    EXPECT_EQ(t.font, &over);
    const juce::Image image = ui::Paint(t);
    EXPECT_EQ(ui::ReadText(image, 7).text, "0.3");
    // Row 7 and pixel (15, 7) fall on the glyphs of the 30 x 15 readout; green 0xc0 belongs to the
    // over font.
    EXPECT_EQ(image.getPixelAt(15, 7).getGreen(), 0xc0);
    t.Process(0.1f); // lower: the over font and its reading stay
    EXPECT_EQ(t.text, "0.3");

    // A press anywhere on the readout resets text, font and held value together.
    t.mouseDown(ui::Mouse(t, {1, 1}, {1, 1}));
    EXPECT_EQ(t.text, "-96");
    EXPECT_EQ(t.font, &normal);
    EXPECT_FLOAT_EQ(t.held, -96.0f);
}

TEST_F(PeakText, AnInvertedReadoutKeepsTheDeepestReductionAndResetsToZero)
{
    KoPeakText t(&normal, &over, true);
    t.Reset();
    EXPECT_EQ(t.text, "0");
    t.Process(-6.0f);
    // Inverted keeps the lowest: -2 after -6 does not replace it, and -6 is under 10 in size, so
    // it keeps its decimal.
    t.Process(-2.0f);
    EXPECT_EQ(t.text, "-6.0");
    t.Reset();
    EXPECT_EQ(t.text, "0");
}

TEST_F(PeakText, BlankSettingsHideTheResetAndTheReadingsUpToZero)
{
    // With both trailing flags set, readings up to 0 dB show nothing, so even the reset value is
    // blank.
    KoPeakText t(&normal, &over, false, true, true);
    t.Reset();
    EXPECT_EQ(t.text, "");
    t.Process(-3.0f);
    EXPECT_EQ(t.text, "");
    t.Process(1.5f);
    EXPECT_EQ(t.text, "1.5");
}

TEST_F(PeakText, ReadingsThatAreNotNumbersAreNeverTaken)
{
    KoPeakText t(&normal, &over);
    t.Reset();
    t.Process(-12.0f);
    // NaN and both infinities leave the held reading, the text and the font alone.
    for (float bad : {kNaN, kInf, -kInf})
        t.Process(bad);
    EXPECT_EQ(t.text, "-12");
    EXPECT_FLOAT_EQ(t.held, -12.0f);
    EXPECT_EQ(t.font, &normal);

    KoPeakText inverted(&normal, &over, true);
    inverted.Reset();
    // For an inverted readout -inf would be the deepest reading of all, yet it is still refused.
    inverted.Process(-kInf);
    EXPECT_EQ(inverted.text, "0");
}

namespace
{
class ResetRecorder : public KoEditor
{
public:
    using KoEditor::KoEditor;
    // Records the group index each press asks for, in the order of the presses.
    void resetPeakText(int index) override { resets.push_back(index); }
    std::vector<int> resets;
};
} // namespace

TEST(PeakResetCtl, APressAsksTheEditorToResetItsGroup)
{
    Ri6Processor processor;
    ResetRecorder editor(processor);
    KoPeakResetCtl inputs(editor, 0);
    KoPeakResetCtl outputs(editor, 1);
    // Outputs is pressed first, so the record reads 1 then 0: each control passes its own index.
    outputs.mouseDown(ui::Mouse(outputs, {1, 1}, {1, 1}));
    inputs.mouseDown(ui::Mouse(inputs, {1, 1}, {1, 1}));
    EXPECT_EQ(editor.resets, (std::vector<int>{1, 0}));
    // It draws nothing over the readouts beneath it.
    inputs.setSize(71, 15);
    // A cleared ARGB image of the same size is fully transparent.
    EXPECT_TRUE(SamePixels(ui::Paint(inputs), juce::Image(juce::Image::ARGB, 71, 15, true)));
}
