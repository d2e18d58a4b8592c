#pragma once

// Helpers of the editor widget tests: synthetic film strips and fonts written
// as PNG files, painting a component into an image and reading back which
// frame or glyph went where, synthetic mouse events, and a probe editor on the
// product's processor.

#include "KoEditor.h"
#include "KoFontStrip.h"
#include "KoImageStrip.h"
#include "Ri6Processor.h"
#include "TestHome.h"
#include "fx/FxUIParam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace ui
{
// Frame or glyph f is painted in a colour whose red channel encodes f.
inline juce::Colour CodeColour(int f, juce::uint8 green = 0x40)
{
    return juce::Colour((juce::uint8)(2 * f + 2), green, 0x80);
}

// The code painted at (x, y), -1 where nothing was painted.
inline int CodeAt(const juce::Image& img, int x, int y)
{
    if (x < 0 || y < 0 || x >= img.getWidth() || y >= img.getHeight())
        return -1;
    const juce::Colour c = img.getPixelAt(x, y);
    return c.getAlpha() == 0 ? -1 : c.getRed() / 2 - 1;
}

inline juce::File WritePng(const juce::Image& img, const juce::String& name)
{
    const juce::File file =
        juce::File(juce::String(TestHomeDir())).getChildFile("images").getChildFile(name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(img, out);
    return file;
}

// A strip of count frames of w x h in a grid of columns, frames running down
// each column first (or along each row with rowMajor).
inline juce::Image StripImage(int count, int w, int h, int columns = 1, bool rowMajor = false)
{
    const int rows = (count + columns - 1) / columns;
    juce::Image img(juce::Image::ARGB, w * columns, h * rows, true);
    juce::Graphics g(img);
    for (int f = 0; f < count; ++f)
    {
        const int col = rowMajor ? f % columns : f / rows;
        const int row = rowMajor ? f / columns : f % rows;
        g.setColour(CodeColour(f));
        g.fillRect(col * w, row * h, w, h);
    }
    return img;
}

inline KoImageStrip LoadStrip(int count, int w = 8, int h = 6)
{
    KoImageStrip strip;
    strip.load(WritePng(StripImage(count, w, h), "strip" + juce::String(count) + ".png"), 1, count);
    return strip;
}

// A bitmap font laid out on gKoFontWidths, glyph g painted in CodeColour(g);
// a second font of the same glyphs can be told apart by its green.
inline juce::File FontFile(int height = 10, juce::uint8 green = 0x40)
{
    juce::Image img(juce::Image::ARGB, 567, height, true);
    juce::Graphics g(img);
    int x = 0;
    for (int i = 0; i < 95; ++i)
    {
        g.setColour(CodeColour(i, green));
        g.fillRect(x, 0, gKoFontWidths[i], height);
        x += gKoFontWidths[i];
    }
    return WritePng(img, "font" + juce::String(height) + "-" + juce::String(green) + ".png");
}

inline juce::Image Paint(juce::Component& c)
{
    juce::Image img(juce::Image::ARGB, std::max(1, c.getWidth()), std::max(1, c.getHeight()), true);
    juce::Graphics g(img);
    c.paintEntireComponent(g, false);
    return img;
}

// Reads the glyphs painted along row y back as text, with where it starts.
struct Drawn
{
    int x = -1;
    std::string text;
};

inline Drawn ReadText(const juce::Image& img, int y, int spacing = 0)
{
    Drawn d;
    int x = 0;
    while (x < img.getWidth() && CodeAt(img, x, y) < 0)
        ++x;
    d.x = x < img.getWidth() ? x : -1;
    while (x < img.getWidth())
    {
        const int g = CodeAt(img, x, y);
        if (g < 0 || g >= 95)
            break;
        d.text += (char)(g + 32);
        x += gKoFontWidths[g] + spacing;
    }
    return d;
}

inline juce::ModifierKeys Mods(int extra = 0)
{
    return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | extra);
}

inline juce::MouseEvent Mouse(juce::Component& c, juce::Point<float> at, juce::Point<float> down,
                              juce::ModifierKeys mods = Mods(), int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                            now, down, now, clicks, at != down);
}

// What the host hears from the processor.
struct HostEar : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float v) override
    {
        changes.push_back({index, v});
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override
    {
        ++begins;
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++ends; }

    std::vector<std::pair<int, float>> changes;
    int begins = 0;
    int ends = 0;
};

// An editor of the product's size that records what its hooks receive.
class ProbeEditor : public KoEditor
{
public:
    explicit ProbeEditor(KoProcessor& p) : KoEditor(p)
    {
        unscaledWidth = 561;
        unscaledHeight = 295;
        setSize(561, 295);
    }
    void setKnobDragMode(KoProcessor::KnobDragMode m) override { knobDragMode = m; }
    void setShowValuePopups(bool show) override { showValuePopups = show; }
    void setInterfaceScalePct(int percent) override
    {
        scalePct = percent;
        KoEditor::setInterfaceScalePct(percent);
    }
    void setMeterUpdateMsec(int ms) override { meterMsec = ms; }

    int knobDragMode = -1;
    int showValuePopups = -1;
    int scalePct = -1;
    int meterMsec = -1;
};

// The display text of a parameter's current value, as the editor shows it.
inline juce::String DisplayText(KoProcessor& proc, int index)
{
    const FxUIParam* p = proc.getHostParameter(index)->param;
    char buf[128] = {};
    p->MapParamToDisplayText(p->GetValue(), buf, sizeof(buf));
    return buf;
}

// Host parameter indexes of the product used by the tests.
enum
{
    kThreshold = 2,
    kRelease = 3,
    kOutput = 4,
    kBits = 6,
    kNoiseShape = 7
};
} // namespace ui
