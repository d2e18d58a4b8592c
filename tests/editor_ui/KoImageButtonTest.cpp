/*
 * Tests KoImageButton's choice of strip frame by button state and strip size, and KoImageKnob's
 * mapping of a slider position to a frame. FrameShown paints into a transparent image and reads
 * the frame code at its centre; −1 there means nothing was drawn.
 */
#include "KoImageButton.h"
#include "EditorUiFixture.h"
#include "KoImageKnob.h"
#include "KoLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ui;

namespace
{
int FrameShown(KoImageButton& b, bool highlighted, bool down)
{
    juce::Image out(juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
    juce::Graphics g(out);
    b.paintButton(g, highlighted, down);
    return CodeAt(out, b.getWidth() / 2, b.getHeight() / 2);
}
} // namespace

TEST(KoImageButton, FrameForEachStateAndStripSize)
{
    // Frames shown for: normal, over, pressed, disabled; then the same with
    // the toggle state on.
    const struct
    {
        int frames;
        int off[4];
        int on[4];
    } cases[] = {
        {2, {0, 0, 1, 0}, {1, 1, 1, 1}},
        {4, {0, 0, 1, 0}, {2, 2, 3, 2}},
        {8, {0, 1, 2, 3}, {4, 5, 6, 7}},
        {3, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.frames);
        KoImageStrip strip = LoadStrip(c.frames);
        KoImageButton b(&strip);
        b.setSize(16, 12); // drawn scaled from the 8 x 6 frame
        EXPECT_FALSE(b.getWantsKeyboardFocus());
        for (const bool on : {false, true})
        {
            b.setToggleState(on, juce::dontSendNotification);
            const int* want = on ? c.on : c.off;
            b.setEnabled(true);
            EXPECT_EQ(FrameShown(b, false, false), want[0]) << on;
            EXPECT_EQ(FrameShown(b, true, false), want[1]) << on;
            EXPECT_EQ(FrameShown(b, true, true), want[2]) << on;
            b.setEnabled(false);
            EXPECT_EQ(FrameShown(b, true, true), want[3]) << on;
            // This flag makes a disabled button show the normal frame of its toggle state.
            b.disabledUsesNormalFrame = true;
            EXPECT_EQ(FrameShown(b, true, true), want[0]) << on;
            b.disabledUsesNormalFrame = false;
        }
    }
}

TEST(KoImageButton, DisabledParentDisablesTheButton)
{
    KoImageStrip strip = LoadStrip(8);
    juce::Component parent;
    KoImageButton b(&strip);
    b.setSize(8, 6);
    parent.addChildComponent(b);
    parent.setEnabled(false);
    // A disabled parent makes the button show its own disabled frame, 3, without the button itself
    // being disabled.
    EXPECT_EQ(FrameShown(b, false, false), 3);
}

TEST(KoImageKnob, PositionPicksAFrameOnTheStrip)
{
    KoImageStrip strip = LoadStrip(8);
    KoImageKnob knob(&strip);
    knob.setSize(8, 6);
    KoLookAndFeel lf;
    const struct
    {
        float pos;
        int frame;
    } cases[] = {{0.0f, 0},  {0.5f, 4}, {0.99f, 7},    {1.0f, 7},     {7.0f, 7},
                 {-2.0f, 0}, {NAN, 0},  {INFINITY, 7}, {-INFINITY, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(knob.frameFor(c.pos), c.frame);
        juce::Image out(juce::Image::ARGB, 8, 6, true);
        juce::Graphics g(out);
        // The look-and-feel must draw the same frame that frameFor picks.
        lf.drawRotarySlider(g, 0, 0, 8, 6, c.pos, 0.0f, 1.0f, knob);
        EXPECT_EQ(CodeAt(out, 4, 3), c.frame);
    }

    // Disabled, or without a strip: nothing drawn.
    knob.setEnabled(false);
    juce::Image out(juce::Image::ARGB, 8, 6, true);
    juce::Graphics g(out);
    lf.drawRotarySlider(g, 0, 0, 8, 6, 0.5f, 0.0f, 1.0f, knob);
    KoImageKnob bare;
    bare.setSize(8, 6);
    lf.drawRotarySlider(g, 0, 0, 8, 6, 0.5f, 0.0f, 1.0f, bare);
    // The disabled knob and the stripless knob both drew into one image, and it is still blank.
    EXPECT_EQ(CodeAt(out, 4, 3), -1);
}
