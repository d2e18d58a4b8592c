#pragma once

#include "ArtFonts.h"
#include "PngOut.h"

// The About dialog's logo: 254 x 114 on a transparent ground, light for a
// dark dialog. The mark is a wave held under a ceiling line, beside the
// product's name.
namespace LogoArt
{
const char* const fileName = "kologoTransBkWhiteText_254x114.png";

juce::Image Draw(const ArtFonts& fonts);
} // namespace LogoArt
