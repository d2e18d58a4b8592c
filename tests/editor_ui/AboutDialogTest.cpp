// The About window's content, painted without a window: the version line, the
// stored logo and where it lands.
#include "AboutDialog.h"
#include "EditorUiFixture.h"
#include "KoFolders.h"
#include "KoPluginDef.h"

#include <gtest/gtest.h>

using namespace ui;

namespace
{
using WT = juce::AudioProcessor::WrapperType;

// The box around every pixel that differs from the dialog's background.
juce::Rectangle<int> DrawnBox(const juce::Image& img)
{
    const juce::Colour bg(kKoDialogBackground);
    // The box starts inverted; if no pixel differs, x1 stays -1 and the result is empty. Pixels at
    // (3, 4) and (5, 9) give (3, 4, 3, 6).
    int x0 = img.getWidth(), y0 = img.getHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (img.getPixelAt(x, y) != bg)
            {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// The component with its buttons and labels hidden, to see the logo alone.
juce::Image PaintLogoOnly(AboutComponent& c)
{
    // The children stay hidden after the call, which later paints of the same component rely on.
    for (auto* child : c.getChildren())
        child->setVisible(false);
    return Paint(c);
}
} // namespace

TEST(About, VersionLineNamesTheFormatWithTwoDecimals)
{
    const struct
    {
        const char* name;
        int version;
        WT format;
        const char* want;
    } cases[] = {
        {"Brimline 6", 617, WT::wrapperType_VST3, "Brimline 6 v6.17 VST3 64-bit x86"},
        {"Brimline 6", 617, WT::wrapperType_LV2, "Brimline 6 v6.17 LV2 64-bit x86"},
        {"Brimline 6", 617, WT::wrapperType_Standalone, "Brimline 6 v6.17 Standalone 64-bit x86"},
        {"Brimline 6", 617, WT::wrapperType_AudioUnit, "Brimline 6 v6.17 AU 64-bit x86"},
        {"Brimline 6", 600, WT::wrapperType_VST, "Brimline 6 v6.00 VST 64-bit x86"},
        {"Brimline 6", 617, WT::wrapperType_Undefined, "Brimline 6 v6.17 unknown 64-bit x86"},
        {"Brimline 6", 617, WT::wrapperType_AudioUnitv3, "Brimline 6 v6.17 unknown 64-bit x86"},
    };
    // The version is printed with two decimals, so 617 becomes v6.17 and 600 becomes v6.00; an
    // undefined wrapper and AudioUnitv3 both print unknown.
    for (const auto& c : cases)
        EXPECT_EQ(KoProductVersionLine(c.name, c.version, c.format), c.want);
    EXPECT_STREQ(gKoPluginDef.name, "Brimline 6");
    EXPECT_EQ(gKoPluginDef.productVersion, 617);
}

TEST(About, ContentShowsTheLinesAndTheStoredLogo)
{
    AboutComponent c;
    EXPECT_EQ(c.getWidth(), 348);
    EXPECT_EQ(c.getHeight(), 272);
    c.setTexts("Brimline 6 v6.17 VST3 64-bit x86", KoGetPlugBuildDate());
    EXPECT_EQ(c.versionLabel.getText(), "Brimline 6 v6.17 VST3 64-bit x86");
    EXPECT_EQ(c.buildDateLabel.getText(), "Build date: " + KoGetPlugBuildDate());
    // Layout is fixed, so exact bounds are expected.
    EXPECT_EQ(c.versionLabel.getBounds(), juce::Rectangle<int>(32, 146, 300, 24));
    EXPECT_EQ(c.okButton.getBounds(), juce::Rectangle<int>(137, 232, 79, 24));

    const juce::Image logo = AboutComponent::loadLogo(
        AboutComponent::resource_AboutComponent_kologoTransBkWhiteText_254x114_png,
        AboutComponent::resource_AboutComponent_kologoTransBkWhiteText_254x114_pngSize);
    ASSERT_TRUE(logo.isValid());
    EXPECT_EQ(logo.getWidth(), 254);
    EXPECT_EQ(logo.getHeight(), 114);
    EXPECT_TRUE(logo.hasAlphaChannel());
    // The transparent corner shows the alpha channel survived loading.
    EXPECT_EQ(logo.getPixelAt(0, 0).getAlpha(), 0);

    // Unscaled, its top-left corner at (44, 13): every logo pixel drawn there.
    c.logo = logo;
    const juce::Image img = PaintLogoOnly(c);
    EXPECT_TRUE(juce::Rectangle<int>(44, 13, 254, 114).contains(DrawnBox(img)));
    int same = 0, opaque = 0;
    for (int y = 0; y < 114; ++y)
        for (int x = 0; x < 254; ++x)
            if (logo.getPixelAt(x, y).getAlpha() == 255)
            {
                ++opaque;
                // Only fully opaque pixels are compared, since partly transparent ones blend with
                // the background; requiring over 500 of them keeps the check from passing with
                // nothing drawn.
                same += img.getPixelAt(44 + x, 13 + y) == logo.getPixelAt(x, y);
            }
    EXPECT_GT(opaque, 500);
    EXPECT_EQ(same, opaque);
}

TEST(About, OtherLogoSizesFitWithoutDistortionAndBadDataDrawsNone)
{
    AboutComponent c;
    const struct
    {
        // The wanted boxes fit each image, centred, into 254 x 132 at (44, 4): 100 x 100 scales by
        // 1.32 to 132 x 132 at x = 171 - 66 = 105, and 508 x 100 scales by 0.5 to 254 x 50 at y =
        // 70 - 25 = 45.
        int w, h;
        juce::Rectangle<int> want;
    } cases[] = {
        {100, 100, {105, 4, 132, 132}}, // taller than the box: bands left and right
        {508, 100, {44, 45, 254, 50}},  // wider: bands above and below
        {127, 57, {44, 13, 254, 114}},  // the logo's shape at half size, scaled up
    };
    for (const auto& k : cases)
    {
        juce::Image img(juce::Image::ARGB, k.w, k.h, true);
        // Solid orange makes the drawn box the whole scaled image.
        img.clear(img.getBounds(), juce::Colours::orange);
        c.logo = img;
        EXPECT_EQ(DrawnBox(PaintLogoOnly(c)), k.want) << k.w << " x " << k.h;
    }

    const char junk[] = "this is no PNG at all";
    // Bytes that are no PNG give an invalid image, and painting it draws nothing; a null pointer
    // with size 0 is invalid as well.
    c.logo = AboutComponent::loadLogo(junk, (int)sizeof(junk));
    EXPECT_FALSE(c.logo.isValid());
    EXPECT_TRUE(DrawnBox(PaintLogoOnly(c)).isEmpty());
    EXPECT_FALSE(AboutComponent::loadLogo(nullptr, 0).isValid());
}
