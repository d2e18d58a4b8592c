#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Widths in pixels of the glyphs for the codes 32 to 126, in code order. Every
// font image of the product is laid out on this table.
extern const int gKoFontWidths[95];

// A bitmap font: the glyphs of the printable ASCII codes side by side in one
// row of an image, each as wide as its width entry and as high as the image.
// Texts are taken byte by byte; a byte without a glyph shows as a space.
class KoFontStrip
{
public:
    // A font image that cannot be read gives height 0: texts then show nothing.
    explicit KoFontStrip(const juce::File& file, int firstChar = 32, int numChars = 95,
                         const int* widths = gKoFontWidths);

    KoFontStrip(const KoFontStrip&) = delete;
    KoFontStrip& operator=(const KoFontStrip&) = delete;

    // The glyph of one byte of a text.
    int glyphOf(char c) const;
    // A byte's advance: its glyph's width plus the spacing.
    int advance(char c) const;
    // The sum of the advances of the text's UTF-8 bytes.
    int textWidth(const juce::String& text) const;
    int textWidth(const char* bytes, size_t count) const;
    // Draws one byte's glyph with its top left corner at (x, y).
    void drawGlyph(juce::Graphics& g, char c, int x, int y) const;

    juce::Image image;
    int firstChar;
    int numChars;
    // Extra pixels after each glyph; negative values overlap neighbours.
    int spacing = 0;
    int height = 0;
    const int* widths;
    std::vector<int> offsets;
};
