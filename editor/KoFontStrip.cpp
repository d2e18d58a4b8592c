/*
 * Loads a strip image of glyphs and works out each glyph's left edge from the width table. Drawing
 * a byte then takes its glyph index, width and offset and copies one rectangle of the image.
 * Measuring and drawing share glyphOf, so measured widths match what is drawn.
 */
#include "KoFontStrip.h"

#include <algorithm>
#include <cstring>

const int gKoFontWidths[95] = {
    6,  3, 5, 9, 7, 8, 8, 3, 5, 5, 7, 7, 4, 6, 3, 8, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 3, 4, 8, 6, 8, 7,
    10, 6, 6, 6, 6, 6, 6, 6, 6, 5, 7, 6, 6, 7, 7, 6, 6, 6, 6, 6, 5, 6, 7, 7, 7, 7, 6, 4, 8, 4, 7, 6,
    4,  6, 6, 6, 6, 6, 6, 6, 6, 3, 4, 6, 3, 7, 6, 6, 6, 6, 4, 6, 5, 6, 7, 7, 7, 6, 6, 6, 3, 6, 9};

// Without a width table there are no glyphs: every byte advances by spacing alone and nothing is
// drawn.
KoFontStrip::KoFontStrip(const juce::File& file, int first, int count, const int* w)
    : image(juce::ImageFileFormat::loadFrom(file)), firstChar(first),
      numChars(w != nullptr ? std::max(0, count) : 0), widths(w)
{
    height = image.isValid() ? image.getHeight() : 0;
    offsets.resize((size_t)numChars);
    // offsets[0] stays 0, and each later offset is the sum of the widths before it. With the
    // default table, the space (6) and '!' (3) give offsets 0, 6 and 9.
    for (int i = 1; i < numChars; ++i)
        offsets[(size_t)i] = offsets[(size_t)i - 1] + widths[i - 1];
}

int KoFontStrip::glyphOf(char c) const
{
    // Control characters, DEL and every byte of a non-ASCII character have
    // no glyph of their own: they show as the space, glyph 0.
    const int g = (int)(signed char)c - firstChar;
    // For example, 'A' is 65, which gives glyph 33.
    return g >= 0 && g < numChars ? g : 0;
}

int KoFontStrip::advance(char c) const
{
    return numChars > 0 ? widths[glyphOf(c)] + spacing : spacing;
}

int KoFontStrip::textWidth(const char* bytes, size_t count) const
{
    int w = 0;
    for (size_t i = 0; i < count; ++i)
        w += advance(bytes[i]);
    return w;
}

int KoFontStrip::textWidth(const juce::String& text) const
{
    const char* bytes = text.toRawUTF8();
    return textWidth(bytes, std::strlen(bytes));
}

void KoFontStrip::drawGlyph(juce::Graphics& g, char c, int x, int y) const
{
    // An unreadable image or an empty table draws nothing, and widths and offsets are left unread.
    if (height <= 0 || numChars <= 0)
        return;
    const int glyph = glyphOf(c);
    const int w = widths[glyph];
    // The glyph's column of the strip is copied unscaled, w by height.
    g.drawImage(image, x, y, w, height, offsets[(size_t)glyph], 0, w, height);
}
