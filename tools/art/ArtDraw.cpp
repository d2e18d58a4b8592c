/*
 * Shared drawing helpers for the generated art: a software-rendered image, vertical gradients,
 * bevelled wells, button faces and LEDs. They also place text by shrinking a font until it fits,
 * then putting the baseline on a whole pixel so that capitals centre on a given y. Callers run Fit
 * first and pass the fitted font to Text.
 */
#include "ArtDraw.h"

#include "ArtPalette.h"

namespace ArtDraw
{
juce::Image NewImage(int width, int height)
{
    // true clears the new image to transparent.
    return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

void FillVertical(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top,
                  juce::Colour bottom)
{
    // Both gradient ends sit at x 0, so colour changes only vertically, reaching the given colours
    // exactly at the area's top and bottom.
    g.setGradientFill(
        juce::ColourGradient(top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false));
    g.fillRect(area);
}

void Well(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour fill, float radius)
{
    const auto box = area.toFloat();
    g.setColour(ArtPalette::wellEdgeLight);
    // The light copy is shifted down half a pixel and the dark one up, both one pixel larger. The
    // dark one is painted second, so the light shows only along the bottom edge, and the fill then
    // covers the middle.
    g.fillRoundedRectangle(box.expanded(1.0f).translated(0.0f, 0.5f), radius + 1.0f);
    g.setColour(ArtPalette::wellEdgeDark);
    g.fillRoundedRectangle(box.expanded(1.0f).translated(0.0f, -0.5f), radius + 1.0f);
    g.setColour(fill);
    g.fillRoundedRectangle(box, radius);
    // A soft shadow under the upper edge makes the box read as sunk.
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.45f), 0.0f, box.getY(),
                                           juce::Colours::transparentBlack, 0.0f, box.getY() + 3.0f,
                                           false));
    // The box is filled again with a gradient running from 45% black at its top to clear 3 pixels
    // down.
    g.fillRoundedRectangle(box, radius);
}

void Face(juce::Graphics& g, juce::Rectangle<float> area, float radius, bool pressed)
{
    g.setColour(ArtPalette::faceEdge);
    // The edge colour fills the whole area, and the face inset by one pixel leaves it showing as a
    // border; the inner radius one less keeps the corners concentric.
    g.fillRoundedRectangle(area, radius);
    const auto inner = area.reduced(1.0f);
    const auto top = pressed ? ArtPalette::facePressedTop : ArtPalette::faceTop;
    const auto bottom = pressed ? ArtPalette::facePressedBottom : ArtPalette::faceBottom;
    g.setGradientFill(
        juce::ColourGradient(top, 0.0f, inner.getY(), bottom, 0.0f, inner.getBottom(), false));
    g.fillRoundedRectangle(inner, radius - 1.0f);
    if (!pressed)
    {
        // A light upper edge: the face stands out of the panel.
        g.setColour(juce::Colours::white.withAlpha(0.16f));
        // The line starts radius-1 in from each side, so it runs only along the straight part of
        // the top edge, between the rounded corners.
        g.fillRect(inner.getX() + radius - 1.0f, inner.getY(),
                   inner.getWidth() - 2.0f * radius + 2.0f, 1.0f);
    }
    else
    {
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        // A pressed face gets a dark line along its top, one pixel in from each side.
        g.fillRect(inner.getX() + 1.0f, inner.getY(), inner.getWidth() - 2.0f, 1.0f);
    }
}

void Led(juce::Graphics& g, juce::Point<float> centre, float radius, bool lit, juce::Colour colour)
{
    const auto dot = juce::Rectangle<float>(radius * 2.0f, radius * 2.0f).withCentre(centre);
    if (lit)
    {
        // The radial glow fades to clear at 2.6 radii, which is exactly the edge of the dot grown
        // by 1.6 radii on each side.
        g.setGradientFill(juce::ColourGradient(colour.withAlpha(0.45f), centre.x, centre.y,
                                               colour.withAlpha(0.0f), centre.x + radius * 2.6f,
                                               centre.y, true));
        g.fillEllipse(dot.expanded(radius * 1.6f));
    }
    g.setColour(juce::Colours::black.withAlpha(0.8f));
    // A black ellipse one pixel wider than the dot outlines it.
    g.fillEllipse(dot.expanded(1.0f));
    const auto core = lit ? colour : ArtPalette::ledOff;
    // The highlight is centred half a radius above the middle, so the dot looks lit from above.
    g.setGradientFill(juce::ColourGradient(core.brighter(lit ? 0.6f : 0.25f), centre.x,
                                           centre.y - radius * 0.5f, core.darker(0.3f), centre.x,
                                           centre.y + radius, true));
    g.fillEllipse(dot);
}

juce::Font Fit(const juce::Font& font, const juce::String& text, float width)
{
    auto fitted = font;
    // Shrinks in 0.25-pixel steps and stops at 6 pixels, even if the text is still wider than
    // width.
    while (fitted.getHeight() > 6.0f && fitted.getStringWidthFloat(text) > width)
        fitted = fitted.withHeight(fitted.getHeight() - 0.25f);
    return fitted;
}

float CapHeight(const juce::Font& font)
{
    // DejaVu's capitals are 1493 of its 2384 units of ascent plus descent.
    return font.getHeight() * 1493.0f / 2384.0f;
}

void Text(juce::Graphics& g, const juce::Font& font, const juce::String& text, float x,
          float centreY, juce::Justification justification, juce::Colour colour)
{
    g.setFont(font);
    g.setColour(colour);
    // Baseline is centreY plus half the cap height, rounded. A 12-pixel font has capitals about
    // 7.52 high, so centreY 20 gives 23.76, which rounds to 24.
    const int baseline = juce::roundToInt(centreY + CapHeight(font) * 0.5f);
    g.drawSingleLineText(text, juce::roundToInt(x), baseline, justification);
}
} // namespace ArtDraw
