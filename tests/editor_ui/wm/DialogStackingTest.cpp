// The dialogs under a window manager (openbox, on an X server of the test's
// own: scripts/with_window_manager.sh runs this program). A window manager
// may stack a new window under the focused one even when both are on top:
// the Rename window must open above the Preset Manager that opened it, with
// the keyboard focus, or the user sees a fragment of it.
#include "DialogFixture.h"
#include "ModalScript.h"
#include "PresetMgrWindow.h"
#include "RenameDialog.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace ui;

namespace
{

// Where the window manager stacks the two windows once it has had half a
// second (25 ticks of the script) to place them: the manager's place and the
// dialog's, bottom first.
struct Stacking
{
    int manager = -1, rename = -1;
};
} // namespace

TEST(DialogStacking, RenameOpensAndStaysAboveThePresetManagerWithTheKeyboardFocus)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display with a window manager";
    WriteUserPresets({"A", "B"});
    Instance a;
    PresetMgrWindow* manager = nullptr;
    Stacking opened, afterClick;
    bool fieldHasFocus = false, keysGoThere = false;
    // A step on the Rename window after the settling time; not On<>, which
    // would bring the window to the front itself.
    auto settled = [&](std::function<void(RenameDialog&)> act)
    {
        return [&manager, act, ticks = 0]() mutable
        {
            auto* d = dynamic_cast<RenameDialog*>(juce::Component::getCurrentlyModalComponent());
            if (d == nullptr || !d->isShowing() || ++ticks < 25)
                return false;
            act(*d);
            return true;
        };
    };
    auto stacking = [&](RenameDialog& d) {
        return Stacking{XStackingPosition(*manager), XStackingPosition(d)};
    };
    ModalScript script({On<PresetMgrWindow>(
                            [&](PresetMgrWindow& w)
                            {
                                manager = &w;
                                w.content.listEditor.selectRow(1);
                                w.content.renameButton.triggerClick();
                            }),
                        settled(
                            [&](RenameDialog& d)
                            {
                                opened = stacking(d);
                                fieldHasFocus =
                                    d.getNameComponent().presetName.hasKeyboardFocus(false);
                                keysGoThere = XHasInputFocus(d);
                                // The user clicks the manager, which the window
                                // manager raises.
                                manager->toFront(true);
                            }),
                        settled(
                            [&](RenameDialog& d)
                            {
                                afterClick = stacking(d);
                                Close(d);
                            }),
                        On<PresetMgrWindow>([&](PresetMgrWindow& w) { Close(w); })});
    KoRunPresetManager(*a.editor.presets);
    EXPECT_TRUE(script.finished());
    EXPECT_GE(opened.manager, 0);
    EXPECT_GT(opened.rename, opened.manager);
    EXPECT_TRUE(fieldHasFocus);
    EXPECT_TRUE(keysGoThere);
    EXPECT_GE(afterClick.manager, 0);
    EXPECT_GT(afterClick.rename, afterClick.manager);
    KoGetUserPresetFile().deleteFile();
}
