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
// Where the window manager stacks the two windows: the manager's place and
// the dialog's, bottom first.
struct Stacking
{
    int manager = -1, rename = -1;
    bool renameAbove() const { return manager >= 0 && rename > manager; }
};

// How long the window manager may take to place a window on a loaded
// machine, in ticks of the script (20 ms).
constexpr int kSettleTicks = 250;
// The least time the window manager is given to act on a raise, which may
// leave the stacking as it was until it has.
constexpr int kRaiseTicks = 10;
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
    auto stacking = [&](RenameDialog& d) {
        return Stacking{XStackingPosition(*manager), XStackingPosition(d)};
    };
    // A step on the Rename window once, after at least minTicks, the window
    // manager has stacked it above the manager and given it the input focus
    // (or has had all the time it may take); not On<>, which would bring
    // the window to the front itself.
    auto settled = [&](Stacking& seen, int minTicks, std::function<void(RenameDialog&)> act)
    {
        return [&, minTicks, act, ticks = 0]() mutable
        {
            auto* d = dynamic_cast<RenameDialog*>(juce::Component::getCurrentlyModalComponent());
            if (d == nullptr || !d->isShowing())
                return false;
            seen = stacking(*d);
            ++ticks;
            const bool done = ticks >= minTicks && seen.renameAbove() && XHasInputFocus(*d);
            if (!done && ticks < kSettleTicks)
                return false;
            act(*d);
            return true;
        };
    };
    ModalScript script({On<PresetMgrWindow>(
                            [&](PresetMgrWindow& w)
                            {
                                manager = &w;
                                w.content.listEditor.selectRow(1);
                                w.content.renameButton.triggerClick();
                            }),
                        settled(opened, 1,
                                [&](RenameDialog& d)
                                {
                                    fieldHasFocus =
                                        d.getNameComponent().presetName.hasKeyboardFocus(false);
                                    keysGoThere = XHasInputFocus(d);
                                    // The user clicks the manager, which the window
                                    // manager raises.
                                    manager->toFront(true);
                                }),
                        // The window manager's answer to the raise comes first.
                        settled(afterClick, kRaiseTicks, [&](RenameDialog& d) { Close(d); }),
                        On<PresetMgrWindow>([&](PresetMgrWindow& w) { Close(w); })});
    KoRunPresetManager(*a.editor.presets);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(opened.renameAbove()) << opened.manager << " " << opened.rename;
    EXPECT_TRUE(fieldHasFocus);
    EXPECT_TRUE(keysGoThere);
    EXPECT_TRUE(afterClick.renameAbove()) << afterClick.manager << " " << afterClick.rename;
    KoGetUserPresetFile().deleteFile();
}
