#pragma once

#include <juce_graphics/juce_graphics.h>

// Writes an image as a one-page PDF whose page is the image, one point per
// pixel: the form in which groff's PDF output takes pictures (gropdf's
// pdfpic). The pixels are stored losslessly (Flate); two runs on the same
// image write the same bytes. False, with a line on stderr, when the file
// cannot be written.
bool PdfImageOutWrite(const juce::Image& image, const juce::File& file);
