/*
 * Draws the noise-shape plot's screen with its top-left at a given origin. It paints a darker
 * frame over the whole view and a well for the curve's area, then a dB grid every 10 dB and a
 * frequency grid every 5 or 10 kHz, with labels outside the area. FrequencyX and DbY map values
 * onto the area's pixels. Add renders the screen at 44.1 kHz as its own file; the panel calls Draw
 * at 96 kHz.
 */
#include "PlotArt.h"

#include "ArtDraw.h"
#include "ArtLayout.h"
#include "ArtPalette.h"

namespace PlotArt
{
namespace
{
// x of a frequency in the view, as the plot places its columns: column i
// stands for i x rate / (2 x width).
float FrequencyX(double hz, double rate)
{
    // Linear from 0 Hz at the area's left. For example, with a 199-pixel area at 44100 Hz, 10 kHz
    // falls 10000 x 2 x 199 / 44100 ≈ 90.2 pixels in, and the caller floors that to 90.
    const auto& a = ArtLayout::plotArea;
    return (float)a.getX() + (float)(hz * 2.0 * a.getWidth() / rate);
}

float DbY(float db)
{
    const auto& a = ArtLayout::plotArea;
    // t runs from 0 at plotMinDb to 1 at plotMaxDb and is flipped, so higher levels sit nearer the
    // top.
    const float t = (db - ArtLayout::plotMinDb) / (ArtLayout::plotMaxDb - ArtLayout::plotMinDb);
    return (float)a.getY() + (1.0f - t) * (float)a.getHeight();
}
} // namespace

void Draw(juce::Graphics& g, juce::Point<int> origin, const ArtFonts& fonts, double rate)
{
    // Restores the caller's origin when Draw returns, so PanelArt's later drawing is unaffected.
    juce::Graphics::ScopedSaveState state(g);
    g.setOrigin(origin);
    const auto view = ArtLayout::plot.withZeroOrigin();
    const auto area = ArtLayout::plotArea;

    g.setColour(ArtPalette::plotFill.darker(0.3f));
    g.fillRect(view);
    ArtDraw::Well(g, area, ArtPalette::plotFill, 1.0f);

    const auto scaleFont = fonts.Scale(9.5f);
    for (int db = -40; db <= 40; db += 10)
    {
        const float y = std::floor(DbY((float)db));
        const bool major = db % 20 == 0;
        g.setColour(db == 0 ? ArtPalette::plotGridZero
                            : ArtPalette::plotGrid.withAlpha(major ? 1.0f : 0.5f));
        // The ±40 dB rows are the area's edges, so they get no line, only a label. Labels go on
        // multiples of 20, with a plus sign on positive values.
        if (db != -40 && db != 40)
            g.fillRect((float)area.getX(), y, (float)area.getWidth(), 1.0f);
        if (major)
        {
            const juce::String text = db > 0 ? "+" + juce::String(db) : juce::String(db);
            ArtDraw::Text(g, scaleFont, text, (float)area.getX() - 3.0f, y + 0.5f,
                          juce::Justification::right, ArtPalette::plotLabel);
        }
    }

    // Rates above 50 kHz get 10 kHz steps. At 96 kHz this gives lines at 10 to 40 kHz, below the
    // 48 kHz Nyquist limit; at 44.1 kHz it gives lines at 5 to 20 kHz. The 0 Hz label is drawn
    // separately because the loop starts at step.
    const double step = rate > 50000.0 ? 10000.0 : 5000.0;
    for (double hz = step; hz < rate * 0.5; hz += step)
    {
        const float x = std::floor(FrequencyX(hz, rate));
        g.setColour(ArtPalette::plotGrid);
        g.fillRect(x, (float)area.getY(), 1.0f, (float)area.getHeight());
        ArtDraw::Text(g, scaleFont, juce::String((int)(hz / 1000.0)) + "k", x + 0.5f,
                      (float)area.getBottom() + 9.0f, juce::Justification::horizontallyCentred,
                      ArtPalette::plotLabel);
    }
    ArtDraw::Text(g, scaleFont, "0", (float)area.getX() + 0.5f, (float)area.getBottom() + 9.0f,
                  juce::Justification::horizontallyCentred, ArtPalette::plotLabel);
}

void Add(ArtFiles& files, const ArtFonts& fonts)
{
    const auto view = ArtLayout::plot;
    auto image = ArtDraw::NewImage(view.getWidth(), view.getHeight());
    {
        juce::Graphics g(image);
        Draw(g, {0, 0}, fonts, 44100.0);
    }
    files.push_back({"Kovaro_BL_plot20.png", image});
}
} // namespace PlotArt
