#pragma once

#include "PngOut.h"

// The editor's bitmap fonts: the 95 printable codes 32 to 126 side by side in
// one row, each glyph in a cell as wide as its entry of the editor's width
// table. The glyphs are the program's own pixel drawings: capitals 7 pixels
// high, lower case 5, descenders 2, ink one pixel in from the left of the cell
// and the cell's last column blank, since the editor draws the glyphs one
// pixel closer than their cells (spacing -1).
namespace PixelFont
{
const int firstChar = 32;
const int numChars = 95;
const int height = 15;
// Image row of the glyphs' top (capital height) row.
const int capTop = 4;

extern const int widths[numChars];

// Light glyphs on a transparent ground.
juce::Image Draw(juce::Colour ink);

// Selected text: each cell filled with ground but its last column, the glyph
// cut out of it in ink.
juce::Image DrawNegative(juce::Colour ground, juce::Colour ink);

// The three font files of the editor.
void Add(ArtFiles& files);

// Checks the glyph table against the width table; false on a mismatch.
bool Check();
} // namespace PixelFont
