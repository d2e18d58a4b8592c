#pragma once

// The product editor in a real window on the test's X server, made by the
// real processor as a host makes it: the drawn art installed where the
// plug-in looks for its images, mouse events through the window's peer,
// the window's pixels read back from the X server, and a meter clock the
// test moves.

#include "GuiImage.h"
#include "KoMeterClock.h"
#include "MessagePump.h"
#include "Ri6Editor.h"
#include "Ri6Processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace pe
{
// Copies every image the art program drew into the product's gui folder of
// the test home.
void InstallArt();
// The drawn image of that name, as the plug-in finds it.
juce::Image ArtImage(const char* name);

// The meter holders' clock, in seconds, moved by the test.
struct TestClock
{
    TestClock();
    ~TestClock();
    void Advance(double seconds);
    static double now;
    KoMeterClockFn previous;
};

// The processor's editor shown in a window at the top left of the screen.
class EditorWindow
{
public:
    explicit EditorWindow(Ri6Processor& processor);
    ~EditorWindow();

    // Deletes the editor as a host does when it closes the view.
    void Close();

    // Mouse events at design coordinates (the layout tables', 561 x 295)
    // through the window, where the editor at its interface scale shows that
    // point, as the X server's would arrive; mods are added to the left
    // button.
    void Down(juce::Point<int> at, juce::ModifierKeys mods = {});
    void Drag(juce::Point<int> at, juce::ModifierKeys mods = {});
    void Up(juce::Point<int> at, juce::ModifierKeys mods = {});
    void Click(juce::Point<int> at, juce::ModifierKeys mods = {});
    void DoubleClick(juce::Point<int> at);

    // What the X server shows in the window now.
    juce::Image Grab();

    Ri6Processor& processor;
    Ri6Editor* editor = nullptr;

private:
    void Mouse(juce::Point<int> at, juce::ModifierKeys mods, int afterMs);
    juce::int64 time = 0;
};

// Where a fader's thumb is, in editor coordinates.
juce::Point<int> ThumbCentre(const KoMeterSlider& fader);

// The display text the editor shows for a parameter's current value.
juce::String DisplayText(KoProcessor& processor, int index);

// A processor prepared as a host prepares it (48 kHz, blocks of blockSize),
// with the art installed, for tests of its editor on the test's X server;
// skipped without one. A fixture deriving from it checks IsSkipped() after
// calling its SetUp.
class EditorOnDisplay : public testing::Test
{
protected:
    explicit EditorOnDisplay(int blockSize = 256) : block(blockSize) {}

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
        InstallArt();
        proc.prepareToPlay(48000.0, block);
    }

    const int block;
    Ri6Processor proc;
};
} // namespace pe
