/*
 * Paints the editor's whole background panel into one image and stores it as a file. Draw fills
 * the ground, then draws the toolbar strip and the two plates, then everything that sits on the
 * plates: titles, dark readout boxes, meter wells with their dim unlit columns, dB scales, fader
 * grooves with ticks, labels, and the plot screen at 96 kHz. Each step paints over the ones before
 * it, so the call order in Draw sets what stays visible. Every position comes from the ArtLayout
 * rectangles and from MeterY and ReleaseY, so ticks and grooves fall on the same rows the editor's
 * meters and faders use.
 */
#include "PanelArt.h"

#include "ArtDraw.h"
#include "ArtLayout.h"
#include "ArtPalette.h"
#include "MeterArt.h"
#include "PlotArt.h"
#include "ToolbarArt.h"

namespace PanelArt
{
namespace
{
using namespace ArtLayout;

// The plates sit side by side. The limiter's covers x 3 to 292 and the dither's x 296 to 557, with
// a 3-pixel gap between them. Both run from y 33 to 291, which leaves 3 pixels at each outer edge
// of the 561 x 295 panel.
const R limiterPlate{3, 33, 290, 259};
const R ditherPlate{296, 33, 262, 259};

// The edge colour fills the whole rounded box, and the gradient is drawn one pixel in, so a
// one-pixel rim of edge colour remains. The 1-pixel highlight stroke is centred 1.5 pixels in, so
// it covers exactly the first pixel inside that rim; its radius is one smaller to follow the inset
// corners.
void Plate(juce::Graphics& g, R area)
{
    const auto box = area.toFloat();
    g.setColour(ArtPalette::plateEdge);
    g.fillRoundedRectangle(box, 5.0f);
    ArtDraw::FillVertical(g, box.reduced(1.0f), ArtPalette::plateTop, ArtPalette::plateBottom);
    g.setColour(ArtPalette::highlight);
    g.drawRoundedRectangle(box.reduced(1.5f), 4.0f, 1.0f);
}

// Centres the text on the middle of under at the given y. For example, a box at x 100 that is 40
// wide puts the text's centre at x 120. Callers pass the union of a meter pair's readouts so that
// one label sits over both.
void Label(juce::Graphics& g, const ArtFonts& fonts, const juce::String& text, R under,
           float centreY)
{
    ArtDraw::Text(g, fonts.Label(10.0f), text, (float)under.getX() + (float)under.getWidth() * 0.5f,
                  centreY, juce::Justification::horizontallyCentred, ArtPalette::label);
}

// The well is one pixel larger than the meter on every side. The lit column is drawn into it at
// 0.17 brightness, which gives the dim unlit segments the bars are copied over.
void MeterWell(juce::Graphics& g, R meter, bool gainReduction)
{
    ArtDraw::Well(g, meter.expanded(1), ArtPalette::well, 1.0f);
    MeterArt::DrawColumn(g, meter, gainReduction, 0.17f);
}

// The dB scale of a level meter pair: ticks towards both meters, numbers in
// between (0 at the top, 36 at the bottom: the levels below full scale).
void MeterScale(juce::Graphics& g, const ArtFonts& fonts, R left, R right)
{
    // Ticks start 2 pixels outside each meter's facing edge. The rows are taken from the left
    // meter and used for both sides.
    const int x0 = left.getRight() + 2;
    const int x1 = right.getX() - 2;
    const float centre = (float)(x0 + x1) * 0.5f;
    // Gives 13 rows, from 0 to -36 dB in 3 dB steps. The multiples of 6 are major: their ticks are
    // 4 pixels long and brighter, and their number (-db, so 0 to 36) is centred between the
    // meters.
    for (int db = 0; db >= -36; db -= 3)
    {
        const int y = (int)MeterY(left, (float)db);
        const bool major = db % 6 == 0;
        const int len = major ? 4 : 2;
        g.setColour(major ? ArtPalette::tick.brighter(0.3f) : ArtPalette::tick);
        g.fillRect(x0, y, len, 1);
        // The right-hand tick is drawn leftwards from x1, so both ticks end 2 pixels from their
        // own meter.
        g.fillRect(x1 - len, y, len, 1);
        if (major)
            ArtDraw::Text(g, fonts.Scale(9.5f), juce::String(-db), centre, (float)y + 0.5f,
                          juce::Justification::horizontallyCentred, ArtPalette::scale);
    }
}

// A level fader's slot, beside its meter, with ticks on its far side.
void PointerSlot(juce::Graphics& g, R fader, R meter, bool meterOnRight)
{
    // The 3-pixel groove starts 6 pixels into the fader. It runs from 2 rows above the 0 dB row to
    // 2 rows below the -36 dB row, since its height is bottom - top + 5.
    const int x = fader.getX() + 6;
    const int top = (int)MeterY(meter, 0.0f);
    const int bottom = (int)MeterY(meter, -36.0f);
    ArtDraw::Well(g, {x, top - 2, 3, bottom - top + 5}, ArtPalette::well, 1.0f);
    for (int db = 0; db >= -36; db -= 6)
    {
        const int y = (int)MeterY(meter, (float)db);
        g.setColour(ArtPalette::tick);
        // There are seven ticks, one every 6 dB, placed on the side away from the meter. With the
        // meter on the right they start 1 pixel inside the fader's left edge; otherwise they end 1
        // pixel short of its right edge.
        g.fillRect(meterOnRight ? fader.getX() + 1 : fader.getRight() - 4, y, 3, 1);
    }
}

void ReleaseSlot(juce::Graphics& g, const ArtFonts& fonts)
{
    const auto& f = releaseFader;
    const int x = f.getX() + 8;
    // The longest release is at the top and the shortest at the bottom. The groove reaches 3 rows
    // past each end.
    const int top = (int)ReleaseY(releaseMaxMs);
    const int bottom = (int)ReleaseY(releaseMinMs);
    ArtDraw::Well(g, {x, top - 3, 3, bottom - top + 7}, ArtPalette::well, 1.0f);
    const float marks[] = {1.0f, 3.0f, 10.0f, 30.0f, 100.0f, 300.0f, 1000.0f};
    for (float ms : marks)
    {
        const int y = (int)ReleaseY(ms);
        // Exact float comparison works here because the marks are these same literals. The decades
        // are major: they get 4-pixel ticks outside both sides of the fader and a number 7 pixels
        // to its right, with 1000 written as 1k.
        const bool major = ms == 1.0f || ms == 10.0f || ms == 100.0f || ms == 1000.0f;
        g.setColour(major ? ArtPalette::tick.brighter(0.3f) : ArtPalette::tick);
        g.fillRect(f.getRight() + 1, y, major ? 4 : 2, 1);
        g.fillRect(f.getX() - (major ? 4 : 2), y, major ? 4 : 2, 1);
        if (major)
            ArtDraw::Text(g, fonts.Scale(9.5f), ms >= 1000.0f ? "1k" : juce::String((int)ms),
                          (float)f.getRight() + 7.0f, (float)y + 0.5f, juce::Justification::left,
                          ArtPalette::scale);
    }
}

void GainScale(juce::Graphics& g, const ArtFonts& fonts)
{
    // Uses the same 3 dB steps as MeterScale, but the single meter gets ticks only on its right.
    // The numbers are left-aligned 6 pixels past the tick start.
    const int x0 = grMeter.getRight() + 2;
    for (int db = 0; db >= -36; db -= 3)
    {
        const int y = (int)MeterY(grMeter, (float)db);
        const bool major = db % 6 == 0;
        g.setColour(major ? ArtPalette::tick.brighter(0.3f) : ArtPalette::tick);
        g.fillRect(x0, y, major ? 4 : 2, 1);
        if (major)
            ArtDraw::Text(g, fonts.Scale(9.5f), juce::String(-db), (float)x0 + 6.0f,
                          (float)y + 0.5f, juce::Justification::left, ArtPalette::scale);
    }
}

void Toolbar(juce::Graphics& g, const ArtFonts& fonts)
{
    ToolbarArt::Background(g, toolbar);
    // The arrows beside the name overlap its bounds by a pixel.
    ArtDraw::Well(g, presetName.reduced(2, 0), ArtPalette::lcd, 2.0f);
    // The product's name at the free end of the bar.
    const float centreY = (float)toolbar.getCentreY();
    const auto name = fonts.Title(15.0f);
    const juce::String word = "BRIMLINE";
    const float right = (float)toolbar.getRight() - 12.0f;
    // The name is split at one x. The word is right-aligned to end there, and " 6" is left-aligned
    // from there in the accent colour, so the two parts together end 12 pixels from the toolbar's
    // right edge.
    const float sixWidth = name.getStringWidthFloat(" 6");
    ArtDraw::Text(g, name, word, right - sixWidth, centreY, juce::Justification::right,
                  ArtPalette::label);
    ArtDraw::Text(g, name, " 6", right - sixWidth, centreY, juce::Justification::left,
                  ArtPalette::accent);
}
} // namespace

juce::Image Draw(const ArtFonts& fonts)
{
    // The paint order is: ground gradient, toolbar, plates, then everything drawn onto the plates.
    auto image = ArtDraw::NewImage(panel.getWidth(), panel.getHeight());
    juce::Graphics g(image);
    ArtDraw::FillVertical(g, panel.toFloat(), ArtPalette::panelTop, ArtPalette::panelBottom);
    Toolbar(g, fonts);
    Plate(g, limiterPlate);
    Plate(g, ditherPlate);

    const auto title = fonts.Title(13.0f);
    ArtDraw::Text(g, title, "LIMITER", (float)limiterEnable.getRight() + 8.0f,
                  (float)limiterEnable.getCentreY(), juce::Justification::left, ArtPalette::label);
    ArtDraw::Text(g, title, "DITHER", (float)ditherEnable.getRight() + 8.0f,
                  (float)ditherEnable.getCentreY(), juce::Justification::left, ArtPalette::label);

    // Level section: readouts, wells, scales and faders.
    Label(g, fonts, "INPUT", inPeakL.getUnion(inPeakR), 82.0f);
    Label(g, fonts, "OUTPUT", outPeakL.getUnion(outPeakR), 82.0f);
    Label(g, fonts, "GAIN RED", grPeak, 82.0f);
    // The dark boxes behind every peak readout.
    for (auto r : {inPeakL, inPeakR, outPeakL, outPeakR, grPeak})
        ArtDraw::Well(g, r, ArtPalette::lcd, 2.0f);
    for (auto m : {inMeterL, inMeterR, outMeterL, outMeterR})
        MeterWell(g, m, false);
    MeterWell(g, grMeter, true);
    MeterScale(g, fonts, inMeterL, inMeterR);
    MeterScale(g, fonts, outMeterL, outMeterR);
    GainScale(g, fonts);
    PointerSlot(g, thresholdFaderL, inMeterL, true);
    PointerSlot(g, thresholdFaderR, inMeterR, false);
    PointerSlot(g, outputFaderL, outMeterL, true);
    PointerSlot(g, outputFaderR, outMeterR, false);
    ReleaseSlot(g, fonts);

    for (auto r : {thresholdText, outputText, releaseText})
        ArtDraw::Well(g, r, ArtPalette::lcd, 2.0f);
    Label(g, fonts, "THRESHOLD", thresholdText, 285.0f);
    Label(g, fonts, "CEILING", outputText, 285.0f);
    Label(g, fonts, "RELEASE", releaseText, 285.0f);

    // Dither section.
    for (auto r : {bitsText, shapeText})
        ArtDraw::Well(g, r, ArtPalette::lcd, 2.0f);
    Label(g, fonts, "BITS", bitsText, 110.0f);
    Label(g, fonts, "NOISE SHAPE", shapeText, 110.0f);
    // The plot screen is painted here with the 96 kHz frequency grid. The 44.1 kHz grid is a
    // separate image made by PlotArt::Add.
    PlotArt::Draw(g, plot.getPosition(), fonts, 96000.0);
    // The caption starts at the left edge of the curve's area (the plot's x plus plotArea's x). It
    // shares its row with the centre of muteDither.
    ArtDraw::Text(g, fonts.Label(9.0f), "NOISE SPECTRUM  dB / Hz",
                  (float)(plot.getX() + plotArea.getX()), (float)muteDither.getCentreY(),
                  juce::Justification::left, ArtPalette::labelDim);
    return image;
}

void Add(ArtFiles& files, const ArtFonts& fonts)
{
    // The panel is the only image this file adds.
    files.push_back({"Kovaro_BL_panel.png", Draw(fonts)});
}
} // namespace PanelArt
