// The product editor's controls and its parameters, both ways, in a real
// window on the real processor: what a fresh editor shows, fader drags as
// host gestures and undo steps, toggles, selectors, double clicks, and host
// automation from the render thread reaching the controls.
#include "EditorWindow.h"

#include "KoPresetMgr.h"
#include "fx/FxUIParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

using namespace pe;

namespace
{
// What the host hears from the processor.
struct HostEar : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        ++changes[index];
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override
    {
        ++begins;
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++ends; }

    std::map<int, int> changes;
    int begins = 0;
    int ends = 0;
};

// Pixels of two pictures of the plot's size that differ by more than a few
// levels: the window paints the curve in the pieces its repaints asked for,
// which may shade an edge pixel of it by a level or two.
int PixelsApart(const juce::Image& a, const juce::Image& b)
{
    int differ = 0;
    for (int y = 0; y < 134; ++y)
        for (int x = 0; x < 234; ++x)
        {
            const auto p = a.getPixelAt(x, y);
            const auto q = b.getPixelAt(x, y);
            differ += std::abs(p.getRed() - q.getRed()) > 4 ||
                      std::abs(p.getGreen() - q.getGreen()) > 4 ||
                      std::abs(p.getBlue() - q.getBlue()) > 4;
        }
    return differ;
}

// How far the plot on screen is from a view of its own painted now over the
// panel's art.
int PixelsOffAFreshPlot(EditorWindow& window, Ri6Processor& proc)
{
    DitherView fresh(proc);
    juce::Image expected(juce::Image::ARGB, 234, 134, true);
    {
        juce::Graphics g(expected);
        g.drawImageAt(ArtImage("Kovaro_BL_panel.png").getClippedImage(Ri6Bounds::plot), 0, 0);
        fresh.paintEntireComponent(g, false);
    }
    return PixelsApart(window.Grab().getClippedImage(Ri6Bounds::plot), expected);
}

class EditorBindings : public EditorOnDisplay
{
protected:
    void Open() { window = std::make_unique<EditorWindow>(proc); }
    Ri6Editor& Ed() { return *window->editor; }
    // The control value of v in parameter i's units.
    float Ctl(int i, float v) { return proc.getHostParameter(i)->param->MapParamToCtl(v); }
    float Bank(int i) { return Ed().presetMgr->GetCurBank()->values[i]; }
    juce::Point<int> Centre(const juce::Component& c) { return c.getBounds().getCentre(); }

    std::unique_ptr<EditorWindow> window;
};

// The same clicks where the editor shows its controls at each offered scale.
class EditorBindingsAtScale : public EditorBindings, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        EditorBindings::SetUp();
        proc.prefs->setValue("InterfaceScale", GetParam());
        // An editor opening reads the file as the Preferences left it.
        ASSERT_TRUE(proc.prefs->save());
    }
    void TearDown() override
    {
        window.reset();
        // Later processors of the test home read the preferences file.
        proc.prefs->removeValue("InterfaceScale");
        proc.prefs->save();
    }
};
} // namespace

