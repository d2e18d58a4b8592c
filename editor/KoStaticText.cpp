/*
 * Draws one line of text with a bitmap font, glyph by glyph, placed in the box by justification.
 * displayedText chooses the string, shortening it when ellipsis is set, textOrigin places it, and
 * paint draws it through KoDrawFontText.
 */
#include "KoStaticText.h"

#include <cstring>

void KoDrawFontText(juce::Graphics& g, const KoFontStrip& font, const juce::String& text, int x,
                    int y)
{
    // This walks UTF-8 bytes, so every byte of a multi-byte character is drawn and advanced on its
    // own.
    for (const char* s = text.toRawUTF8(); *s != 0; ++s)
    {
        font.drawGlyph(g, *s, x, y);
        x += font.advance(*s);
    }
}

KoStaticText::KoStaticText(KoFontStrip* f) : font(f) {}

void KoStaticText::setHJust(int j)
{
    hJust = j;
    repaint();
}

void KoStaticText::setVJust(int j)
{
    vJust = j;
    repaint();
}

juce::String KoStaticText::displayedText() const
{
    if (font == nullptr || !ellipsis)
        return text;
    const int w = getWidth();
    if (font->textWidth(text) <= w)
        return text;

    // Room is kept back for the three dots.
    const int room = w - 3 * font->advance('.');
    const char* bytes = text.toRawUTF8();
    const size_t len = std::strlen(bytes);
    size_t n = 0;
    int sum = 0;
    while (n < len)
    {
        sum += font->advance(bytes[n]);
        if (sum > room)
            break;
        ++n;
    }
    // When at most one byte fits, only the dots are shown.
    if (n <= 1)
        return "...";
    // A multi-byte character is kept whole or left out.
    size_t cut = n - 1;
    while (cut > 0 && (bytes[cut] & 0xC0) == 0x80)
        --cut;
    return juce::String::fromUTF8(bytes, (int)cut) + "...";
}

juce::Point<int> KoStaticText::textOrigin(const juce::String& shown) const
{
    const int tw = font != nullptr ? font->textWidth(shown) : 0;
    const int fh = font != nullptr ? font->height : 0;
    const int w = getWidth();
    const int h = getHeight();
    // For example, with w = 100 and tw = 40, centring gives x = 30 and right justification gives x
    // = 60. Text wider than the box gives a negative x.
    const int x = hJust == 0 ? 0 : hJust == 1 ? (w - tw) / 2 : w - tw;
    const int y = vJust == 0 ? 0 : vJust == 1 ? (h - fh) / 2 : h - fh;
    return {x, y};
}

void KoStaticText::paint(juce::Graphics& g)
{
    if (font == nullptr)
        return;
    const juce::String shown = displayedText();
    const auto origin = textOrigin(shown);
    KoDrawFontText(g, *font, shown, origin.x, origin.y);
}
