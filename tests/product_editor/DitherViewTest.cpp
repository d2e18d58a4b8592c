#include "DitherView.h"
#include "ContainerConfig.h"
#include "GuiImage.h"
#include "KoMaxiC.h"
#include "Ri6Processor.h"
#include "fx/KofxContext.h"
#include "util/LibAlloc.h"

#include <gtest/gtest.h>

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
            queries.push_back({a, f, GetParamPtr(7)->GetValue(), hz[0], hz[a - 1]});
            if (levels)
                for (long i = 0; i < a; ++i)
                    static_cast<float*>(q)[i] = levels(i);
        }
        return r;
    }

    std::vector<Query> queries;
    std::function<float(long)> levels;
    bool failCreate = false;
};

using Config = ContainerConfig<RecordingMaxiC>;

const juce::Colour kGrid(0xff202830);

class DitherViewTest : public testing::Test
{
protected:
    void SetUp() override { WriteGuiImage("Kovaro_BL_plot20.png", Solid(234, 134, kGrid)); }
    void TearDown() override { RemoveGuiImage("Kovaro_BL_plot20.png"); }

    void Make(Config::Mode mode = Config::kWorks)
    {
        processor = std::make_unique<Ri6Processor>(new Config(mode));
        view = std::make_unique<DitherView>(*processor);
    }
    RecordingMaxiC& Container() { return *static_cast<RecordingMaxiC*>(processor->kofx.get()); }
    void SetShape(float shape) { processor->setParamValueNotifyingHost(7, shape); }

    std::unique_ptr<Ri6Processor> processor;
    std::unique_ptr<DitherView> view;
};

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

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace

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
