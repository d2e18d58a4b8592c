// Draws the editor's images: brimline-art <folder> writes every picture of
// the product's "gui" folder into <folder>/gui and the About logo into
// <folder>. Two runs write the same bytes.
#include "ArtFonts.h"
#include "ButtonArt.h"
#include "LogoArt.h"
#include "MeterArt.h"
#include "PanelArt.h"
#include "PixelFont.h"
#include "PlotArt.h"
#include "ThumbArt.h"
#include "ToolbarArt.h"

#include <cstdio>

namespace
{
int Run(const juce::File& out)
{
    if (!PixelFont::Check())
        return 1;
    ArtFonts fonts;
    if (!ArtFontsLoad(fonts, juce::File(BRIMLINE_FONT_DIR)))
        return 1;

    const auto gui = out.getChildFile("gui");
    if (!gui.createDirectory())
    {
        std::fprintf(stderr, "brimline-art: cannot make %s\n", gui.getFullPathName().toRawUTF8());
        return 1;
    }
    ArtFiles files;
    ToolbarArt::Add(files, fonts);
    ButtonArt::Add(files, fonts);
    ThumbArt::Add(files);
    PixelFont::Add(files);
    MeterArt::Add(files);
    PlotArt::Add(files, fonts);
    PanelArt::Add(files, fonts);
    for (const auto& f : files)
        if (!PngOutWrite(f.image, gui.getChildFile(f.name)))
            return 1;
    if (!PngOutWrite(LogoArt::Draw(fonts), out.getChildFile(LogoArt::fileName)))
        return 1;
    std::printf("brimline-art: %d images in %s, the logo beside them\n", (int)files.size(),
                gui.getFullPathName().toRawUTF8());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: brimline-art <folder>\n");
        return 2;
    }
    const int rc = Run(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    // The font list JUCE keeps for the process goes before exit.
    juce::DeletedAtShutdown::deleteAll();
    return rc;
}
