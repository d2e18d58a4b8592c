#include "DitherView.h"
#include "ContainerConfig.h"
#include "DitherShapes.h"
#include "GuiImage.h"
#include "KoMaxiC.h"
#include "Ri6Processor.h"
#include "WelchPsd.h"
#include "fx/KofxContext.h"
#include "util/LibAlloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace
{
// The product's container, recording every response query; a test may put
// its own levels in place of the shape's.
class RecordingMaxiC : public KoMaxiC
{
public:
    struct Query
    {
        long count;
        float rate;
        float shape; // the container's own "Noise Shape" when asked
        float firstHz;
        float lastHz;
        std::vector<float> hz;
        std::vector<float> db; // as answered, or the test's own levels
    };

    bool CreateEffect(KofxContext* c) override
    {
        if (!failCreate)
            return KoMaxiC::CreateEffect(c);
        delete c; // the container owns the context it is given
        return false;
    }

    long Dispatcher(int opcode, long a, long b, void* p, void* q, float f) override
    {
        const long r = KoMaxiC::Dispatcher(opcode, a, b, p, q, f);
        if (opcode == kMaxiShapeResponse && a > 0)
        {
            const auto* hz = static_cast<const float*>(p);
            auto* db = static_cast<float*>(q);
            if (levels)
                for (long i = 0; i < a; ++i)
                    db[i] = levels(i);
            queries.push_back(
                {a, f, GetParamPtr(7)->GetValue(), hz[0], hz[a - 1], {hz, hz + a}, {db, db + a}});
        }
        return r;
    }

    std::vector<Query> queries;
    std::function<float(long)> levels;
    bool failCreate = false;
};

using Config = ContainerConfig<RecordingMaxiC>;

const juce::Colour kGrid(0xff202830);

juce::Image PaintAlone(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    c.paint(g);
    return image;
}

bool Transparent(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getAlpha() == 0;
}

class DitherViewTest : public testing::Test
{
protected:
    void SetUp() override { WriteGuiImage("Kovaro_BL_plot20.png", Solid(234, 134, kGrid)); }
    void TearDown() override { RemoveGuiImage("Kovaro_BL_plot20.png"); }

    void Make(Config::Mode mode = Config::kWorks)
    {
        // The view listens to its processor until it goes: first.
        view.reset();
        processor = std::make_unique<Ri6Processor>(new Config(mode));
        view = std::make_unique<DitherView>(*processor);
    }
    RecordingMaxiC& Container() { return *static_cast<RecordingMaxiC*>(processor->kofx.get()); }
    void SetShape(float shape) { processor->setParamValueNotifyingHost(7, shape); }
    // The one query of a paint.
    RecordingMaxiC::Query PaintedQuery(juce::Image& image)
    {
        Container().queries.clear();
        image = PaintAlone(*view);
        EXPECT_EQ(Container().queries.size(), 1u);
        return Container().queries.empty() ? RecordingMaxiC::Query{} : Container().queries[0];
    }

    std::unique_ptr<Ri6Processor> processor;
    std::unique_ptr<DitherView> view;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The response in dB, at hz, of the error filter the dither runs at a rate:
// the coefficients it loads there (those of the nearest tabulated rate) at
// that rate.
double DitherResponseDb(int shape, float rate, double hz)
{
    const DitherShape* s = gDitherShapes[shape];
    const int r = DitherShapeFindRate(s, rate);
    std::complex<double> h = 1.0;
    for (int k = 0; k < s->taps[r]; ++k)
        h -= double(s->coefs[r][k]) * std::polar(1.0, -2.0 * M_PI * hz * (k + 1) / double(rate));
    return 20.0 * std::log10(std::abs(h));
}
} // namespace

// Before a host has prepared the effect, a shape is drawn at the rate it is
// made for.
TEST_F(DitherViewTest, AsksForOnePointPerColumnAtTheShapesRate)
{
    const struct
    {
        float shape;
        float rate;
        bool grid;
    } cases[] = {
        {0, 44100.0f, true}, {9, 44100.0f, true}, {10, 96000.0f, false}, {11, 96000.0f, false}};
    Make();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shape);
        SetShape(c.shape);
        Container().queries.clear();
        const juce::Image image = PaintAlone(*view);
        ASSERT_EQ(Container().queries.size(), 1u);
        const auto& q = Container().queries[0];
        EXPECT_EQ(q.count, 199);
        EXPECT_EQ(q.rate, c.rate);
        EXPECT_EQ(q.shape, c.shape);
        EXPECT_EQ(q.firstHz, 0.0f);
        EXPECT_FLOAT_EQ(q.lastHz, 198.0f * c.rate / 398.0f); // 21.9 or 47.8 kHz
        // The grid, unscaled at the view's corner, only for the 44.1 kHz shapes.
        EXPECT_EQ(image.getPixelAt(0, 0) == kGrid, c.grid);
        EXPECT_EQ(Transparent(image, 0, 0), !c.grid);
    }
}