TEST_F(EditorBindings, AFreshEditorShowsTheProcessorsState)
{
    const struct
    {
        float values[10]; // in parameter order, parameter units
    } cases[] = {
        {{0, 0, -12, 300, -1.5f, 1, 20, 5, 1, 1}}, // bypassed, auto release: dimmed release
        {{1, 1, -24, 40, -0.5f, 0, 8, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.values[3]);
        for (int i = 0; i < 10; ++i)
            proc.setParamValueNotifyingHost(i, c.values[i]);
        Open();
        ASSERT_NE(window->editor, nullptr);
        EXPECT_EQ(Ed().getWidth(), 561);
        EXPECT_EQ(Ed().getHeight(), 295);

        const std::pair<KoMeterSlider*, int> faders[] = {{Ed().thresholdFaderL.get(), 2},
                                                         {Ed().thresholdFaderR.get(), 2},
                                                         {Ed().outputFaderL.get(), 4},
                                                         {Ed().outputFaderR.get(), 4},
                                                         {Ed().releaseFader.get(), 3}};
        for (const auto& [fader, i] : faders)
        {
            // Inverted: the top of the track is the parameter's maximum.
            EXPECT_NEAR(fader->value, 1.0f - proc.getCtlValue(i), 1e-6f) << i;
            EXPECT_EQ(fader->thumbPosY, (int)std::lround(fader->value * (float)fader->travel()));
        }
        const int texts[] = {2, 4, 3};
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(Ed().valueTexts[(size_t)r]->text, DisplayText(proc, texts[r])) << r;
        const int toggles[] = {1, 5, 9, 8};
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(Ed().toggles[(size_t)j]->getToggleState(), c.values[toggles[j]] != 0) << j;
        EXPECT_EQ(Ed().selectorTexts[0]->text, DisplayText(proc, 6));
        EXPECT_EQ(Ed().selectorTexts[1]->text, DisplayText(proc, 7));

        const bool autoRelease = c.values[9] != 0;
        EXPECT_EQ(Ed().releaseFader->interactive, !autoRelease);
        EXPECT_FLOAT_EQ(Ed().releaseFader->alpha, autoRelease ? 0.5f : 1.0f);
        EXPECT_EQ(Ed().valueTexts[2]->isVisible(), !autoRelease);
        EXPECT_EQ(Ed().toolbar->bypassButton.getToggleState(), c.values[0] == 0);

        // The current bank holds the processor's values.
        for (int i = 0; i < 10; ++i)
            EXPECT_FLOAT_EQ(Bank(i), proc.getParamValue(i)) << i;
        window.reset();
    }
}

TEST_F(EditorBindings, AFaderDragIsOneGestureAndOneUndoStep)
{
    Open();
    HostEar ear;
    proc.addListener(&ear);
    const float before = proc.getCtlValue(2);

    // 72 pixels down a travel of 144: half the range, the parameter down.
    const auto at = ThumbCentre(*Ed().thresholdFaderL);
    window->Down(at);
    window->Drag(at + juce::Point<int>(0, 36));
    window->Drag(at + juce::Point<int>(0, 72));
    // At once, without a tick: the parameter, both faders and the text.
    EXPECT_NEAR(proc.getCtlValue(2), before - 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(Ed().thresholdFaderR->value, Ed().thresholdFaderL->value);
    EXPECT_EQ(Ed().valueTexts[0]->text, DisplayText(proc, 2));
    window->Up(at + juce::Point<int>(0, 72));
    EXPECT_EQ(ear.begins, 1);
    EXPECT_EQ(ear.ends, 1);
    EXPECT_EQ(ear.changes[2], 2);
    const float dragged = proc.getParamValue(2);

    // With Shift a tenth of the speed.
    const auto fineAt = ThumbCentre(*Ed().thresholdFaderR);
    window->Down(fineAt, juce::ModifierKeys::shiftModifier);
    window->Drag(fineAt + juce::Point<int>(0, -72), juce::ModifierKeys::shiftModifier);
    window->Up(fineAt + juce::Point<int>(0, -72), juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR(proc.getCtlValue(2), before - 0.45f, 1e-5f);
    EXPECT_EQ(ear.begins, 2);
    EXPECT_EQ(ear.ends, 2);

    // Each drag is one undo step; a second undo redoes.
    Ed().presetMgr->Undo();
    EXPECT_FLOAT_EQ(proc.getParamValue(2), dragged);
    Ed().presetMgr->Undo();
    EXPECT_NEAR(proc.getCtlValue(2), before - 0.45f, 1e-5f);
    proc.removeListener(&ear);
}

TEST_F(EditorBindings, ClosingTheEditorInTheMiddleOfADragEndsTheGesture)
{
    Open();
    HostEar ear;
    proc.addListener(&ear);
    const auto at = ThumbCentre(*Ed().outputFaderL);
    window->Down(at);
    window->Drag(at + juce::Point<int>(0, 20));
    EXPECT_EQ(ear.begins, 1);
    EXPECT_TRUE(Ed().presetMgr->IsEditing());
    window->Close();
    EXPECT_EQ(ear.ends, 1);
    EXPECT_TRUE(proc.gestureList.isEmpty());
    EXPECT_EQ(proc.editListener, nullptr);
    proc.removeListener(&ear);
}

TEST_P(EditorBindingsAtScale, TogglesSelectorsAndDoubleClicks)
{
    proc.setParamValueNotifyingHost(9, 1.0f); // "Auto Release" on
    proc.setParamValueNotifyingHost(6, 16.0f);
    proc.setParamValueNotifyingHost(7, 0.0f);
    Open();
    const float scale = (float)GetParam() / 100.0f;
    ASSERT_FLOAT_EQ(KoEditor::getInterfaceScale(), scale);
    EXPECT_EQ(Ed().getWidth(), (int)(561 * scale));
    HostEar ear;
    proc.addListener(&ear);

    // A toggle writes its parameter and tells the host.
    window->Click(Centre(*Ed().toggles[0]));
    EXPECT_EQ(proc.getCtlValue(1), 0.0f);
    EXPECT_EQ(ear.changes[1], 1);
    window->Click(Centre(*Ed().toggles[0]));
    EXPECT_EQ(proc.getCtlValue(1), 1.0f);

    // "Auto Release" off: the release controls follow on the next tick.
    window->Click(Centre(*Ed().toggles[2]));
    EXPECT_EQ(proc.getCtlValue(9), 0.0f);
    EXPECT_FALSE(Ed().releaseFader->interactive);
    PumpUntil([&] { return Ed().releaseFader->interactive; });
    EXPECT_TRUE(Ed().releaseFader->interactive);
    EXPECT_FLOAT_EQ(Ed().releaseFader->alpha, 1.0f);
    EXPECT_TRUE(Ed().valueTexts[2]->isVisible());
    window->Click(Centre(*Ed().toggles[2]));
    PumpUntil([&] { return !Ed().releaseFader->interactive; });
    EXPECT_FALSE(Ed().releaseFader->interactive);
    EXPECT_FLOAT_EQ(Ed().releaseFader->alpha, 0.5f);
    EXPECT_FALSE(Ed().valueTexts[2]->isVisible());
    // A dimmed fader ignores the mouse.
    const float release = proc.getCtlValue(3);
    const auto cap = ThumbCentre(*Ed().releaseFader);
    window->Down(cap);
    window->Drag(cap + juce::Point<int>(0, 30));
    window->Up(cap + juce::Point<int>(0, 30));
    EXPECT_EQ(proc.getCtlValue(3), release);

    // Selector buttons step up, with Shift down, wrapping round.
    const struct
    {
        int selector;
        bool shift;
        float expected;
    } steps[] = {{0, false, 17}, {0, true, 16}, {0, true, 15}, {1, true, 11}, {1, false, 0}};
    for (const auto& s : steps)
    {
        window->Click(Centre(*Ed().selectorButtons[(size_t)s.selector]),
                      s.shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys());
        EXPECT_FLOAT_EQ(proc.getParamValue(6 + s.selector), s.expected);
    }
    PumpUntil([&] { return Ed().selectorTexts[0]->text == DisplayText(proc, 6); });
    EXPECT_EQ(Ed().selectorTexts[0]->text, DisplayText(proc, 6));

    // A double click on a thumb returns to the parameter's default.
    proc.setParamValueNotifyingHost(2, -20.0f);
    proc.setParamValueNotifyingHost(4, -9.0f);
    PumpUntil([&] { return Ed().shownValues[2] == proc.getCtlValue(2); });
    window->DoubleClick(ThumbCentre(*Ed().thresholdFaderR));
    window->DoubleClick(ThumbCentre(*Ed().outputFaderL));
    // Through the control value and back: within the float mapping's error.
    EXPECT_NEAR(proc.getParamValue(2), -6.0f, 1e-4f);
    EXPECT_NEAR(proc.getParamValue(4), -0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(Ed().thresholdFaderL->value, Ed().thresholdFaderR->value);
    proc.removeListener(&ear);
}

INSTANTIATE_TEST_SUITE_P(InterfaceScale, EditorBindingsAtScale, testing::Values(100, 150, 200),
                         [](const testing::TestParamInfo<int>& p)
                         { return std::to_string(p.param) + "Percent"; });

TEST_F(EditorBindings, RenderThreadAutomationReachesTheControlsWithinOnePeriod)
{
    Open();
    EXPECT_EQ(Ed().getTimerInterval(), 50);
    // One period is one tick: the test makes it, so that a loaded machine
    // cannot stretch the period.
    Ed().stopTimer();
    // The host's render thread writes; no block follows to hand the writes
    // to the effect.
    std::thread render(
        [&]
        {
            proc.getHostParameter(2)->setValue(Ctl(2, -18.0f));
            proc.getHostParameter(7)->setValue(Ctl(7, 9.0f));
        });
    render.join();
    Ed().timerCallback();

    EXPECT_NEAR(Ed().thresholdFaderL->value, 1.0f - Ctl(2, -18.0f), 1e-6f);
    EXPECT_NEAR(Ed().thresholdFaderR->value, 1.0f - Ctl(2, -18.0f), 1e-6f);
    EXPECT_EQ(Ed().valueTexts[0]->text, "-18.0 dB");
    EXPECT_EQ(Ed().selectorTexts[1]->text, DisplayText(proc, 7));
    // The bank, and so Copy and Save As, hold the host's values.
    EXPECT_FLOAT_EQ(Bank(2), -18.0f);
    EXPECT_FLOAT_EQ(Bank(7), 9.0f);
    // The toolbar's name marks values that match no preset.
    PumpUntil([&] { return Ed().toolbar->nameText.text.endsWith("*"); });
    EXPECT_TRUE(Ed().toolbar->nameText.text.endsWith("*")) << Ed().toolbar->nameText.text;
    ASSERT_TRUE(Ed().presetMgr->CopyBank());
    EXPECT_FLOAT_EQ(Ed().presetMgr->GetBank(1)->values[2], -18.0f);
    ASSERT_TRUE(Ed().presetMgr->SaveAsNewPreset("Automated").ok);
    EXPECT_FLOAT_EQ(Ed().mainGroup->GetUserList().back()->values[7], 9.0f);

    // The plot on screen shows the new shape.
    EXPECT_EQ(PixelsOffAFreshPlot(*window, proc), 0);
}

// A host that prepares the plug-in at another rate while its editor is open
// (a session's rate changed) sees the plot of the new rate at once, and the
// old one again when it comes back.
TEST_F(EditorBindings, APreparationAtAnotherRateRedrawsThePlot)
{
    proc.setParamValueNotifyingHost(7, 8.0f);
    Open();
    ASSERT_TRUE(PumpUntil([&] { return PixelsOffAFreshPlot(*window, proc) == 0; }));
    const juce::Image at48k = window->Grab().getClippedImage(Ri6Bounds::plot);

    proc.prepareToPlay(96000.0, 256);
    EXPECT_TRUE(PumpUntil([&] { return PixelsOffAFreshPlot(*window, proc) == 0; }));
    EXPECT_GT(PixelsApart(window->Grab().getClippedImage(Ri6Bounds::plot), at48k), 1000);

    proc.prepareToPlay(48000.0, 256);
    EXPECT_TRUE(PumpUntil([&] { return PixelsOffAFreshPlot(*window, proc) == 0; }));
    EXPECT_EQ(PixelsApart(window->Grab().getClippedImage(Ri6Bounds::plot), at48k), 0);
}

TEST_F(EditorBindings, ASelectorStepsFromAParkedValueBeforeAnyTick)
{
    Open();
    Ed().stopTimer();
    std::thread render([&] { proc.getHostParameter(7)->setValue(Ctl(7, 2.0f)); });
    render.join();
    window->Click(Centre(*Ed().selectorButtons[1]));
    EXPECT_FLOAT_EQ(proc.getParamValue(7), 3.0f);
}
