// The editor's images as the install step puts them into the product's
// shared "gui" folder, and the program that draws them.
#include "PngFile.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace
{
// Every picture the editor loads from "gui": its name, its frame grid and the
// size of one frame. Frames are as large as the bounds the editor gives their
// widget, so nothing is scaled; where the editor leaves a height free the
// row gives the range it allows.
struct ArtCase
{
    const char* name;
    int columns;
    int rows;
    int frameWidth;
    int minFrameHeight;
    int maxFrameHeight;
};

const ArtCase kGuiFiles[] = {
    // Toolbar buttons: 1 column, one row per frame.
    {"Kovaro_STANDARDS_TB_BYPASS.png", 1, 4, 47, 30, 30},
    {"Kovaro_STANDARDS_TB_UNDO.png", 1, 2, 41, 30, 30},
    {"Kovaro_STANDARDS_TB_COPY.png", 1, 2, 41, 30, 30},
    {"Kovaro_STANDARDS_TB_CACHE_A.png", 1, 4, 21, 30, 30},
    {"Kovaro_STANDARDS_TB_CACHE_B.png", 1, 4, 21, 30, 30},
    {"Kovaro_STANDARDS_TB_PREVIOUS.png", 1, 2, 21, 30, 30},
    {"Kovaro_STANDARDS_TB_NEXT.png", 1, 2, 21, 30, 30},
    {"Kovaro_STANDARDS_TB_PRESET_2st.png", 1, 2, 41, 30, 30},
    {"Kovaro_STANDARDS_TB_TOOLS_2st.png", 1, 2, 41, 30, 30},
    // The editor's toggles and the selectors' step button.
    {"Kovaro_STANDARD_enablebutton.png", 1, 4, 58, 32, 32},
    {"Kovaro_AUTO_button.png", 1, 4, 54, 32, 32},
    {"Kovaro_STANDARD_mutebutton.png", 1, 4, 58, 32, 32},
    {"Kovaro_Standards_SelectButton.png", 1, 2, 32, 32, 32},
    // Thumbs: a level fader is 15 x 159 over a 144-pixel travel; the release
    // cap is as wide as its 144-pixel fader and must leave it some travel.
    {"Kovaro_STANDARD_meterslider_L.png", 1, 1, 15, 15, 15},
    {"Kovaro_STANDARD_meterslider_R.png", 1, 1, 15, 15, 15},
    {"Kovaro_Standards_faderknob.png", 1, 1, 19, 1, 143},
    // Bitmap fonts: one row of 95 glyph cells, at most 15 pixels high.
    {"Kovaro_STANDARDS_displayfont_blue.png", 1, 1, 567, 1, 15},
    {"Kovaro_STANDARDS_displayfont_blueneg.png", 1, 1, 567, 1, 15},
    {"Kovaro_STANDARDS_displayfont_red.png", 1, 1, 567, 1, 15},
    // Meters are copied row for row into 11 x 144 bars.
    {"Kovaro_BL_meter.png", 1, 1, 11, 144, 144},
    {"Kovaro_BL_meter_att_br.png", 1, 1, 11, 144, 144},
    {"Kovaro_BL_plot20.png", 1, 1, 234, 134, 134},
    {"Kovaro_BL_panel.png", 1, 1, 561, 295, 295},
};

const char* const kFonts[] = {"Kovaro_STANDARDS_displayfont_blue.png",
                              "Kovaro_STANDARDS_displayfont_blueneg.png",
                              "Kovaro_STANDARDS_displayfont_red.png"};

// Glyph widths of the codes 32 to 126, in code order.
const int kFontWidths[95] = {
    6,  3, 5, 9, 7, 8, 8, 3, 5, 5, 7, 7, 4, 6, 3, 8, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 3, 4, 8, 6, 8, 7,
    10, 6, 6, 6, 6, 6, 6, 6, 6, 5, 7, 6, 6, 7, 7, 6, 6, 6, 6, 6, 5, 6, 7, 7, 7, 7, 6, 4, 8, 4, 7, 6,
    4,  6, 6, 6, 6, 6, 6, 6, 6, 3, 4, 6, 3, 7, 6, 6, 6, 6, 4, 6, 5, 6, 7, 7, 7, 6, 6, 6, 3, 6, 9};

const char* const kLogo = "kologoTransBkWhiteText_254x114.png";

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> FilesUnder(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            names.insert(fs::relative(entry.path(), dir).string());
    return names;
}

bool FramesEqual(const PngFile& png, int frameHeight, int a, int b)
{
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < png.width; ++x)
            if (png.Pixel(x, a * frameHeight + y) != png.Pixel(x, b * frameHeight + y))
                return false;
    return true;
}

