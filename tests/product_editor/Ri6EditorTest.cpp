// The product editor on processors that are not whole (no container, no
// effect, an effect whose re-creation failed), on control values that are no
// numbers, and with preferences out of range. No window is needed.
#include "Ri6Editor.h"
#include "ContainerConfig.h"
#include "KoMaxiC.h"
#include "KoMeterClock.h"
#include "KoPluginDef.h"
#include "LogCapture.h"
#include "Ri6Processor.h"
#include "fx/FxUIParam.h"
#include "fx/KofxContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

namespace
{
// The product's container, whose effect creation fails on demand.
class FailingMaxiC : public KoMaxiC
{
public:
    bool CreateEffect(KofxContext* c) override
    {
        if (!failCreate)
            return KoMaxiC::CreateEffect(c);
        delete c; // the container owns the context it is given
        return false;
    }
    bool failCreate = false;
};

using Config = ContainerConfig<FailingMaxiC>;

double gNow = 10.0;

struct Clock
{
    Clock() : previous(KoMeterClockSet([] { return gNow; })) {}
    ~Clock() { KoMeterClockSet(previous); }
    KoMeterClockFn previous;
};

void Process(Ri6Processor& proc, float level)
{
    juce::AudioBuffer<float> buf(2, 480);
    juce::MidiBuffer midi;
    for (int b = 0; b < 4; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 480; ++i)
                buf.setSample(c, i, (i / 24) % 2 == 0 ? level : -level);
        proc.processBlock(buf, midi);
    }
}

void ExpectMetersAtRest(Ri6Editor& ed)
{
    KoMeterVal* levels[] = {&ed.outLevelL, &ed.outLevelR, &ed.inLevelL, &ed.inLevelR,
                            &ed.gainReduction};
    for (auto* v : levels)
        EXPECT_EQ(v->val, v->resetVal);
    for (int m = 0; m < Ri6Editor::kNumMeters; ++m)
        EXPECT_EQ(ed.peakTexts[m]->text, m == Ri6Editor::kGainReduction ? "0" : "-96") << m;
}
} // namespace

TEST(Ri6Editor, AFailedReCreationLeavesTheControlsBoundAndTheMetersAtRest)
{
    Clock clock;
    Ri6Processor proc(new Config(Config::kWorks));
    proc.prepareToPlay(48000.0, 480);
    Ri6Editor ed(proc);
    ed.stopTimer();
    Process(proc, 0.5f);
    ed.timerCallback();
    EXPECT_NEAR(ed.inLevelL.val, -6.02f, 0.01f);

    // A new rate whose effect cannot be made: the container is left without
    // one, the host parameters stay.
    static_cast<FailingMaxiC&>(*proc.kofx).failCreate = true;
    proc.prepareToPlay(44100.0, 480);
    ASSERT_EQ(proc.kofx->GetFx(), nullptr);
    ASSERT_EQ(proc.getNumParam(), 10);
    Process(proc, 0.5f); // muted, measured by nothing
    gNow += 0.25;
    ed.timerCallback();
    EXPECT_EQ(ed.inLevelL.val, -96.0f);

    // The controls still follow and write their parameters.
    proc.setParamValueNotifyingHost(2, -15.0f);
    ed.timerCallback();
    EXPECT_EQ(ed.valueTexts[0]->text, "-15.0 dB");
    ed.thresholdFaderL->setValue(proc.getHostParameter(2)->param->MapParamToCtl(-30.0f));
    ed.meterSliderValueChanged(ed.thresholdFaderL.get());
    EXPECT_FLOAT_EQ(proc.getParamValue(2), -30.0f);

    // An editor opened now shows the values and measures nothing.
    Ri6Editor fresh(proc);
    EXPECT_EQ(fresh.valueTexts[0]->text, "-30.0 dB");
    EXPECT_TRUE(fresh.thresholdFaderL->hasDefault);
    ExpectMetersAtRest(fresh);
    // The plot has no effect to ask: its grid alone.
    juce::Image img(juce::Image::ARGB, 561, 295, true);
    juce::Graphics g(img);
    fresh.paintEntireComponent(g, false);
}

