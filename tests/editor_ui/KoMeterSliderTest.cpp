/*
 * Drives KoMeterSlider through direct mouse calls and setValue, checking its value, thumb position
 * and painting, and the listener events a Recorder logs as one letter each. The fixture lays out a
 * vertical fader with 144 pixels of travel, registers the recorder and centres the thumb. Drag
 * presses once, sends each move as an offset from the press point, then releases. Values are
 * fractions of travel measured downwards, and the thumb's pixel offset is the value times the
 * travel, rounded. Values handed in from outside are flipped and clamped. A last test checks that
 * destroying an editor mid-drag still closes the host's change gesture.
 */
#include "KoMeterSlider.h"
#include "EditorUiFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ui;

namespace
{
struct Recorder : KoMeterSlider::Listener
{
    // Logs 'v' for a value change, 's' for a drag start and 'e' for a drag end, so a whole drag
    // reads as a string such as "sve"; last keeps the slider from the latest value change.
    void meterSliderValueChanged(KoMeterSlider* s) override { events.push_back('v'), last = s; }
    void meterSliderDragStarted(KoMeterSlider*) override { events.push_back('s'); }
    void meterSliderDragEnded(KoMeterSlider*) override { events.push_back('e'); }
    std::string events;
    KoMeterSlider* last = nullptr;
};

// A threshold fader as the product lays it out: 15 x 159 with a 15 x 15
// thumb, so 144 pixels of travel.
class FaderTest : public testing::Test
{
protected:
    FaderTest() : fader(proc, kThreshold, false)
    {
        fader.thumbWidth = 15;
        fader.thumbHeight = 15;
        // Travel is the fader's height less the thumb's: 159 - 15 = 144 pixels.
        fader.setSize(15, 159);
        fader.addListener(&rec);
        fader.setValue(0.5f); // thumb at y = 72
    }

    // Presses at y on the thumb (or beside it), with the modifiers of the
    // first move, and drags by dy with modifiers.
    void Drag(float y, std::initializer_list<std::pair<float, int>> moves, bool release = true)
    {
        const juce::Point<float> down(7.0f, y);
        // The press takes the first move's modifiers so a shifted drag is shifted from its start;
        // with no moves it has none.
        const int pressMods = moves.size() > 0 ? moves.begin()->second : 0;
        fader.mouseDown(Mouse(fader, down, down, Mods(pressMods)));
        // Each move is placed at the press point plus its dy, so dy is a total offset from the
        // press, not a step from the previous move.
        for (const auto& [dy, mods] : moves)
            fader.mouseDrag(Mouse(fader, down.translated(0.0f, dy), down, Mods(mods)));
        // Passing false keeps the drag open so a test can continue it by hand.
        if (release)
            fader.mouseUp(Mouse(fader, down, down));
    }

    Ri6Processor proc;
    // Before the fader: a fader that goes mid-drag tells its listeners.
    Recorder rec;
    KoMeterSlider fader;
};
} // namespace

TEST_F(FaderTest, StartsAsTheOwnerExpects)
{
    // A fader made on its own, with none of the fixture's setup, shows the defaults its owner
    // relies on before configuring it.
    KoMeterSlider f(proc, kRelease, true);
    EXPECT_FALSE(f.horizontal);
    EXPECT_TRUE(f.interactive);
    EXPECT_TRUE(f.inverted);
    EXPECT_FLOAT_EQ(f.alpha, 1.0f);
    EXPECT_FALSE(f.hasDefault);
    EXPECT_FLOAT_EQ(f.defaultValue, 0.0f);
    EXPECT_EQ(f.strip, nullptr);
}

TEST_F(FaderTest, DragMovesByTravel)
{
    EXPECT_EQ(fader.travel(), 144);
    EXPECT_EQ(fader.thumbPosY, 72);
    const struct
    {
        float dy;
        int mods;
        float delta;
    } cases[] = {
        {72.0f, 0, 0.5f},
        {-36.0f, 0, -0.25f},
        {72.0f, juce::ModifierKeys::shiftModifier, 0.05f},
        {72.0f, juce::ModifierKeys::ctrlModifier, 0.05f},
        {-72.0f, juce::ModifierKeys::shiftModifier, -0.05f},
        {400.0f, 0, 0.5f}, // stops at the end
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dy << " " << c.mods);
        fader.setValue(0.5f);
        rec.events.clear();
        // A press at y = 80 lands on the thumb, which covers rows 72 to 86 when it sits at 72.
        Drag(80.0f, {{c.dy, c.mods}});
        EXPECT_NEAR(fader.value, 0.5f + c.delta, 1e-6f);
        // The thumb follows the value, rounded to the nearest pixel of travel.
        EXPECT_EQ(fader.thumbPosY, (int)std::lround(fader.value * 144.0f));
        EXPECT_EQ(rec.events, "sve");
        EXPECT_EQ(rec.last, &fader);
    }
}