TEST_F(DitherViewTest, AFlatResponseDrawsALineAcrossTheMiddleWithA30PercentFillBelow)
{
    Make();
    SetShape(10); // no grid behind
    Container().levels = [](long) { return 0.0f; };
    const juce::Image image = PaintAlone(*view);
    // y = 11 + 51.5 = 62.5, stroked 2 pixels wide: row 62 fully, 61 and 63 half.
    for (int x : {23, 100, 200})
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(image.getPixelAt(x, 62), juce::Colour(0xff95ff9c));
        EXPECT_NEAR(image.getPixelAt(x, 61).getAlpha(), 128, 3);
        for (int y : {70, 90, 113})
            EXPECT_NEAR(image.getPixelAt(x, y).getAlpha(), 0.3 * 255, 2) << y;
        EXPECT_TRUE(Transparent(image, x, 50));
        EXPECT_TRUE(Transparent(image, x, 114)); // below the plot
    }
    // The last segment runs on to x = 222, the plot's right edge.
    EXPECT_GT(image.getPixelAt(221, 62).getAlpha(), 240);
    EXPECT_TRUE(Transparent(image, 22, 80)); // left of the plot
    EXPECT_TRUE(Transparent(image, 222, 80));
}

TEST_F(DitherViewTest, LevelsBeyondTheRangeAreCutAtThePlotsEdges)
{
    const struct
    {
        const char* name;
        std::function<float(long)> levels;
    } cases[] = {
        {"+-60 dB", [](long i) { return i % 40 < 20 ? 60.0f : -60.0f; }},
        {"huge", [](long i) { return i % 2 == 0 ? 3.0e38f : -3.0e38f; }},
        {"not numbers", [](long i) { return i % 3 == 0   ? kNaN
                                            : i % 3 == 1 ? kInf
                                                         : -kInf; }},
    };
    Make();
    SetShape(10);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Container().levels = c.levels;
        const juce::Image image = PaintAlone(*view);
        const juce::Rectangle<int> plot(23, 11, 199, 103);
        int inside = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                if (plot.contains(x, y))
                    inside += Transparent(image, x, y) ? 0 : 1;
                else if (!Transparent(image, x, y))
                    FAIL() << "drawn outside the plot at " << x << ", " << y;
            }
        EXPECT_GT(inside, 0);
    }
}

TEST_F(DitherViewTest, LevelsThatAreNotNumbersLieOnTheEdgeTheyPointTo)
{
    const struct
    {
        float level;
        int lineRow; // the row fully covered by the stroke
    } cases[] = {{kInf, 11}, {-kInf, 113}, {kNaN, 113}};
    Make();
    SetShape(10);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        Container().levels = [&](long) { return c.level; };
        const juce::Image image = PaintAlone(*view);
        EXPECT_EQ(image.getPixelAt(100, c.lineRow), juce::Colour(0xff95ff9c));
        EXPECT_TRUE(Transparent(image, 100, c.lineRow == 11 ? 10 : 114));
    }
}

