#pragma once

#include "ArtFonts.h"
#include "PngOut.h"

// The editor's own toggles (limiter and dither enable, auto release, mute
// dither), each an LED and a word on a raised key, and the selectors' step
// button. Their corners are transparent: the panel shows around them.
namespace ButtonArt
{
void Add(ArtFiles& files, const ArtFonts& fonts);
}
