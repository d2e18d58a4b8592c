// The meters and the noise-shape plot with the images the art program draws
// (tools/art), placed as the product's editor places them over its panel.
// The picture is written to the build tree for a reviewer to look at.
#include "DitherView.h"
#include "GuiImage.h"
#include "KoMeterBar.h"
#include "KoMeterClock.h"
#include "Ri6Processor.h"

#include <gtest/gtest.h>

#ifdef BRIMLINE_ART_DIR

namespace
{
TableXYEntry gScale[7] = {{0.0f, -36.0f}, {1.0f / 6.0f, -30.0f}, {1.0f / 3.0f, -24.0f},
                          {0.5f, -18.0f}, {2.0f / 3.0f, -12.0f}, {5.0f / 6.0f, -6.0f},
                          {1.0f, 0.0f}};

void Install(const char* name)
{
    const juce::File drawn = juce::File(BRIMLINE_ART_DIR).getChildFile("gui").getChildFile(name);
    ASSERT_TRUE(drawn.existsAsFile()) << name;
    TestGuiFile(name).getParentDirectory().createDirectory();
    ASSERT_TRUE(drawn.copyFileTo(TestGuiFile(name))) << name;
}

// The images go again after each test: a test that runs later in the same
// program looks for them where nothing was installed.
class DrawnArt : public testing::Test
{
protected:
    void TearDown() override { TestGuiFile("x").getParentDirectory().deleteRecursively(); }
};

void PaintAt(juce::Graphics& g, juce::Component& c, int x, int y)
{
    const juce::Graphics::ScopedSaveState save(g);
    g.setOrigin(x, y);
    g.reduceClipRegion(0, 0, c.getWidth(), c.getHeight());
    c.paint(g);
}
} // namespace

TEST_F(DrawnArt, MetersAndPlotFitTheirImagesAndPaintOverThePanel)
{
    for (const char* name : {"Kovaro_BL_meter.png", "Kovaro_BL_meter_att_br.png",
                             "Kovaro_BL_plot20.png", "Kovaro_BL_panel.png"})
        Install(name);
    const KoMeterClockFn previous = KoMeterClockSet([] { return 1.0; });

    KoMeterBarParam levelParam{"Kovaro_BL_meter.png", false, false, true, gScale, 7};
    KoMeterBarParam gainParam{"Kovaro_BL_meter_att_br.png", false, true, true, gScale, 7};
    KoValidMeterVal levels[4] = {{-96.0f, 200}, {-96.0f, 200}, {-96.0f, 200}, {-96.0f, 200}};
    KoPeakIndMeterVal peaks[4] = {{-96.0f, 500, true, 24.0f},
                                  {-96.0f, 500, true, 24.0f},
                                  {-96.0f, 500, true, 24.0f},
                                  {-96.0f, 500, true, 24.0f}};
    KoValidMeterVal gain(0.0f, 200, true);
    const float readings[4] = {-9.0f, -11.5f, -4.0f, -5.5f}; // in L, in R, out L, out R
    for (int i = 0; i < 4; ++i)
    {
        peaks[i].SetVal(readings[i] + 2.5f, true);
        levels[i].SetVal(readings[i], true);
    }
    gain.SetVal(-4.5f, true);

    const int meterX[4] = {28, 71, 114, 157};
    std::vector<std::unique_ptr<KoMeterBar>> bars;
    for (int i = 0; i < 4; ++i)
        bars.push_back(std::make_unique<KoMeterBar>(&levelParam, &levels[i], &peaks[i]));
    bars.push_back(std::make_unique<KoMeterBar>(&gainParam, &gain, nullptr));
    for (auto& bar : bars)
    {
        bar->setSize(11, 144);
        ASSERT_TRUE(bar->image.isValid());
        EXPECT_EQ(bar->image.getBounds(), bar->getLocalBounds());
    }

    Ri6Processor processor;
    processor.setParamValueNotifyingHost(DitherView::kShapeParam, 4.0f);
    DitherView plot(processor);
    ASSERT_TRUE(plot.background.isValid());
    EXPECT_EQ(plot.background.getBounds(), plot.getLocalBounds());

    juce::Image window = juce::ImageFileFormat::loadFrom(TestGuiFile("Kovaro_BL_panel.png"));
    ASSERT_TRUE(window.isValid());
    {
        juce::Graphics g(window);
        for (int i = 0; i < 4; ++i)
            PaintAt(g, *bars[(size_t)i], meterX[i], 111);
        PaintAt(g, *bars[4], 259, 111);
        PaintAt(g, plot, 309, 117);
    }
    // The plot's grid lies under its curve and the input meter's lit rows
    // came from its image.
    EXPECT_EQ(window.getPixelAt(309 + 5, 117 + 5), plot.background.getPixelAt(5, 5));
    EXPECT_EQ(window.getPixelAt(28 + 5, 111 + 143), bars[0]->image.getPixelAt(5, 143));

    const juce::File out = juce::File(BRIMLINE_TEST_OUTPUT_DIR).getChildFile("meters-and-plot.png");
    out.deleteFile();
    juce::FileOutputStream stream(out);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(window, stream));
    KoMeterClockSet(previous);
}

// The plot over the panel at the rates a session may run at, for a shape made
// for 44.1 kHz and one made for 96 kHz (a row each), left in the build tree
// for a reviewer: up to 48 kHz in the grid image's frame, above it in the
// panel's wide one.
TEST_F(DrawnArt, PlotAtEverySessionRate)
{
    for (const char* name : {"Kovaro_BL_plot20.png", "Kovaro_BL_panel.png"})
        Install(name);
    const juce::Image panel = juce::ImageFileFormat::loadFrom(TestGuiFile("Kovaro_BL_panel.png"));
    ASSERT_TRUE(panel.isValid());
    const juce::Rectangle<int> area(309, 117, 234, 134);
    const float rates[] = {44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};
    const float shapes[] = {8.0f, 11.0f};
    juce::Image sheet(juce::Image::RGB, area.getWidth() * 6, area.getHeight() * 2, true);
    Ri6Processor processor;
    for (int r = 0; r < 6; ++r)
    {
        processor.prepareToPlay(rates[r], 512);
        for (int s = 0; s < 2; ++s)
        {
            processor.setParamValueNotifyingHost(DitherView::kShapeParam, shapes[s]);
            DitherView plot(processor);
            const int x = r * area.getWidth();
            const int y = s * area.getHeight();
            {
                juce::Graphics g(sheet);
                g.drawImageAt(panel.getClippedImage(area), x, y);
                PaintAt(g, plot, x, y);
            }
            // The frame's grid: the image's up to 48 kHz, else the panel's.
            const juce::Image& grid = rates[r] <= 48000.0f ? plot.background : panel;
            const juce::Point<int> at = rates[r] <= 48000.0f
                                            ? juce::Point<int>(5, 5)
                                            : area.getPosition() + juce::Point<int>(5, 5);
            EXPECT_EQ(sheet.getPixelAt(x + 5, y + 5), grid.getPixelAt(at.x, at.y)) << rates[r];
        }
    }
    const juce::File out = juce::File(BRIMLINE_TEST_OUTPUT_DIR).getChildFile("plot-rates.png");
    out.deleteFile();
    juce::FileOutputStream stream(out);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(sheet, stream));
}

#endif
