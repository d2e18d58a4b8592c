/*
 * Tests KoEditor through ProbeEditor: setting parameters by plain value, applying stored
 * preferences with limits, a process-wide interface scale that resizes every open editor and its
 * content, centring when a host holds the window larger, naming each control's parameter, the
 * shared tooltip window, and the background panel. The fixture listens to the processor with a
 * HostEar. Its destructor puts the scale back to 100 because the scale is shared by the process
 * and would otherwise carry into later tests.
 */
#include "EditorUiFixture.h"
#include "KoBackgroundImageComponent.h"
#include "KoEditText.h"
#include "KoImageButton.h"
#include "KoKeyboardFocusTraverser.h"
#include "KoMeterSlider.h"
#include "KoSlider.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <climits>

using namespace ui;

namespace
{
class EditorTest : public testing::Test
{
protected:
    EditorTest() : editor(proc) { proc.addListener(&ear); }
    ~EditorTest() override
    {
        proc.removeListener(&ear);
        editor.setInterfaceScalePct(100);
    }

    Ri6Processor proc;
    ProbeEditor editor;
    HostEar ear;
};
} // namespace

TEST_F(EditorTest, PutParamSetsTheNormalisedValueAndTellsTheHostOnce)
{
    const int count = proc.getNumParam();
    // Indices below 0, at the count, or at INT_MIN are ignored without notifying the host.
    for (const int index : {-1, count, INT_MIN})
    {
        editor.putParam(index, 1.0f);
        EXPECT_TRUE(ear.changes.empty()) << index;
    }
    const struct
    {
        int index;
        float value;
    } cases[] = {{kThreshold, -12.0f}, {kRelease, 250.0f}, {kBits, 20.0f}, {kThreshold, 99.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.value);
        ear.changes.clear();
        // The parameter is fetched first, so the expected normalised value comes from its own
        // mapping, independent of putParam.
        const FxUIParam* p = proc.getHostParameter(c.index)->param;
        editor.putParam(c.index, c.value);
        const float ctl = p->MapParamToCtl(c.value);
        EXPECT_FLOAT_EQ(proc.getCtlValue(c.index), ctl);
        ASSERT_EQ(ear.changes.size(), 1u);
        EXPECT_EQ(ear.changes[0].first, c.index);
        EXPECT_FLOAT_EQ(ear.changes[0].second, ctl);
    }
    EXPECT_FLOAT_EQ(proc.getParamValue(kThreshold), 0.0f); // 99 dB limited to the range
}

TEST_F(EditorTest, PreferencesAreLimitedWhenApplied)
{
    LogCapture log; // restores the log level afterwards
    const struct
    {
        int knob, scale, meter, level;
        bool popups;
        int wantKnob, wantScale, wantMeter, wantLevel;
    } cases[] = {
        {2, 0, 50, 0, true, 2, 100, 50, 0},
        {7, -5, 5, 9, false, 3, 100, 20, 5},
        {-1, 125, 10000, -2, true, 0, 125, 500, 0},
        {1, 200, 20, 5, true, 1, 200, 20, 5},
    };
    juce::PropertiesFile& prefs = *proc.prefs;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.knob << " " << c.scale << " " << c.meter);
        prefs.setValue("KnobDragMode", c.knob);
        prefs.setValue("InterfaceScale", c.scale);
        prefs.setValue("MeterUpdateMsec", c.meter);
        prefs.setValue("LogLevel", c.level);
        prefs.setValue("ShowValuePopups", c.popups);
        // As the Preferences dialog's OK leaves the file.
        ASSERT_TRUE(prefs.save());
        // The editor reads the saved file, so it must be written before this call.
        editor.onPreferencesUpdated();
        EXPECT_EQ(editor.knobDragMode, c.wantKnob);
        EXPECT_EQ(editor.showValuePopups, c.popups ? 1 : 0);
        EXPECT_EQ(editor.scalePct, c.wantScale);
        EXPECT_EQ(editor.meterMsec, c.wantMeter);
        EXPECT_EQ((int)gKoLogLevel, c.wantLevel);
        // The scale is the process's; the editor takes its design size
        // times the scale, and JUCE's own desktop scale stays 1.
        const float scale = (float)c.wantScale / 100.0f;
        EXPECT_FLOAT_EQ(KoEditor::getInterfaceScale(), scale);
        // Sizes truncate: at 125 %, 561 × 1.25 = 701.25 gives 701, and 295 × 1.25 = 368.75 gives
        // 368.
        EXPECT_EQ(editor.getWidth(), (int)(561 * scale));
        EXPECT_EQ(editor.getHeight(), (int)(295 * scale));
        EXPECT_FLOAT_EQ(juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
    }

    // Nothing stored: the defaults.
    for (const char* key :
         {"KnobDragMode", "InterfaceScale", "MeterUpdateMsec", "LogLevel", "ShowValuePopups"})
        prefs.removeValue(key);
    ASSERT_TRUE(prefs.save());
    editor.onPreferencesUpdated();
    EXPECT_EQ(editor.knobDragMode, KoProcessor::kKnobDragVertical);
    EXPECT_EQ(editor.showValuePopups, 1);
    EXPECT_EQ(editor.scalePct, 100);
    EXPECT_EQ(editor.meterMsec, 50);
    EXPECT_EQ((int)gKoLogLevel, 0);
}