TEST_F(DitherViewTest, WithoutAContainerOnlyTheGridIsDrawn)
{
    for (auto mode : {Config::kNoContainer, Config::kNoEffect})
    {
        SCOPED_TRACE(mode);
        Make(mode);
        const juce::Image image = PaintAlone(*view);
        EXPECT_TRUE(SamePixels(image, Solid(234, 134, kGrid)));
    }
}

TEST_F(DitherViewTest, WhenScratchMemoryRunsOutOnlyTheGridIsDrawn)
{
    Make();
    SetLibAllocFn([](size_t) -> void* { return nullptr; });
    SetLibAllocErrorFn([](size_t) -> void* { return nullptr; });
    const juce::Image image = PaintAlone(*view);
    SetLibAllocFn(nullptr);
    SetLibAllocErrorFn(nullptr);
    EXPECT_TRUE(Container().queries.empty());
    EXPECT_TRUE(SamePixels(image, Solid(234, 134, kGrid)));
}

TEST_F(DitherViewTest, FollowsANoiseShapeWriteParkedByTheRenderThread)
{
    Make();
    SetShape(1);
    // Host automation on the render thread: parked until the next block,
    // which never comes here.
    std::thread render(
        [&] {
            processor->getHostParameter(7)->setValue(
                processor->getKofxParamPtr(7)->MapParamToCtl(10.0f));
        });
    render.join();
    Container().queries.clear();
    const juce::Image image = PaintAlone(*view);
    ASSERT_EQ(Container().queries.size(), 1u);
    EXPECT_EQ(Container().queries[0].shape, 10.0f);
    EXPECT_EQ(Container().queries[0].rate, 96000.0f);
    EXPECT_TRUE(Transparent(image, 0, 0)); // no 44.1 kHz grid
    EXPECT_EQ(processor->getParamValue(7), 10.0f);

    // The block that finally comes applies the same value, nothing older.
    juce::AudioBuffer<float> buf(2, 64);
    juce::MidiBuffer midi;
    buf.clear();
    processor->processBlock(buf, midi);
    EXPECT_EQ(processor->getParamValue(7), 10.0f);
}

// Once a host has prepared the effect, every plotted point is the response of
// the filter the dither runs at that rate, up to its Nyquist frequency and no
// further, in the frame that fits the rate: the grid image's (to 22.05 kHz)
// up to 48 kHz, the panel's wide one (to 48 kHz) above. Both show the audible
// band.
TEST_F(DitherViewTest, PlotsTheDithersOwnFilterAtThePreparedRate)
{
    const struct
    {
        float rate;
        bool narrow;
    } cases[] = {
        {44100.0f, true},  {48000.0f, true},   {88200.0f, false},
        {96000.0f, false}, {176400.0f, false}, {192000.0f, false},
        {32000.0f, true},  {64000.0f, false}, // the band ends inside the frame
    };
    Make();
    for (const auto& c : cases)
    {
        processor->prepareToPlay(c.rate, 512);
        const float frameTop = c.narrow ? 22050.0f : 48000.0f;
        const float nyquist = c.rate / 2.0f;
        for (int s = 0; s < kDitherShapeCount; ++s)
        {
            SCOPED_TRACE(std::to_string(s) + " at " + std::to_string(c.rate));
            SetShape((float)s);
            juce::Image image;
            const auto q = PaintedQuery(image);
            EXPECT_EQ(q.rate, c.rate);
            EXPECT_EQ(q.shape, (float)s);
            ASSERT_GE(q.hz.size(), 2u);
            EXPECT_EQ(q.hz[0], 0.0f);
            EXPECT_FLOAT_EQ(q.hz[1], frameTop / 199.0f); // one column's width
            EXPECT_GE(q.hz.back(), std::min(20000.0f, nyquist));
            double worst = 0.0;
            for (size_t i = 0; i < q.hz.size(); ++i)
            {
                ASSERT_LE(q.hz[i], std::min(nyquist, frameTop)) << "point " << i;
                worst = std::max(worst, std::fabs(q.db[i] - DitherResponseDb(s, c.rate, q.hz[i])));
            }
            EXPECT_LE(worst, 0.5);

            EXPECT_EQ(image.getPixelAt(0, 0) == kGrid, c.narrow);
            if (nyquist >= frameTop)
                continue;
            // A stroke's width right of the Nyquist frequency, the plot shows
            // what lies behind the curve (up to a level of the rasteriser's
            // edge shading).
            const int clear = (int)std::ceil(23.0f + 199.0f * nyquist / frameTop) + 1;
            const juce::Colour behind = c.narrow ? kGrid : juce::Colour();
            for (int x = clear; x < 23 + 199; ++x)
                for (int y = 11; y < 11 + 103; ++y)
                {
                    // Premultiplied: a trace of colour weighs as little as its alpha.
                    const auto p = image.getPixelAt(x, y).getPixelARGB();
                    const auto b = behind.getPixelARGB();
                    ASSERT_LE(std::abs(p.getAlpha() - b.getAlpha()) +
                                  std::abs(p.getGreen() - b.getGreen()),
                              2)
                        << x << ", " << y;
                }
        }
    }
}