TEST_F(FaderTest, ShiftMidDragContinuesWithoutAJump)
{
    // The drag is left open after 36 px, a change of 0.25, so the moves below continue it. When
    // the modifiers change, the fader takes the current mouse position as its new reference, so
    // the shifted 72 px adds 0.05. The unshifted 72 px back up then takes 0.5 off: 0.80 - 0.50 =
    // 0.30.
    Drag(80.0f, {{36.0f, 0}}, false);
    EXPECT_NEAR(fader.value, 0.75f, 1e-6f);
    // Shift goes down where the mouse is: nothing moves.
    fader.mouseDrag(
        Mouse(fader, {7.0f, 116.0f}, {7.0f, 80.0f}, Mods(juce::ModifierKeys::shiftModifier)));
    EXPECT_NEAR(fader.value, 0.75f, 1e-6f);
    fader.mouseDrag(Mouse(fader, {7.0f, 116.0f + 72.0f}, {7.0f, 80.0f},
                          Mods(juce::ModifierKeys::shiftModifier)));
    EXPECT_NEAR(fader.value, 0.80f, 1e-6f);
    // And back to normal steps from there.
    fader.mouseDrag(Mouse(fader, {7.0f, 188.0f}, {7.0f, 80.0f}));
    fader.mouseDrag(Mouse(fader, {7.0f, 188.0f - 72.0f}, {7.0f, 80.0f}));
    EXPECT_NEAR(fader.value, 0.30f, 1e-6f);
}

TEST_F(FaderTest, PressBesideTheThumbDoesNothing)
{
    // 71 is one pixel above the thumb, 87 one below it and 10 far away: none of them starts a
    // drag, so no event is told either.
    for (const float y : {71.0f, 87.0f, 10.0f})
    {
        rec.events.clear();
        Drag(y, {{50.0f, 0}});
        EXPECT_FLOAT_EQ(fader.value, 0.5f) << y;
        EXPECT_EQ(rec.events, "") << y;
    }
    // A non-interactive fader ignores even a press on its thumb.
    fader.interactive = false;
    Drag(80.0f, {{50.0f, 0}});
    EXPECT_FLOAT_EQ(fader.value, 0.5f);
    EXPECT_EQ(rec.events, "");
}

TEST_F(FaderTest, DoubleClickReturnsToTheDefault)
{
    const juce::Point<float> at(7.0f, 80.0f);
    // With hasDefault false, a double click neither moves the fader nor tells anyone.
    fader.mouseDoubleClick(Mouse(fader, at, at, Mods(), 2));
    EXPECT_FLOAT_EQ(fader.value, 0.5f); // no default set: nothing
    EXPECT_EQ(rec.events, "");

    const struct
    {
        float def, value;
    } cases[] = {{0.25f, 0.75f}, {1.5f, 0.0f}, {NAN, 1.0f}};
    // Defaults go through the same flip and clamp as setValue: 0.25 gives 0.75, 1.5 gives -0.5
    // clamped to 0, and NaN gives 1. The double click reports a value change but no drag start or
    // end.
    fader.hasDefault = true;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.def);
        fader.defaultValue = c.def;
        fader.setValue(0.5f);
        rec.events.clear();
        fader.mouseDoubleClick(Mouse(fader, at, at, Mods(), 2));
        EXPECT_FLOAT_EQ(fader.value, c.value);
        EXPECT_EQ(fader.thumbPosY, (int)std::lround(c.value * 144.0f));
        EXPECT_EQ(rec.events, "v");
    }
}

TEST_F(FaderTest, ValuesFromElsewhereAreLimited)
{
    const struct
    {
        float c, value;
        int thumb;
    } cases[] = {{0.25f, 0.75f, 108}, {2.0f, 0.0f, 0}, {-1.0f, 1.0f, 144}, {NAN, 1.0f, 144}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.c);
        // setValue stores one minus its argument, clamped to 0..1, with NaN ending at 1. So 0.25
        // gives 0.75 and a thumb at lround(0.75 x 144) = 108; 2 gives 0 and -1 gives 1. No
        // listener hears of it.
        fader.setValue(c.c);
        EXPECT_FLOAT_EQ(fader.value, c.value);
        EXPECT_EQ(fader.thumbPosY, c.thumb);
    }
    EXPECT_EQ(rec.events, "");
}

