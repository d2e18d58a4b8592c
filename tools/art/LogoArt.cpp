/*
 * Draws the About logo on a 254 x 114 transparent image: a wave mark on the left, and the product
 * name with the maker's name beneath it on the right. The name is fitted once, and both of its
 * parts are drawn in that same font, so the accent "6" lands where "BRIMLINE " ends.
 */
#include "LogoArt.h"

#include "ArtDraw.h"
#include "ArtPalette.h"

#include <cmath>

namespace LogoArt
{
namespace
{
// A swelling wave whose crests are flattened on the ceiling.
void Mark(juce::Graphics& g, juce::Rectangle<float> box)
{
    // Ceiling and floor lie 22% in from the top and bottom. For the 66-high box these are 38.52
    // and 75.48, around a middle of 57.
    const float ceiling = box.getY() + box.getHeight() * 0.22f;
    const float floor = box.getBottom() - box.getHeight() * 0.22f;
    const float mid = box.getCentreY();
    juce::Path wave;
    const int steps = 160;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = (float)i / (float)steps;
        // The swell runs from 0.3 at the ends to 1.6 in the middle. Peaks beyond the ceiling or
        // floor are clamped flat against those lines, across 3.5 periods of the wave.
        const float swell = 0.3f + 1.3f * std::sin(juce::MathConstants<float>::pi * t);
        float y =
            mid - swell * (mid - ceiling) * std::sin(juce::MathConstants<float>::twoPi * 3.5f * t);
        y = juce::jlimit(ceiling, floor, y);
        const float x = box.getX() + t * box.getWidth();
        if (i == 0)
            wave.startNewSubPath(x, y);
        else
            wave.lineTo(x, y);
    }
    g.setColour(juce::Colours::white.withAlpha(0.92f));
    g.strokePath(wave, juce::PathStrokeType(3.0f, juce::PathStrokeType::curved,
                                            juce::PathStrokeType::rounded));
    g.setColour(ArtPalette::accent);
    // The bars reach 4 pixels beyond the box on each side and stop 2 pixels outside ceiling and
    // floor. Half of the 3-pixel stroke reaches 1.5 past the flattened crests, which leaves a
    // half-pixel gap.
    g.fillRoundedRectangle(box.getX() - 4.0f, ceiling - 4.5f, box.getWidth() + 8.0f, 2.5f, 1.25f);
    g.fillRoundedRectangle(box.getX() - 4.0f, floor + 2.0f, box.getWidth() + 8.0f, 2.5f, 1.25f);
}
} // namespace

juce::Image Draw(const ArtFonts& fonts)
{
    auto image = ArtDraw::NewImage(254, 114);
    juce::Graphics g(image);
    Mark(g, {14.0f, 24.0f, 58.0f, 66.0f});

    const float x = 88.0f;
    // The fit is measured on the whole "BRIMLINE 6" within 254-88-8=158 pixels.
    const auto name = ArtDraw::Fit(fonts.Title(30.0f).withExtraKerningFactor(0.04f), "BRIMLINE 6",
                                   254.0f - x - 8.0f);
    const float centreY = 50.0f;
    ArtDraw::Text(g, name, "BRIMLINE", x, centreY, juce::Justification::left, juce::Colours::white);
    // The measured width includes the trailing space, so it sets the gap before the "6".
    const float sixX = x + name.getStringWidthFloat("BRIMLINE ");
    ArtDraw::Text(g, name, "6", sixX, centreY, juce::Justification::left, ArtPalette::accent);
    ArtDraw::Text(g, fonts.Label(11.0f).withExtraKerningFactor(0.35f), "KOVARO", x + 1.0f, 74.0f,
                  juce::Justification::left, juce::Colour(0xffd7dbe0));
    return image;
}
} // namespace LogoArt
