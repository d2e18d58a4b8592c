/*
 * Draws the fader thumbs into their own images. Pointer draws one right-pointing shape, and a
 * mirrored transform turns it into the left-pointing variant. Cap draws the release fader's ridged
 * cap. Both put a light line on the middle row, where the value sits. Add stores three images:
 * both pointers and the cap.
 */
#include "ThumbArt.h"

#include "ArtDraw.h"
#include "ArtLayout.h"
#include "ArtPalette.h"

namespace ThumbArt
{
namespace
{
juce::Image Pointer(bool pointsRight)
{
    const int s = ArtLayout::pointerSize;
    auto image = ArtDraw::NewImage(s, s);
    juce::Graphics g(image);
    // Mirrors about the image's vertical centre: x becomes s - x, so the right-pointing path needs
    // no second copy.
    if (!pointsRight)
        g.addTransform(juce::AffineTransform::scale(-1.0f, 1.0f).translated((float)s, 0.0f));

    // The centre of pixel row s/2. For example, with s = 15 the tip sits at y 7.5, the middle of
    // row 7.
    const float mid = (float)(s / 2) + 0.5f;
    juce::Path body;
    body.startNewSubPath(0.5f, 1.5f);
    body.lineTo(7.5f, 1.5f);
    body.lineTo(14.0f, mid);
    body.lineTo(7.5f, (float)s - 1.5f);
    body.lineTo(0.5f, (float)s - 1.5f);
    body.closeSubPath();
    const auto rounded = body.createPathWithRoundedCorners(1.5f);

    // The outline is stroked before the fill, so the fill covers the stroke's inner half and
    // leaves a thin dark rim outside.
    g.setColour(juce::Colours::black.withAlpha(0.85f));
    g.strokePath(rounded, juce::PathStrokeType(1.5f));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffe4e7eb), 0.0f, 1.5f,
                                           juce::Colour(0xff8f959d), 0.0f, (float)s - 1.5f, false));
    g.fillPath(rounded);
    // The value line, across the pointer to its tip.
    g.setColour(ArtPalette::well);
    // Covers exactly row s/2 (from mid - 0.5, one pixel tall), from x 1 to 11, stopping short of
    // the tip at x 14.
    g.fillRect(1.0f, mid - 0.5f, 11.0f, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.5f));
    g.fillRect(1.5f, 2.0f, 6.0f, 1.0f);
    return image;
}

juce::Image Cap()
{
    const int w = ArtLayout::capWidth;
    const int h = ArtLayout::capHeight;
    auto image = ArtDraw::NewImage(w, h);
    juce::Graphics g(image);
    const auto body = juce::Rectangle<float>(0.5f, 0.5f, (float)w - 1.0f, (float)h - 1.0f);
    g.setColour(juce::Colours::black.withAlpha(0.9f));
    g.fillRoundedRectangle(body, 3.0f);
    const auto inner = body.reduced(1.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff5b6068), 0.0f, inner.getY(),
                                           juce::Colour(0xff2c2f34), 0.0f, inner.getBottom(),
                                           false));
    g.fillRoundedRectangle(inner, 2.0f);
    // Grip ridges above and below the value line.
    for (int k = 0; k < 3; ++k)
    {
        // Three pairs of ridges, mirrored top and bottom. For a 20-pixel cap they fall on rows 4,
        // 6, 8 and 15, 13, 11, each a dark line with a faint light line below it.
        for (float y : {4.0f + 2.0f * (float)k, (float)h - 5.0f - 2.0f * (float)k})
        {
            g.setColour(juce::Colours::black.withAlpha(0.55f));
            g.fillRect(3.0f, y, (float)w - 6.0f, 1.0f);
            g.setColour(juce::Colours::white.withAlpha(0.12f));
            g.fillRect(3.0f, y + 1.0f, (float)w - 6.0f, 1.0f);
        }
    }
    g.setColour(juce::Colours::white.withAlpha(0.2f));
    g.fillRect(inner.getX() + 2.0f, inner.getY(), inner.getWidth() - 4.0f, 1.0f);
    g.setColour(juce::Colour(0xffeef0f2));
    // The value line on row h / 2, drawn last so that no ridge covers it.
    g.fillRect(1.5f, (float)(h / 2), (float)w - 3.0f, 1.0f);
    return image;
}
} // namespace

void Add(ArtFiles& files)
{
    files.push_back({"Kovaro_STANDARD_meterslider_L.png", Pointer(true)});
    files.push_back({"Kovaro_STANDARD_meterslider_R.png", Pointer(false)});
    files.push_back({"Kovaro_Standards_faderknob.png", Cap()});
}
} // namespace ThumbArt