// The scale is the process's: every open editor takes it, its children shown
// and hit at their design places times the scale; a closed editor is
// forgotten.
TEST_F(EditorTest, EveryOpenEditorTakesTheScaleWithItsContentScaled)
{
    juce::Component child;
    editor.getContent().addAndMakeVisible(child);
    child.setBounds(100, 40, 20, 10);
    editor.setVisible(true); // hit tests find visible components only
    Ri6Processor second;
    auto other = std::make_unique<ProbeEditor>(second);
    // Setting 150 % on the other editor also resizes this one: 561 × 1.5 = 841.5 gives 841 and 295
    // × 1.5 = 442.5 gives 442.
    other->setInterfaceScalePct(150);
    // The casts give both pointers one type, so they fit in one initializer list.
    for (KoEditor* e : {(KoEditor*)&editor, (KoEditor*)other.get()})
    {
        EXPECT_EQ(e->getWidth(), 841);
        EXPECT_EQ(e->getHeight(), 442);
    }
    // The child's design box (100, 40, 20, 10) times 1.5 is (150, 60, 30, 15).
    EXPECT_EQ(editor.getLocalArea(&child, child.getLocalBounds()),
              juce::Rectangle<int>(150, 60, 30, 15));
    EXPECT_EQ(editor.getComponentAt(175, 72), &child);
    // The design-space point (105, 45) lies outside the scaled child, so the hit falls to the
    // editor.
    EXPECT_EQ(editor.getComponentAt(105, 45), &editor);

    // Once the other editor is destroyed, a scale change must reach only the editor still open.
    other.reset();
    editor.setInterfaceScalePct(200);
    EXPECT_EQ(editor.getWidth(), 1122);
    EXPECT_EQ(editor.getHeight(), 590);
    // At 200 % the child covers 200–240 by 80–100, so (235, 95) lands on it.
    EXPECT_EQ(editor.getComponentAt(235, 95), &child);

    // A child added after the scale was set shows at it as well.
    juce::Component late;
    editor.getContent().addAndMakeVisible(late);
    late.setBounds(10, 10, 5, 5);
    EXPECT_EQ(editor.getLocalArea(&late, late.getLocalBounds()),
              juce::Rectangle<int>(20, 20, 10, 10));
}