TEST(Ri6Editor, AProcessorThatStoppedEarlyGetsAnEditorWithoutParameters)
{
    for (auto mode : {Config::kNoContainer, Config::kNoEffect})
    {
        SCOPED_TRACE(mode);
        Ri6Processor proc(new Config(mode));
        ASSERT_EQ(proc.getNumParam(), 0);
        Ri6Editor ed(proc);
        ed.timerCallback();
        EXPECT_TRUE(ed.shownValues.empty());
        for (auto& text : ed.valueTexts)
            EXPECT_TRUE(text->text.isEmpty());
        EXPECT_FALSE(ed.thresholdFaderL->hasDefault);
        ExpectMetersAtRest(ed);
        // Controls without a parameter write nothing.
        ed.meterSliderValueChanged(ed.releaseFader.get());
        ed.buttonClicked(ed.toggles[0].get());
        ed.buttonClicked(ed.selectorButtons[1].get());
        juce::Image img(juce::Image::ARGB, 561, 295, true);
        juce::Graphics g(img);
        ed.paintEntireComponent(g, false);
    }
}

namespace
{
// A processor whose "Threshold" reports a control value that is no number.
class OddProcessor : public Ri6Processor
{
public:
    float getCtlValue(int i) override { return i == 2 ? odd : Ri6Processor::getCtlValue(i); }
    float odd = 0.0f;
};
} // namespace

TEST(Ri6Editor, AControlValueThatIsNoNumberCountsAsTheMinimum)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (float odd : {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf})
    {
        SCOPED_TRACE(odd);
        OddProcessor proc;
        proc.odd = odd;
        LogCapture log;
        gKoLogLevel = 3;
        Ri6Editor ed(proc);
        // Both faders at the bottom of their travel, the text at the minimum.
        for (auto* f : {ed.thresholdFaderL.get(), ed.thresholdFaderR.get()})
        {
            EXPECT_EQ(f->value, 1.0f);
            EXPECT_EQ(f->thumbPosY, f->travel());
        }
        EXPECT_EQ(ed.valueTexts[0]->text, "-36.0 dB");
        // Shown once: later ticks see nothing new.
        ed.timerCallback();
        ed.timerCallback();
        int updates = 0;
        for (const auto& line : log.lines)
            updates += line.find("parameterChanged: 2 ") != std::string::npos;
        EXPECT_EQ(updates, 1);
    }
}

TEST(Ri6Editor, PreferencesOutOfRangeAreLimited)
{
    const struct
    {
        int scale, meterMsec;
        float wantScale;
        int wantMsec;
    } cases[] = {
        {0, 50, 1.0f, 50},  {-20, 5, 1.0f, 20},     {125, 1000, 1.25f, 500},
        {50, 20, 1.0f, 20}, {1000, 500, 2.0f, 500}, {200, 123, 2.0f, 123},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.meterMsec);
        Ri6Processor proc;
        proc.prefs->setValue("InterfaceScale", c.scale);
        proc.prefs->setValue("MeterUpdateMsec", c.meterMsec);
        // An editor opening reads the file as the Preferences left it.
        ASSERT_TRUE(proc.prefs->save());
        {
            Ri6Editor ed(proc);
            // The scale is every window's of the process: one of the choices.
            EXPECT_FLOAT_EQ(KoEditor::getInterfaceScale(), c.wantScale);
            EXPECT_EQ(ed.getTimerInterval(), c.wantMsec);
            EXPECT_EQ(ed.getWidth(), (int)(561 * c.wantScale));
            EXPECT_EQ(ed.getHeight(), (int)(295 * c.wantScale));
            proc.prefs->setValue("InterfaceScale", 5000);
            ASSERT_TRUE(proc.prefs->save());
            ed.onPreferencesUpdated();
            EXPECT_FLOAT_EQ(KoEditor::getInterfaceScale(), 2.0f);
        }
    }
    // Nothing stored: 100 % and 50 ms.
    Ri6Processor proc;
    proc.prefs->removeValue("InterfaceScale");
    proc.prefs->removeValue("MeterUpdateMsec");
    ASSERT_TRUE(proc.prefs->save());
    Ri6Editor ed(proc);
    EXPECT_FLOAT_EQ(KoEditor::getInterfaceScale(), 1.0f);
    EXPECT_EQ(ed.getTimerInterval(), 50);
}

