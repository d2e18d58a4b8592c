// The product editor's meters after the real processor has processed known
// signals: level bars, peak lines, readouts and their reset areas, the
// gain-reduction meter, and the meters at rest once processing stops. The
// meter clock is the test's; the ticks are the test's too.
#include "EditorWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace pe;

namespace
{
class EditorMeters : public EditorOnDisplay
{
protected:
    EditorMeters() : EditorOnDisplay(kBlock) {}

    void SetUp() override
    {
        EditorOnDisplay::SetUp();
        if (IsSkipped())
            return;
        window = std::make_unique<EditorWindow>(proc);
        ASSERT_NE(window->editor, nullptr);
        Ed().stopTimer();
        Ed().timerCallback(); // nothing measured since the editor opened
    }

    Ri6Editor& Ed() { return *window->editor; }

    // A square wave of amplitude left and right: its peak is its amplitude.
    void Process(float left, float right, int blocks = 8)
    {
        juce::AudioBuffer<float> buf(2, kBlock);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < kBlock; ++i)
            {
                const float sign = (i / 24) % 2 == 0 ? 1.0f : -1.0f;
                buf.setSample(0, i, sign * left);
                buf.setSample(1, i, sign * right);
            }
            proc.processBlock(buf, midi);
        }
    }

    // Ticks every 50 ms of the test's clock for a while, letting the window
    // paint after each.
    void Run(double seconds)
    {
        for (double t = 0.0; t < seconds - 1e-9; t += 0.05)
        {
            clock.Advance(0.05);
            Ed().timerCallback();
            Pump(15);
        }
    }

    // How many rows of a bar are lit from the bottom (from the top when it
    // hangs), each row its meter image's.
    static int LitRows(KoMeterBar& bar, bool fromTop)
    {
        juce::Image img(juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
        {
            juce::Graphics g(img);
            bar.paintEntireComponent(g, false);
        }
        const int x = bar.getWidth() / 2;
        int n = 0;
        for (int k = 0; k < img.getHeight(); ++k)
        {
            const int y = fromTop ? k : img.getHeight() - 1 - k;
            if (img.getPixelAt(x, y).getAlpha() == 0 ||
                img.getPixelAt(x, y) != bar.image.getPixelAt(x, y))
                break;
            ++n;
        }
        return n;
    }

    static constexpr int kBlock = 480;
    TestClock clock;
    std::unique_ptr<EditorWindow> window;
};
} // namespace

TEST_F(EditorMeters, ALevelShowsItsBarItsPeakLineAndItsReadoutUntilTheResetClick)
{
    Process(0.5f, 0.0f); // -6.02 dBFS on the left input, silence on the right
    Ed().timerCallback();
    EXPECT_NEAR(Ed().inLevelL.val, -6.02f, 0.01f);
    EXPECT_EQ(Ed().inLevelR.val, -144.0f);
    auto& bar = *Ed().meterBars[Ri6Editor::kInLeft];
    // 5/6 of 144 rows: the -6 dB position; silence lights nothing.
    EXPECT_EQ(LitRows(bar, false), 120);
    EXPECT_EQ(LitRows(*Ed().meterBars[Ri6Editor::kInRight], false), 0);
    EXPECT_EQ(Ed().peakTexts[Ri6Editor::kInLeft]->text, "-6.0");
    EXPECT_EQ(Ed().peakTexts[Ri6Editor::kInRight]->text, "-96");
    const juce::String outText = Ed().peakTexts[Ri6Editor::kOutLeft]->text;
    EXPECT_NE(outText, "-96");

    // The reading stays valid 200 ms; the peak line holds 500 ms, then falls
    // at 24 dB per second; the readout keeps its peak.
    clock.Advance(0.15);
    Ed().timerCallback();
    EXPECT_EQ(LitRows(bar, false), 120);
    clock.Advance(0.1);
    Ed().timerCallback();
    EXPECT_EQ(Ed().inLevelL.val, -96.0f);
    EXPECT_EQ(LitRows(bar, false), 0);
    EXPECT_NEAR(Ed().inPeakL.GetVal(), -6.02f, 0.01f);
    clock.Advance(0.3);
    EXPECT_NEAR(Ed().inPeakL.GetVal(), -6.02f, 0.01f); // the fall starts
    clock.Advance(0.25);
    EXPECT_NEAR(Ed().inPeakL.GetVal(), -12.02f, 0.01f);
    EXPECT_EQ(Ed().peakTexts[Ri6Editor::kInLeft]->text, "-6.0");

    // The input reset area resets the input readouts only.
    window->Click(Ri6Bounds::inPeakReset.getCentre());
    EXPECT_EQ(Ed().peakTexts[Ri6Editor::kInLeft]->text, "-96");
    EXPECT_EQ(Ed().peakTexts[Ri6Editor::kOutLeft]->text, outText);
    Process(0.25f, 0.0f);
    Ed().timerCallback();
    EXPECT_EQ(Ed().peakTexts[Ri6Editor::kInLeft]->text, "-12");
    window->Click(Ri6Bounds::outPeakReset.getCentre());
    EXPECT_EQ(Ed().peakTexts[Ri6Editor::kOutLeft]->text, "-96");
    EXPECT_EQ(Ed().peakTexts[Ri6Editor::kInLeft]->text, "-12");

    // Above full scale the readout turns to the over font until reset.
    Process(1.5f, 0.0f);
    Ed().timerCallback();
    EXPECT_EQ(Ed().peakTexts[Ri6Editor::kInLeft]->text, "3.5");
    EXPECT_EQ(Ed().peakTexts[Ri6Editor::kInLeft]->font, Ed().overFont.get());
    window->Click(Ri6Bounds::inPeakReset.getCentre());
    EXPECT_EQ(Ed().peakTexts[Ri6Editor::kInLeft]->font, Ed().normalFont.get());
}

