// The whole editor in a known state, read back from the X server: meters
// showing levels and gain reduction, a user preset's name, a noise shape
// with its curve. The picture goes to the build tree for a reviewer to look
// at; each region of it is compared with what the drawn art's frames, meter
// images, glyphs and panel should show there.
#include "EditorWindow.h"

#include "KoPresetMgr.h"
#include "fx/FxUIParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace pe;

namespace
{
using R = juce::Rectangle<int>;

juce::Image Crop(const juce::Image& img, R r)
{
    return img.getClippedImage(r).createCopy();
}

// The pixels of two images that differ within r (r in a's coordinates; b
// starts at r's origin), as a count and the first one's place.
struct Diff
{
    int count = 0;
    juce::Point<int> first;
};

Diff Compare(const juce::Image& shot, R r, const juce::Image& expected, int tolerance = 0)
{
    Diff d;
    auto off = [tolerance](juce::uint8 a, juce::uint8 b) { return std::abs(a - b) > tolerance; };
    for (int y = 0; y < r.getHeight(); ++y)
        for (int x = 0; x < r.getWidth(); ++x)
        {
            const auto a = shot.getPixelAt(r.getX() + x, r.getY() + y);
            const auto b = expected.getPixelAt(x, y);
            if (off(a.getRed(), b.getRed()) || off(a.getGreen(), b.getGreen()) ||
                off(a.getBlue(), b.getBlue()))
            {
                if (d.count++ == 0)
                    d.first = {r.getX() + x, r.getY() + y};
            }
        }
    return d;
}

#define EXPECT_REGION(shot, r, expected, what, ...)                                                \
    do                                                                                             \
    {                                                                                              \
        const Diff d_ = Compare(shot, r, expected, ##__VA_ARGS__);                                 \
        EXPECT_EQ(d_.count, 0) << what << ": first at " << d_.first.toString();                    \
    } while (false)

// Frame f of a strip of one column and rows frames, over the panel.
juce::Image Frame(const juce::Image& panel, R at, const char* strip, int rows, int f)
{
    juce::Image img = Crop(panel, at);
    const juce::Image s = ArtImage(strip);
    const int fh = s.getHeight() / rows;
    juce::Graphics g(img);
    g.drawImage(s, 0, 0, at.getWidth(), at.getHeight(), 0, f * fh, s.getWidth(), fh);
    return img;
}

// A line of text in a bitmap font of the art, centred in its box, over the
// panel: the glyphs come from the font image at its table widths and overlap
// their neighbours by one pixel.
juce::Image Text(const juce::Image& panel, R box, const char* font, const juce::String& text)
{
    juce::Image img = Crop(panel, box);
    const juce::Image f = ArtImage(font);
    int offsets[95];
    for (int i = 0, x = 0; i < 95; x += gKoFontWidths[i++])
        offsets[i] = x;
    int width = 0;
    for (auto c : text)
        width += gKoFontWidths[c - 32] - 1;
    juce::Graphics g(img);
    int x = (box.getWidth() - width) / 2;
    const int y = (box.getHeight() - f.getHeight()) / 2;
    for (auto c : text)
    {
        const int i = (int)c - 32;
        g.drawImage(f, x, y, gKoFontWidths[i], f.getHeight(), offsets[i], 0, gKoFontWidths[i],
                    f.getHeight());
        x += gKoFontWidths[i] - 1;
    }
    return img;
}

// A meter's lit rows for a level in dB (and its one-pixel peak line) over the
// panel: the bar spans -36 dB to 0 dB.
juce::Image Meter(const juce::Image& panel, R at, const char* image, bool hangs, float db,
                  float peakDb)
{
    juce::Image img = Crop(panel, at);
    const juce::Image m = ArtImage(image);
    const int h = at.getHeight();
    auto pos = [](float v) { return juce::jlimit(0.0f, 1.0f, (v + 36.0f) / 36.0f); };
    juce::Graphics g(img);
    auto slice = [&](int a, int b)
    {
        if (b > a)
            g.drawImage(m, 0, h - b, at.getWidth(), b - a, 0, h - b, m.getWidth(), b - a);
    };
    const int px = juce::roundToInt(pos(db) * (float)h);
    if (hangs)
        slice(px, h);
    else
        slice(0, px);
    if (!hangs && peakDb > -96.0f)
    {
        const int p = (int)(pos(peakDb) * (float)h);
        slice(p - 1, p);
    }
    return img;
}

class EditorScreenshot : public EditorOnDisplay
{
protected:
    EditorScreenshot() : EditorOnDisplay(480) {}

    void SetUp() override
    {
        EditorOnDisplay::SetUp();
        if (IsSkipped())
            return;
        panel = ArtImage("Kovaro_BL_panel.png");
        ASSERT_TRUE(panel.isValid());
    }

    juce::Image panel;
    TestClock clock;
};
} // namespace

TEST_F(EditorScreenshot, TheWholeEditorShowsWhatItsArtShouldShowInEveryRegion)
{
    const float state[10] = {1, 1, -9, 250, -0.3f, 1, 16, 4, 0, 0};
    for (int i = 0; i < 10; ++i)
        proc.setParamValueNotifyingHost(i, state[i]);
    EditorWindow window(proc);
    ASSERT_NE(window.editor, nullptr);
    Ri6Editor& ed = *window.editor;
    ed.stopTimer();
    ASSERT_TRUE(ed.presetMgr->SaveAsNewPreset("Master Bus").ok);

    // A mix peaking at -2 dBFS left and -5 dBFS right, limited by the
    // threshold of -9 dB.
    juce::AudioBuffer<float> buf(2, 480);
    juce::MidiBuffer midi;
    for (int b = 0; b < 40; ++b)
    {
        for (int i = 0; i < 480; ++i)
        {
            const double t = (b * 480 + i) / 48000.0;
            const float s = (float)std::sin(2.0 * M_PI * 220.0 * t);
            buf.setSample(0, i, 0.794f * s);
            buf.setSample(1, i, 0.562f * s);
        }
        proc.processBlock(buf, midi);
    }
    ed.timerCallback();
    PumpUntil([&] { return ed.toolbar->nameText.text == "Master Bus"; });
    const juce::Image shot = window.Grab();
    ASSERT_EQ(shot.getBounds(), R(0, 0, 561, 295));
    const juce::File out = juce::File(BRIMLINE_TEST_OUTPUT_DIR).getChildFile("editor-window.png");
    out.deleteFile();
    {
        juce::FileOutputStream stream(out);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, stream));
    }
    std::cout << "screenshot: " << out.getFullPathName() << std::endl;

    // The known state shows: levels near their peaks, gain reduction.
    EXPECT_NEAR(ed.inLevelL.val, -2.0f, 0.1f);
    EXPECT_NEAR(ed.inLevelR.val, -5.0f, 0.1f);
    EXPECT_LT(ed.gainReduction.val, -5.0f);

    // Where no child lies, the panel alone: section titles, the level scale
    // between the input meters, the selectors' captions, the plot's caption.
    for (R r : {R(68, 40, 108, 26), R(41, 108, 28, 150), R(298, 105, 245, 11), R(320, 262, 160, 20),
                R(400, 2, 161, 26)})
        EXPECT_REGION(shot, r, Crop(panel, r), "panel " << r.toString());

    // Toggles: a 4-frame strip shows frame 0 off and frame 2 on.
    for (int j = 0; j < kRi6NumToggles; ++j)
    {
        const auto& row = gButtonDefTab[j];
        const R at(row.x, row.y, row.width, row.height);
        const bool on = proc.getCtlValue(row.param) != 0.0f;
        EXPECT_REGION(shot, at, Frame(panel, at, gStripDefTab[row.strip].imageFile, 4, on ? 2 : 0),
                      "toggle " << j);
    }
    // Selector buttons and texts.
    for (int r = 0; r < kRi6NumSelectors; ++r)
    {
        const auto& row = gSelectorTab[r];
        const R button(row.buttonX, row.buttonY, row.buttonWidth, row.buttonHeight);
        EXPECT_REGION(shot, button, Frame(panel, button, kRi6SelectButtonImage, 2, 0),
                      "selector button " << r);
        const R text(row.textX, row.textY, row.textWidth, row.textHeight);
        EXPECT_REGION(shot, text,
                      Text(panel, text, kRi6NormalFontImage, DisplayText(proc, row.param)),
                      "selector text " << r);
    }
    // Value texts: all three, as "Auto Release" is off.
    for (const auto& row : gEditTextTab)
    {
        const R text(row.x, row.y, row.width, row.height);
        EXPECT_REGION(shot, text,
                      Text(panel, text, kRi6NormalFontImage, DisplayText(proc, row.param)),
                      "value text " << row.param);
    }

    // Meters and their readouts; a fader thumb may cover a meter's outer
    // column, which is left out.
    namespace B = Ri6Bounds;
    const struct
    {
        R bar, readout;
        KoValidMeterVal* level;
        KoPeakIndMeterVal* peak;
        int meter;
    } meters[] = {
        {B::inMeterL, B::inPeakL, &ed.inLevelL, &ed.inPeakL, Ri6Editor::kInLeft},
        {B::inMeterR, B::inPeakR, &ed.inLevelR, &ed.inPeakR, Ri6Editor::kInRight},
        {B::outMeterL, B::outPeakL, &ed.outLevelL, &ed.outPeakL, Ri6Editor::kOutLeft},
        {B::outMeterR, B::outPeakR, &ed.outLevelR, &ed.outPeakR, Ri6Editor::kOutRight},
        {B::grMeter, B::grPeak, &ed.gainReduction, nullptr, Ri6Editor::kGainReduction},
    };
    for (const auto& m : meters)
    {
        const bool gain = m.peak == nullptr;
        const juce::Image lit =
            Meter(panel, m.bar, gain ? "Kovaro_BL_meter_att_br.png" : "Kovaro_BL_meter.png", gain,
                  m.level->val, gain ? -144.0f : m.peak->val);
        const R inner = m.bar.reduced(1, 0);
        EXPECT_REGION(shot, inner, lit.getClippedImage(inner - m.bar.getPosition()),
                      "meter " << m.meter);
        // The level faders' thumbs reach two rows into the readouts above
        // them when they stand at the top.
        EXPECT_REGION(shot, m.readout.withTrimmedBottom(2),
                      Text(panel, m.readout, kRi6NormalFontImage, ed.peakTexts[m.meter]->text),
                      "readout " << m.meter);
        EXPECT_NE(ed.peakTexts[m.meter]->text, gain ? "0" : "-96");
    }

    // Fader thumbs where their values put them, the track around them the
    // panel's; the columns shared with a meter are left out.
    const struct
    {
        R fader;
        int param;
        const char* thumb;
    } faders[] = {
        {B::thresholdFaderL.withTrimmedRight(1), 2, "Kovaro_STANDARD_meterslider_L.png"},
        {B::thresholdFaderR, 2, "Kovaro_STANDARD_meterslider_R.png"},
        {B::outputFaderL.withTrimmedRight(1), 4, "Kovaro_STANDARD_meterslider_L.png"},
        {B::outputFaderR, 4, "Kovaro_STANDARD_meterslider_R.png"},
        {B::releaseFader, 3, "Kovaro_Standards_faderknob.png"},
    };
    for (const auto& f : faders)
    {
        const juce::Image thumb = ArtImage(f.thumb);
        const int travel = (f.param == 3 ? B::releaseFader.getHeight() : 159) - thumb.getHeight();
        const int y =
            f.fader.getY() + juce::roundToInt((1.0f - proc.getCtlValue(f.param)) * (float)travel);
        juce::Image expected = Crop(panel, f.fader);
        {
            juce::Graphics g(expected);
            g.drawImageAt(thumb, 0, y - f.fader.getY());
        }
        EXPECT_REGION(shot, f.fader, expected, "fader " << f.param << " " << f.fader.toString());
    }

    // The plot: the grid of its art and the curve of the shape, as a view of
    // its own paints them.
    DitherView fresh(proc);
    juce::Image plot = Crop(panel, B::plot);
    {
        juce::Graphics g(plot);
        fresh.paintEntireComponent(g, false);
    }
    // The window paints the curve in the pieces its repaints asked for, which
    // may shade an edge pixel of it by a level or two.
    EXPECT_REGION(shot, B::plot, plot, "plot", 4);
    const juce::Image grid = ArtImage("Kovaro_BL_plot20.png");
    EXPECT_REGION(shot, R(B::plot.getX(), B::plot.getY(), 234, 10), grid, "plot grid");

    // The toolbar: each button's frame as its state wants it (bank A current,
    // nothing else pressed), in table order, as neighbours overlap by a
    // pixel, and the user preset's name.
    EXPECT_EQ(ed.toolbar->nameText.text, "Master Bus");
    juce::Image bar = Crop(panel, B::toolbar);
    for (int row = 0; row < 10; ++row)
    {
        const KoMenuBarRow& def = gRi6MenuBarDef[row];
        const R at(def.x, def.y, def.width, def.height);
        const juce::Image piece =
            def.imageFile == nullptr || def.frames == 0
                ? Text(bar, at, kRi6NormalFontImage, "Master Bus")
                : Frame(bar, at, def.imageFile, def.frames, row == 3 ? def.frames / 2 : 0);
        juce::Graphics g(bar);
        g.drawImageAt(piece, at.getX(), at.getY());
    }
    EXPECT_REGION(shot, B::toolbar, bar, "toolbar");
}