// A host may hold the editor larger than the scaled design size (some LV2
// hosts keep their window's size when the scale goes down): the content
// shows centred, hit where it shows, and the surround colour fills the rest.
TEST_F(EditorTest, AnEditorHeldLargerCentresItsContentAndFillsAround)
{
    juce::Component child;
    editor.getContent().addAndMakeVisible(child);
    child.setBounds(0, 0, 561, 295);
    editor.setVisible(true);
    editor.surroundColour = juce::Colours::red;
    const struct
    {
        int percent, width, height;
        juce::Rectangle<int> content;
    } cases[] = {
        {100, 1122, 590, {280, 147, 561, 295}},
        {125, 1122, 590, {210, 111, 701, 368}},
        {200, 1122, 590, {0, 0, 1122, 590}},
        {200, 561, 295, {0, 0, 1122, 590}}, // smaller: from the top-left corner
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.percent << " " << c.width);
        editor.setInterfaceScalePct(c.percent);
        editor.setSize(c.width, c.height);
        EXPECT_EQ(editor.getContentArea(), c.content);
        EXPECT_EQ(editor.getComponentAt(c.content.getPosition() + juce::Point<int>(2, 2)), &child);
        const juce::Image shot = editor.createComponentSnapshot(editor.getLocalBounds());
        // Only when the content starts right of 0 is there a left margin to paint red and hit as
        // the editor.
        const bool around = c.content.getX() > 0;
        EXPECT_EQ(shot.getPixelAt(1, c.height / 2) == juce::Colours::red, around);
        EXPECT_EQ(editor.getComponentAt(1, c.height / 2), around ? &editor : &child);
    }
}

TEST_F(EditorTest, ControlsNameTheirParameters)
{
    KoFontStrip font(FontFile());
    KoImageStrip strip = LoadStrip(2);
    KoMeterSlider fader(proc, kOutput, false);
    KoEditText text(&editor, &font, &font);
    text.bind(&proc, kThreshold);
    KoSlider slider(kBits);
    KoImageButton button(&strip);
    KoBackgroundImageComponent panel(&editor);
    KoStaticText label(&font);
    // Fader, bound text and slider report their parameter; the button, panel and label report −1.
    EXPECT_EQ(editor.getControlParameterIndex(fader), kOutput);
    EXPECT_EQ(editor.getControlParameterIndex(text), kThreshold);
    EXPECT_EQ(editor.getControlParameterIndex(slider), kBits);
    EXPECT_EQ(editor.getControlParameterIndex(button), -1);
    EXPECT_EQ(editor.getControlParameterIndex(panel), -1);
    EXPECT_EQ(editor.getControlParameterIndex(label), -1);
}

TEST_F(EditorTest, SharedTooltipWindowShowsTipsAtOnce)
{
    juce::SharedResourcePointer<juce::TooltipWindow> tips;
    // The count shows the editor holds one reference; a second editor adds one and gives it back
    // when destroyed.
    EXPECT_EQ(tips.getReferenceCount(), 2); // the editor's and this one
    {
        ProbeEditor second(proc);
        EXPECT_EQ(tips.getReferenceCount(), 3);
    }
    EXPECT_EQ(tips.getReferenceCount(), 2);
    // No default component to focus: entering the editor focuses no text.
    auto traverser = editor.createFocusTraverser();
    ASSERT_NE(dynamic_cast<KoKeyboardFocusTraverser*>(traverser.get()), nullptr);
    EXPECT_EQ(traverser->getDefaultComponent(&editor), nullptr);
}

TEST_F(EditorTest, BackgroundPanelShowsItsImageAndLeavesFocusMode)
{
    KoFontStrip font(FontFile());
    KoEditText a(&editor, &font, &font);
    KoEditText b(&editor, &font, &font);
    KoBackgroundImageComponent panel(&editor);
    // A click on the panel does not take keyboard focus.
    EXPECT_FALSE(panel.getMouseClickGrabsKeyboardFocus());
    panel.setPanelImage(StripImage(1, 20, 10));
    panel.setBounds(0, 0, 20, 10);
    // A one-frame strip image carries code 0, which the paint must show at the centre.
    EXPECT_EQ(CodeAt(Paint(panel), 10, 5), 0);

    editor.enterFocusMode(&a);
    EXPECT_TRUE(a.getWantsKeyboardFocus());
    EXPECT_TRUE(b.getWantsKeyboardFocus());
    // A click on the panel leaves focus mode for every text, not just the one that entered it.
    panel.mouseDown(Mouse(panel, {5.0f, 5.0f}, {5.0f, 5.0f}));
    EXPECT_FALSE(a.getWantsKeyboardFocus());
    EXPECT_FALSE(b.getWantsKeyboardFocus());

    LogCapture log;
    // LogCapture restores the level afterwards, so raising it here stays in this test.
    gKoLogLevel = 1;
    panel.loadImage(FontFile().getSiblingFile("no-panel.png"));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_FALSE(panel.panelImage.isValid());
}