TEST(Ri6Editor, OnlyTheTwoResetIndexesResetReadouts)
{
    Ri6Processor proc;
    proc.prepareToPlay(48000.0, 480);
    Ri6Editor ed(proc);
    Process(proc, 0.5f);
    ed.timerCallback();
    for (int index : {2, -1, 1})
        ed.resetPeakText(index);
    EXPECT_EQ(ed.peakTexts[Ri6Editor::kInLeft]->text, "-6.0");
    EXPECT_EQ(ed.peakTexts[Ri6Editor::kOutLeft]->text, "-96");
    EXPECT_EQ(ed.peakTexts[Ri6Editor::kOutRight]->text, "-96");
    ed.resetPeakText(0);
    EXPECT_EQ(ed.peakTexts[Ri6Editor::kInRight]->text, "-96");
}

// An empty maker's folder for the user (an old uninstall leaves one) hides
// nothing installed for the system; with the images nowhere, the window
// says so in words, and names the folders it looked in.
TEST(Ri6Editor, FindsItsImagesPastAnEmptyMakerFolderAndSaysWhereTheyBelongWhenNowhere)
{
    const juce::File user(std::getenv("XDG_DATA_HOME"));
    const juce::File system(std::getenv("XDG_DATA_DIRS")); // one folder in the test home
    ASSERT_TRUE(user.getChildFile("Kovaro").getChildFile(gKoPluginDef.name).createDirectory());
    Ri6Processor proc;
    {
        LogCapture log;
        gKoLogLevel = 1;
        Ri6Editor ed(proc);
        ed.stopTimer();
        const juce::String text = ed.panel->missingText;
        EXPECT_TRUE(text.contains("Kovaro/Brimline 6/gui")) << text;
        for (const auto& dir : {user, system})
        {
            EXPECT_TRUE(text.contains("\n    " + dir.getFullPathName() + "\n")) << text;
        }
        EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
                                [](const std::string& l)
                                { return l.find("were not found") != std::string::npos; }));
        // Words on the face: the panel is no longer one flat colour.
        ed.panel->setBounds(0, 0, 561, 295);
        const juce::Image face = ed.panel->createComponentSnapshot(ed.panel->getLocalBounds());
        std::set<juce::uint32> colours;
        for (int y = 0; y < face.getHeight(); y += 2)
            for (int x = 0; x < face.getWidth(); x += 2)
                colours.insert(face.getPixelAt(x, y).getARGB());
        EXPECT_GT(colours.size(), 2u);
    }
    const juce::File panel = system.getChildFile("Kovaro")
                                 .getChildFile(gKoPluginDef.name)
                                 .getChildFile("gui")
                                 .getChildFile(kRi6PanelImage);
    ASSERT_TRUE(panel.getParentDirectory().createDirectory());
    {
        juce::FileOutputStream out(panel);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(
            juce::Image(juce::Image::RGB, 561, 295, true), out));
    }
    {
        Ri6Editor ed(proc);
        ed.stopTimer();
        EXPECT_TRUE(ed.panel->panelImage.isValid());
        EXPECT_TRUE(ed.panel->missingText.isEmpty());
    }
    system.getChildFile("Kovaro").deleteRecursively();
    user.getChildFile("Kovaro").deleteRecursively();
}
