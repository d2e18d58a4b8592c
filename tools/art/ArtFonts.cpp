/*
 * Loads the two DejaVu typefaces from a folder into ArtFonts and reports each unreadable or
 * invalid file on stderr. Label, Title and Scale build sized fonts from those typefaces, so they
 * are used once ArtFontsLoad has returned true.
 */
#include "ArtFonts.h"

#include <cstdio>

namespace
{
juce::Typeface::Ptr LoadFace(const juce::File& file)
{
    juce::MemoryBlock data;
    // An empty file is rejected as well as an unreadable one.
    if (!file.loadFileAsData(data) || data.getSize() == 0)
    {
        std::fprintf(stderr, "brimline-art: cannot read %s\n", file.getFullPathName().toRawUTF8());
        return nullptr;
    }
    auto face = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    // A typeface with no name is taken as a file that is not a font.
    if (face == nullptr || face->getName().isEmpty())
    {
        std::fprintf(stderr, "brimline-art: %s is not a font\n",
                     file.getFullPathName().toRawUTF8());
        return nullptr;
    }
    return face;
}
} // namespace

juce::Font ArtFonts::Label(float height) const
{
    // Labels get 0.06 of extra kerning, titles twice that.
    return juce::Font(bold).withHeight(height).withExtraKerningFactor(0.06f);
}

juce::Font ArtFonts::Title(float height) const
{
    return juce::Font(bold).withHeight(height).withExtraKerningFactor(0.12f);
}

juce::Font ArtFonts::Scale(float height) const
{
    return juce::Font(regular).withHeight(height);
}

bool ArtFontsLoad(ArtFonts& fonts, const juce::File& folder)
{
    // Both files are tried even when the first fails, so each missing file gets its own message.
    fonts.regular = LoadFace(folder.getChildFile("DejaVuSans.ttf"));
    fonts.bold = LoadFace(folder.getChildFile("DejaVuSans-Bold.ttf"));
    return fonts.regular != nullptr && fonts.bold != nullptr;
}
