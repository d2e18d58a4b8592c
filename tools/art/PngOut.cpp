/*
 * Encodes an image as PNG in memory, then replaces the file with those bytes. An invalid image or
 * any failed step prints the path and returns false.
 */
#include "PngOut.h"

#include <cstdio>

bool PngOutWrite(const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    if (!image.isValid() || !png.writeImageToStream(image, out) ||
        !file.replaceWithData(out.getData(), out.getDataSize()))
    {
        std::fprintf(stderr, "brimline-art: cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    return true;
}
