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

using namespace ui;

TEST(DialogStacking, RenameOpensAboveThePresetManagerWithTheKeyboardFocus)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display with a window manager";
    WriteUserPresets({"A", "B"});
    Instance a;
    PresetMgrWindow* manager = nullptr;
    int ticks = 0;
    int managerAt = -1, renameAt = -1;
    bool fieldHasFocus = false, keysGoThere = false;
    ModalScript script(
        {On<PresetMgrWindow>(
             [&](PresetMgrWindow& w)
             {
                 manager = &w;
                 w.content.listEditor.selectRow(1);
                 w.content.renameButton.triggerClick();
             }),
         // Not On<RenameDialog>, which would bring the window to the front
         // itself: the window manager has had half a second to place it.
         [&]
         {
             auto* d = dynamic_cast<RenameDialog*>(juce::Component::getCurrentlyModalComponent());
             if (d == nullptr || !d->isShowing() || ++ticks < 25)
                 return false;
             managerAt = XStackingPosition(*manager);
             renameAt = XStackingPosition(*d);
             fieldHasFocus = d->getNameComponent().presetName.hasKeyboardFocus(false);
             keysGoThere = XHasInputFocus(*d);
             Close(*d);
             return true;
         },
         On<PresetMgrWindow>([&](PresetMgrWindow& w) { Close(w); })});
    KoRunPresetManager(*a.editor.presets);
    EXPECT_TRUE(script.finished());
    EXPECT_GE(managerAt, 0);
    EXPECT_GT(renameAt, managerAt);
    EXPECT_TRUE(fieldHasFocus);
    EXPECT_TRUE(keysGoThere);
    KoGetUserPresetFile().deleteFile();
}
