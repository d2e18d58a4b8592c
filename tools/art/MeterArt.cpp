#include "MeterArt.h"

#include "ArtDraw.h"
#include "ArtLayout.h"
#include "ArtPalette.h"

namespace MeterArt
{
juce::Colour LevelColour(float db)
{
    // Green up to -12 dB, amber by -6, red from -2.
    if (db <= -14.0f)
        return ArtPalette::meterGreen;
    if (db <= -8.0f)
        return ArtPalette::meterGreen.interpolatedWith(ArtPalette::meterAmber, (db + 14.0f) / 6.0f);
    if (db <= -4.0f)
        return ArtPalette::meterAmber;
    if (db <= -1.5f)
        return ArtPalette::meterAmber.interpolatedWith(ArtPalette::meterRed, (db + 4.0f) / 2.5f);
    return ArtPalette::meterRed;
}

void DrawColumn(juce::Graphics& g, juce::Rectangle<int> area, bool gainReduction, float brightness)
{
    const int h = area.getHeight();
    const int w = area.getWidth();
    for (int r = 0; r < h; ++r)
    {
        const int y = area.getBottom() - 1 - r;
        // dB at the row's middle; the gain-reduction meter hangs from the
        // top, so its rows count the same way and the colour is uniform.
        const float db =
            ArtLayout::meterMinDb +
            ((float)r + 0.5f) / (float)h * (ArtLayout::meterMaxDb - ArtLayout::meterMinDb);
        auto base = gainReduction ? ArtPalette::meterGr : LevelColour(db);
        const float rowGain = (r % 3 == 2) ? 0.55f : 1.0f;
        for (int x = 0; x < w; ++x)
        {
            // Brighter along the middle, as a lit tube.
            const float across = 1.0f - std::abs(((float)x + 0.5f) / (float)w - 0.5f) * 0.7f;
            const float k = brightness * rowGain * across;
            g.setColour(juce::Colour::fromFloatRGBA(
                base.getFloatRed() * k, base.getFloatGreen() * k, base.getFloatBlue() * k, 1.0f));
            g.fillRect(area.getX() + x, y, 1, 1);
        }
    }
}

void Add(ArtFiles& files)
{
    const auto size = ArtLayout::inMeterL.withZeroOrigin();
    auto level = ArtDraw::NewImage(size.getWidth(), size.getHeight());
    {
        juce::Graphics g(level);
        DrawColumn(g, size, false, 1.0f);
    }
    auto gain = ArtDraw::NewImage(size.getWidth(), size.getHeight());
    {
        juce::Graphics g(gain);
        DrawColumn(g, size, true, 1.0f);
    }
    files.push_back({"Kovaro_BL_meter.png", level});
    files.push_back({"Kovaro_BL_meter_att_br.png", gain});
}
} // namespace MeterArt