TEST_F(EditorMeters, SixDecibelsOfGainReductionHangFromTheTopUntilTheReadoutIsClicked)
{
    // Full scale against the "Default" threshold of -6 dB.
    Process(1.0f, 1.0f, 20);
    Ed().timerCallback();
    EXPECT_NEAR(Ed().gainReduction.val, -6.0f, 0.02f);
    EXPECT_EQ(Ed().peakTexts[Ri6Editor::kGainReduction]->text, "-6.0");
    EXPECT_EQ(LitRows(*Ed().meterBars[Ri6Editor::kGainReduction], true), 24);

    // A quieter signal: once the limiter has released the meter follows; the
    // readout keeps the deepest reduction.
    Process(0.25f, 0.25f, 100);
    Ed().timerCallback();
    Process(0.25f, 0.25f, 10);
    Ed().timerCallback();
    EXPECT_GT(Ed().gainReduction.val, -0.5f);
    EXPECT_EQ(Ed().peakTexts[Ri6Editor::kGainReduction]->text, "-6.0");
    window->Click(Ri6Bounds::grPeak.getCentre());
    EXPECT_EQ(Ed().peakTexts[Ri6Editor::kGainReduction]->text, "0");
}

TEST_F(EditorMeters, WhenProcessingStopsEveryBarRestsAfter200MsAndThenNothingRepaints)
{
    Process(0.5f, 0.7f, 20);
    Ed().timerCallback();
    KoMeterVal* levels[] = {&Ed().outLevelL, &Ed().outLevelR, &Ed().inLevelL, &Ed().inLevelR,
                            &Ed().gainReduction};
    for (auto* v : levels)
        EXPECT_NE(v->val, v->resetVal);

    Run(0.15);
    for (auto* v : levels)
        EXPECT_NE(v->val, v->resetVal);
    Run(0.1);
    for (auto* v : levels)
        EXPECT_EQ(v->val, v->resetVal);

    // The peak lines hold, fall from -3 dB to below -96 dB and reset, moved by
    // the window's paints.
    Run(5.0);
    KoPeakIndMeterVal* peaks[] = {&Ed().outPeakL, &Ed().outPeakR, &Ed().inPeakL, &Ed().inPeakR};
    for (auto* p : peaks)
    {
        EXPECT_EQ(p->state, KoPeakIndMeterVal::kIdle);
        EXPECT_EQ(p->val, -96.0f);
    }
    const int repaints = Ed().meterRepaints;
    Run(1.0);
    EXPECT_EQ(Ed().meterRepaints, repaints);
    for (const auto& bar : Ed().meterBars)
        EXPECT_EQ(LitRows(*bar, false) + LitRows(*bar, true), 0);
}
