#pragma once

#include "PngOut.h"

// The faders' thumbs: the level faders' pointers (the left ones point right
// at their meter, the right ones left) and the release fader's cap. The
// thumb's middle row marks the value: it meets the meter scale exactly.
namespace ThumbArt
{
void Add(ArtFiles& files);
}