// The noise the dither makes at 48 kHz, measured from silence through the
// processor at 16 bits (the Welch spectrum of the output, in bands of
// 1.5 kHz, relative to the white error's q^2/4), is what the plot draws there,
// within 1 dB, for every shape.
TEST_F(DitherViewTest, DrawsTheNoiseTheDitherMakesAt48kHz)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    constexpr int kBlocks = 512; // 2^18 samples measured
    constexpr size_t kSeg = 256;
    constexpr size_t kBand = 8; // bins
    const double q = 2.0 / 65536.0;
    Make();
    processor->prepareToPlay(kRate, kBlock);
    processor->setParamValueNotifyingHost(5, 1.0f); // "Dither Enable"
    processor->setParamValueNotifyingHost(6, 16.0f);
    juce::AudioBuffer<float> buf(2, kBlock);
    juce::MidiBuffer midi;
    for (int s = 0; s < kDitherShapeCount; ++s)
    {
        SCOPED_TRACE(gDitherShapes[s]->name);
        SetShape((float)s);
        std::vector<double> noise[2];
        // The first blocks take the new shape in.
        for (int b = -4; b < kBlocks; ++b)
        {
            buf.clear();
            processor->processBlock(buf, midi);
            for (int ch = 0; b >= 0 && ch < 2; ++ch)
                noise[ch].insert(noise[ch].end(), buf.getReadPointer(ch),
                                 buf.getReadPointer(ch) + kBlock);
        }
        const std::vector<double> left = WelchPsd(noise[0], kSeg);
        const std::vector<double> right = WelchPsd(noise[1], kSeg);

        juce::Image image;
        const auto drawn = PaintedQuery(image);
        ASSERT_FALSE(drawn.hz.empty());
        const double bin = kRate / (double)kSeg;
        int bands = 0;
        for (size_t k0 = 0; ((double)(k0 + kBand) - 0.5) * bin <= drawn.hz.back(); k0 += kBand)
        {
            double measured = 0.0;
            for (size_t k = k0; k < k0 + kBand; ++k)
                measured += (left[k] + right[k]) / 2.0 / (q * q / 4.0) / (double)kBand;
            double plotted = 0.0;
            int points = 0;
            for (size_t i = 0; i < drawn.hz.size(); ++i)
                if (drawn.hz[i] >= ((double)k0 - 0.5) * bin &&
                    drawn.hz[i] < ((double)(k0 + kBand) - 0.5) * bin)
                {
                    plotted += std::pow(10.0, drawn.db[i] / 10.0);
                    ++points;
                }
            ASSERT_GT(points, 0);
            EXPECT_NEAR(10.0 * std::log10(measured / (plotted / points)), 0.0, 1.0)
                << "band from " << (double)k0 * bin << " Hz";
            ++bands;
        }
        EXPECT_EQ(bands, 14); // 0 to 20.9 kHz
    }
}