TEST_F(FaderTest, NoTravelLeavesTheValue)
{
    // At the thumb's own height there is nothing to move through; a drag still tells its start and
    // end but never a value change, shifted or not.
    fader.setSize(15, 15);
    EXPECT_EQ(fader.travel(), 0);
    Drag(5.0f, {{30.0f, 0}, {30.0f, juce::ModifierKeys::shiftModifier}});
    EXPECT_FLOAT_EQ(fader.value, 0.5f);
    EXPECT_EQ(rec.events, "se");
    fader.setSize(15, 10); // thumb taller than the fader
    EXPECT_EQ(fader.travel(), 0);
    // A thumb taller than the fader leaves travel at 0, not negative, and the thumb at its start.
    EXPECT_EQ(fader.thumbPosY, 0);
}

TEST_F(FaderTest, HorizontalFaderDrawsItsFrameAtTheThumb)
{
    KoImageStrip strip = LoadStrip(4, 6, 6);
    KoMeterSlider h(proc, kOutput, false);
    h.horizontal = true;
    h.inverted = false;
    h.strip = &strip;
    h.frame = 2;
    h.thumbWidth = h.thumbHeight = 6;
    // A 66-pixel-wide fader with a 6-pixel thumb has 60 pixels of travel, so 0.5 puts the thumb at
    // x = 30, covering columns 30..35.
    h.setSize(66, 6);
    h.setValue(0.5f);
    EXPECT_EQ(h.thumbPosX, 30);
    const juce::Image img = Paint(h);
    // Left of the thumb nothing is drawn; inside it the pixel carries the code of strip frame 2.
    EXPECT_EQ(CodeAt(img, 29, 3), -1);
    EXPECT_EQ(CodeAt(img, 33, 3), 2);
    h.alpha = 0.5f;
    // alpha scales the opacity of the drawn thumb.
    EXPECT_NEAR(Paint(h).getPixelAt(33, 3).getFloatAlpha(), 0.5f, 0.01f);
}

TEST_F(FaderTest, EditorDestroyedDuringADragEndsTheHostGesture)
{
    // An editor that owns a fader and writes its parameter, opening the host
    // gesture at the drag's start and closing it at its end, as the
    // product's editor does.
    struct GestureEditor : ProbeEditor, KoMeterSlider::Listener
    {
        explicit GestureEditor(KoProcessor& p) : ProbeEditor(p), fader(p, kThreshold, false)
        {
            fader.thumbWidth = fader.thumbHeight = 15;
            fader.setBounds(14, 104, 15, 159);
            addAndMakeVisible(fader);
            fader.addListener(this);
        }
        void meterSliderValueChanged(KoMeterSlider* s) override
        {
            // The parameter gets one minus the fader's value, undoing the fader's own flip.
            processor.setCtlValueNotifyingHost(s->paramIndex, 1.0f - s->value);
        }
        void meterSliderDragStarted(KoMeterSlider* s) override
        {
            processor.gestureList.add(s->paramIndex);
            processor.beginChangeGesture();
        }
        void meterSliderDragEnded(KoMeterSlider*) override { processor.endChangeGesture(); }
        KoMeterSlider fader;
    };
    HostEar ear;
    proc.addListener(&ear);
    auto editor = std::make_unique<GestureEditor>(proc);
    KoMeterSlider& f = editor->fader;
    // The press at y = 5 must land on the thumb for the drag to start, and the 36-pixel move then
    // makes the one host change counted below.
    f.mouseDown(Mouse(f, {7.0f, 5.0f}, {7.0f, 5.0f}));
    f.mouseDrag(Mouse(f, {7.0f, 41.0f}, {7.0f, 5.0f}));
    EXPECT_EQ(ear.begins, 1);
    EXPECT_EQ(ear.changes.size(), 1u);
    editor.reset(); // the host closes the window mid-drag
    // Destroying the editor destroys the fader with its drag still open; the end count and the
    // empty gesture list show that the drag's end still reached the editor and closed the host
    // gesture.
    EXPECT_EQ(ear.ends, 1);
    EXPECT_TRUE(proc.gestureList.isEmpty());
    proc.removeListener(&ear);
}
