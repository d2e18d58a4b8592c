// The widgets on the product's own images, found where the plug-in looks for
// them (KoGetPlugGuiPath) under the names and grids its editor uses.
#include "EditorUiFixture.h"
#include "KoBackgroundImageComponent.h"
#include "KoFolders.h"
#include "KoImageButton.h"
#include "KoStaticText.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#ifdef BRIMLINE_ART_GUI

using namespace ui;

namespace
{
// Installs the drawn images into the test home's shared folder, as the
// install step does for a user.
void InstallArt()
{
    const juce::File gui =
        juce::File(juce::String(TestHomeDir())).getChildFile(".local/share/Kovaro/Brimline 6/gui");
    gui.createDirectory();
    for (const auto& f :
         juce::File(BRIMLINE_ART_GUI).findChildFiles(juce::File::findFiles, false, "*.png"))
        ASSERT_TRUE(f.copyFileTo(gui.getChildFile(f.getFileName())));
}

bool SameImage(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}
} // namespace

TEST(ProductArt, StripsLoadWithTheEditorsGrids)
{
    InstallArt();
    const struct
    {
        const char* name;
        int columns, rows, frames;
    } strips[] = {
        {"Kovaro_Standards_SelectButton.png", 1, 2, 2},
        {"Kovaro_STANDARD_enablebutton.png", 1, 4, 4},
        {"Kovaro_AUTO_button.png", 1, 4, 4},
        {"Kovaro_STANDARD_mutebutton.png", 1, 4, 4},
        {"Kovaro_STANDARD_meterslider_L.png", 1, 1, 1},
        {"Kovaro_STANDARD_meterslider_R.png", 1, 1, 1},
        {"Kovaro_Standards_faderknob.png", 1, 1, 1},
        {"Kovaro_STANDARDS_TB_BYPASS.png", 1, 4, 4},
        {"Kovaro_STANDARDS_TB_UNDO.png", 1, 2, 2},
    };
    LogCapture log;
    gKoLogLevel = 1;
    for (const auto& s : strips)
    {
        SCOPED_TRACE(s.name);
        KoImageStrip strip;
        strip.load(KoGetPlugGuiPath(s.name), s.columns, s.rows);
        ASSERT_TRUE(strip.image.isValid());
        EXPECT_EQ(strip.frameCount, s.frames);
        if (s.frames == 1)
            continue;
        // A button shows its on state apart from its off state, and a
        // pressed one apart from one at rest.
        KoImageButton b(&strip);
        b.setSize(strip.frameWidth, strip.frameHeight);
        const juce::Image off = Paint(b);
        b.setToggleState(true, juce::dontSendNotification);
        EXPECT_FALSE(SameImage(off, Paint(b)));
        b.setToggleState(false, juce::dontSendNotification);
        juce::Image pressed(juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
        juce::Graphics g(pressed);
        b.paintButton(g, true, true);
        EXPECT_FALSE(SameImage(off, pressed));
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST(ProductArt, FontsAndPanel)
{
    InstallArt();
    for (const char* name :
         {"Kovaro_STANDARDS_displayfont_blue.png", "Kovaro_STANDARDS_displayfont_blueneg.png",
          "Kovaro_STANDARDS_displayfont_red.png"})
    {
        SCOPED_TRACE(name);
        KoFontStrip font(KoGetPlugGuiPath(name));
        EXPECT_EQ(font.image.getWidth(), 567);
        EXPECT_GE(font.height, 1);
        EXPECT_LE(font.height, 15);
        // "8" is drawn: some of its pixels show.
        KoStaticText t(&font);
        t.setSize(6, font.height);
        t.text = "8";
        const juce::Image img = Paint(t);
        int shown = 0;
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                shown += img.getPixelAt(x, y).getAlpha() > 0;
        EXPECT_GT(shown, 5);
    }

    KoBackgroundImageComponent panel(nullptr);
    panel.loadImage(KoGetPlugGuiPath("Kovaro_BL_panel.png"));
    EXPECT_EQ(panel.panelImage.getWidth(), 561);
    EXPECT_EQ(panel.panelImage.getHeight(), 295);
}

#endif
