/*
 * Draws the toggle and step-button film strips and appends them to the list of files to write.
 * Each toggle strip has four frames sized to the bounds its button gets in ArtLayout, with frame
 * numbers mapped to on and pressed by ToggleFrameOf. The step button is a square two-frame strip,
 * normal and pressed.
 */
#include "ButtonArt.h"

#include "ArtLayout.h"
#include "ArtPalette.h"
#include "ArtStrip.h"

namespace ButtonArt
{
namespace
{
void Toggle(juce::Graphics& g, int width, int height, const juce::String& text,
            const ArtFonts& fonts, ToggleFrame state)
{
    // The face is inset 1 pixel at the sides and 2 at top and bottom, leaving a transparent
    // margin; a 58x32 button gets a 56x28 face at (1,2).
    const auto face = juce::Rectangle<float>(1.0f, 2.0f, (float)width - 2.0f, (float)height - 4.0f);
    ArtDraw::Face(g, face, 4.0f, state.pressed);
    // Pressed frames move the LED and the text down a pixel, so the contents look pushed in.
    const float shift = state.pressed ? 1.0f : 0.0f;
    const float centreY = face.getCentreY() + shift;
    const float ledX = face.getX() + 9.0f;
    ArtDraw::Led(g, {ledX, centreY}, 3.0f, state.on, ArtPalette::accent);
    const auto ink = state.on ? ArtPalette::accentText : ArtPalette::label;
    const float left = ledX + 6.0f;
    // For the 58-wide limiter button the face runs from 1 to 57, the LED sits at 10 and the text
    // starts at 16, so room is 57-4-16=37 and the text centres at 34.5.
    const float room = face.getRight() - 4.0f - left;
    const auto font = ArtDraw::Fit(fonts.Label(10.5f), text, room);
    ArtDraw::Text(g, font, text, left + room * 0.5f, centreY,
                  juce::Justification::horizontallyCentred, ink);
}

juce::Image ToggleStrip(juce::Rectangle<int> bounds, const juce::String& text,
                        const ArtFonts& fonts)
{
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();
    // ToggleFrameOf(4, f) makes frame 0 off, 1 off pressed, 2 on and 3 on pressed.
    return ArtStrip(w, h, 4,
                    [&](juce::Graphics& g, int f)
                    { Toggle(g, w, h, text, fonts, ToggleFrameOf(4, f)); });
}

void StepButton(juce::Graphics& g, int size, bool pressed)
{
    // A 3-pixel margin all round: a 32-pixel button has a 26x26 face.
    const auto face = juce::Rectangle<float>(3.0f, 3.0f, (float)size - 6.0f, (float)size - 6.0f);
    ArtDraw::Face(g, face, 4.0f, pressed);
    const float shift = pressed ? 1.0f : 0.0f;
    const float cx = face.getCentreX();
    const float cy = face.getCentreY() + shift;
    g.setColour(pressed ? ArtPalette::accentText : ArtPalette::label);
    juce::Path up;
    // The arrows span 2 to 7 pixels above and below the centre. The down arrow is painted at 55%
    // alpha, so the up arrow stands out.
    up.addTriangle(cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy - 7.0f);
    juce::Path down;
    down.addTriangle(cx - 4.0f, cy + 2.0f, cx + 4.0f, cy + 2.0f, cx, cy + 7.0f);
    g.fillPath(up);
    g.setColour((pressed ? ArtPalette::accentText : ArtPalette::label).withAlpha(0.55f));
    g.fillPath(down);
}
} // namespace

void Add(ArtFiles& files, const ArtFonts& fonts)
{
    files.push_back({"Kovaro_STANDARD_enablebutton.png",
                     ToggleStrip(ArtLayout::limiterEnable, "ACTIVE", fonts)});
    files.push_back({"Kovaro_AUTO_button.png", ToggleStrip(ArtLayout::autoRelease, "AUTO", fonts)});
    files.push_back(
        {"Kovaro_STANDARD_mutebutton.png", ToggleStrip(ArtLayout::muteDither, "MUTE", fonts)});

    // The strip is square, using bitsButton's width for both sides.
    const int size = ArtLayout::bitsButton.getWidth();
    files.push_back({"Kovaro_Standards_SelectButton.png",
                     ArtStrip(size, size, 2,
                              [&](juce::Graphics& g, int f)
                              { StepButton(g, size, ToggleFrameOf(2, f).pressed); })});
}
} // namespace ButtonArt