class InstalledArt : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::string command =
            std::string("'") + BRIMLINE_INSTALL_ART + "' '" + BRIMLINE_BUILD_DIR + "' > /dev/null";
        installRc = std::system(command.c_str());
    }

    void SetUp() override { ASSERT_EQ(installRc, 0) << "the install step failed"; }

    static fs::path Gui()
    {
        return fs::path(std::getenv("XDG_DATA_HOME")) / "Kovaro" / "Brimline 6" / "gui";
    }

    static PngFile Read(const std::string& name)
    {
        PngFile png;
        EXPECT_TRUE(PngFileRead((Gui() / name).string(), png)) << name;
        return png;
    }

    static int installRc;
};

int InstalledArt::installRc = -1;

TEST_F(InstalledArt, EveryFileHasItsNameSizeAndFrameGrid)
{
    for (const auto& c : kGuiFiles)
    {
        SCOPED_TRACE(c.name);
        const auto png = Read(c.name);
        EXPECT_TRUE(png.hasAlpha);
        EXPECT_EQ(png.width, c.columns * c.frameWidth);
        EXPECT_EQ(png.height % c.rows, 0);
        EXPECT_GE(png.height / c.rows, c.minFrameHeight);
        EXPECT_LE(png.height / c.rows, c.maxFrameHeight);
    }
}

TEST_F(InstalledArt, GuiFolderHoldsNothingElse)
{
    std::set<std::string> expected;
    for (const auto& c : kGuiFiles)
        expected.insert(c.name);
    EXPECT_EQ(FilesUnder(Gui()), expected);
}

TEST_F(InstalledArt, FramesOfEveryStripDiffer)
{
    for (const auto& c : kGuiFiles)
    {
        if (c.rows < 2)
            continue;
        SCOPED_TRACE(c.name);
        const auto png = Read(c.name);
        const int frameHeight = png.height / c.rows;
        for (int a = 0; a < c.rows; ++a)
            for (int b = a + 1; b < c.rows; ++b)
                EXPECT_FALSE(FramesEqual(png, frameHeight, a, b)) << "frames " << a << ", " << b;
    }
}

// One height for all three, every glyph drawn, and each cell's last column
// blank: the editor draws the glyphs with a spacing of -1, so that column
// lies under the next glyph's first.
TEST_F(InstalledArt, FontsShareOneHeightAndKeepEachCellsLastColumnBlank)
{
    const int height = Read(kFonts[0]).height;
    for (const char* name : kFonts)
    {
        SCOPED_TRACE(name);
        const auto png = Read(name);
        EXPECT_EQ(png.height, height);
        int x0 = 0;
        for (int i = 0; i < 95; ++i)
        {
            const int w = kFontWidths[i];
            int last = 0;
            int ink = 0;
            for (int y = 0; y < png.height; ++y)
            {
                last += png.Alpha(x0 + w - 1, y) != 0;
                for (int x = x0; x < x0 + w - 1; ++x)
                    ink += png.Alpha(x, y) != 0;
            }
            EXPECT_EQ(last, 0) << "glyph " << (char)(32 + i);
            if (i > 0)
            {
                EXPECT_GT(ink, 0) << "glyph " << (char)(32 + i) << " is empty";
            }
            x0 += w;
        }
        EXPECT_EQ(x0, png.width);
    }
}

// A meter's peak line is a single row copied from its image: no row may be
// transparent.
TEST_F(InstalledArt, MeterImagesAreLitInEveryRow)
{
    for (const char* name : {"Kovaro_BL_meter.png", "Kovaro_BL_meter_att_br.png"})
    {
        SCOPED_TRACE(name);
        const auto png = Read(name);
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
                ASSERT_EQ(png.Alpha(x, y), 255) << x << ", " << y;
    }
}

TEST(ArtProgram, LogoIsTransparentAroundALightMark)
{
    PngFile png;
    ASSERT_TRUE(PngFileRead((fs::path(BRIMLINE_ART_DIR) / kLogo).string(), png));
    EXPECT_EQ(png.width, 254);
    EXPECT_EQ(png.height, 114);
    ASSERT_TRUE(png.hasAlpha);
    EXPECT_EQ(png.Alpha(0, 0), 0);
    EXPECT_EQ(png.Alpha(253, 113), 0);
    int opaque = 0;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            opaque += png.Alpha(x, y) == 255;
    EXPECT_GT(opaque, 500);
}

TEST(ArtProgram, SecondRunWritesTheSameBytes)
{
    const fs::path built(BRIMLINE_ART_DIR);
    const fs::path again = fs::path(TestHomeDir()) / "art-again";
    const std::string command =
        std::string("'") + BRIMLINE_ART_PROGRAM + "' '" + again.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const auto names = FilesUnder(built);
    ASSERT_EQ(FilesUnder(again), names);
    for (const auto& name : names)
        EXPECT_EQ(ReadBytes(built / name), ReadBytes(again / name)) << name;
}
} // namespace
