// The built plug-in's editor at its interface scales, hosted through JUCE's
// own VST3 and LV2 hosting as a Linux DAW shows it: the host's window takes
// the size the plug-in asks for, which must be the scaled editor's whole
// size, when the editor opens at a stored scale and when the scale changes
// while it is open, up or down; and a host window held larger than that
// shows no unpainted area.
#include "HostedPluginHome.h"
#include "HostedView.h"
#include "MessagePump.h"
#include "PluginHost.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace
{
class EditorScaleHosting : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
#ifdef BRIMLINE_ART_DIR
        InstallArt();
#endif
    }
    void TearDown() override
    {
        StoreInterfaceScale(100);
    }
    PluginHost host;
};
} // namespace

TEST_P(EditorScaleHosting, TheHostWindowHoldsTheWholeEditorAtAStoredScale)
{
    StoreInterfaceScale(200);
    OpenView view(host, GetParam());
    ASSERT_NE(view.editor, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return view.Is(1122, 590); })) << view.Size();
}

// Every instance holds the preferences it read when it was made; its editor
// opens at the scale chosen since, here as the other format's plug-in in the
// same host leaves the file.
TEST_P(EditorScaleHosting, AnInstanceMadeBeforeAScaleChangeOpensAtTheNewScale)
{
    StoreInterfaceScale(100);
    OpenView view(host, GetParam(), false);
    ASSERT_NE(view.plugin, nullptr);
    StoreInterfaceScale(200);
    view.Open();
    ASSERT_NE(view.editor, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return view.Is(1122, 590); })) << view.Size();
}

// The scale going down asks the host to shrink its window; an LV2 host that
// holds it larger (and may keep that size in its session) sees the editor's
// content centred and the panel's colour around it, never an unpainted area.
// The held window is left in the build tree for a reviewer to look at
// (editor-held-larger-LV2.png).
TEST_P(EditorScaleHosting, AHostWindowShrinksWithTheScaleOrShowsNoUnpaintedArea)
{
    StoreInterfaceScale(200);
    OpenView first(host, GetParam());
    ASSERT_NE(first.editor, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return first.Is(1122, 590); })) << first.Size();

    {
        StoreInterfaceScale(100);
        OpenView second(host, GetParam());
        ASSERT_NE(second.editor, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return first.Is(561, 295); })) << first.Size();
    }

    // A VST3 view tells its host that it cannot be resized, and the host
    // keeps to the size the view asks for; an LV2 host may hold its own.
    if (juce::String(GetParam().name) == "VST3")
        return;
#ifndef BRIMLINE_ART_DIR
    GTEST_SKIP() << "needs the drawn art";
#endif
    first.editor->setSize(1122, 590);
    // The plug-in's own window follows the host's through the X server.
    juce::Image shot;
    juce::Optional<juce::Point<int>> black;
    PumpUntil(
        [&]
        {
            shot = XWindowImage(*first.editor);
            black = BlackBlock(shot);
            return shot.getWidth() == 1122 && !black.hasValue();
        });
    ASSERT_EQ(shot.getBounds(), juce::Rectangle<int>(0, 0, 1122, 590));
    EXPECT_FALSE(black.hasValue()) << "black at " << black->toString();
    EXPECT_TRUE(WritePicture(shot, juce::String("editor-held-larger-") + GetParam().name));
}

// Every open editor of the process follows a new scale: here a second
// instance's editor opens with 150 % stored while the first one shows 100 %,
// as after a change in the Preferences of either.
TEST_P(EditorScaleHosting, AnOpenEditorsHostWindowFollowsAScaleChange)
{
    StoreInterfaceScale(100);
    OpenView first(host, GetParam());
    ASSERT_NE(first.editor, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return first.Is(561, 295); })) << first.Size();

    StoreInterfaceScale(150);
    OpenView second(host, GetParam());
    ASSERT_NE(second.editor, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return first.Is(842, 442); })) << first.Size();
    EXPECT_TRUE(PumpUntil([&] { return second.Is(842, 442); })) << second.Size();
}

// Each format's library keeps a scale of its own, and a host may keep an
// editor whose window it closed and only show it again (Ardour keeps a
// VST3's): an editor of one format, open before, takes the scale chosen
// since in the other format's Preferences, which leave it in the file.
TEST_P(EditorScaleHosting, AnOpenEditorTakesTheScaleChosenInTheOtherFormat)
{
    const Format& other = juce::String(GetParam().name) == "VST3" ? kFormats[1] : kFormats[0];
    StoreInterfaceScale(100);
    OpenView first(host, GetParam());
    ASSERT_NE(first.editor, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return first.Is(561, 295); })) << first.Size();
    first.editor->setVisible(false);

    StoreInterfaceScale(200);
    OpenView second(host, other);
    ASSERT_NE(second.editor, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return second.Is(1122, 590); })) << second.Size();

    first.editor->setVisible(true);
    EXPECT_TRUE(PumpUntil([&] { return first.Is(1122, 590); })) << first.Size();
    // And back, while both show.
    StoreInterfaceScale(125);
    EXPECT_TRUE(PumpUntil([&] { return first.Is(701, 368) && second.Is(701, 368); }))
        << first.Size() << ", " << second.Size();
}

INSTANTIATE_TEST_SUITE_P(Formats, EditorScaleHosting, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<Format>& i) { return i.param.name; });
