#pragma once

#include "KoDialog.h"
#include "PresetListEditor.h"

#include <string>
#include <vector>

class KoPresetBanks;

// The content of the "Preset Manager" window: the list and its buttons.
class PresetMgrComponent : public juce::Component, public juce::Button::Listener
{
public:
    PresetMgrComponent();
    ~PresetMgrComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Rename, Delete, Move Up and Move Dn act on the list; Cancel is the
    // window's close button; OK ends its modal state with 1.
    void buttonClicked(juce::Button* b) override;

    PresetListEditor listEditor;
    juce::TextButton renameButton, deleteButton, upButton, downButton, cancelButton, okButton;
};

// The "Preset Manager" window: Return acts as OK, its close button cancels.
class PresetMgrWindow : public juce::DocumentWindow, private juce::Timer
{
public:
    PresetMgrWindow();
    ~PresetMgrWindow() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void closeButtonPressed() override;
    // The interface scale, as the other dialogs show it.
    float getDesktopScaleFactor() const override;
    // Put a dialog of the manager's own (Rename) back in front of it.
    void broughtToFront() override;
    void activeWindowStatusChanged() override;

    PresetMgrComponent content;

private:
    // Puts the modal dialog above this window now, and again 100 and 300 ms
    // later (see the source).
    void bringDialogBackAbove();
    void timerCallback() override;

    static constexpr int kRaiseTickMs = 100;
    juce::Component::SafePointer<juce::Component> dialogAbove;
    int raiseTicks = 0;
};

// Opening the Preset Manager: its list gets a working copy of the main
// group's user presets as the file holds them now, and base those presets
// as the file's entries; before Rename and Delete act, the list takes in
// what another program saved since (KoPresetBanks::RebaseUserPresets), so
// they act on the preset the user sees. presets and base must outlive the
// list's use, or a window named by an open KoDialogOwnerScope (the one that
// owns presets) be gone by then, when the list no longer looks at presets.
// False when memory runs out.
bool KoFillPresetManager(KoPresetBanks& presets, PresetListEditor& list,
                         std::vector<std::string>* base);

// OK of the Preset Manager: the working copy (taken from the list) becomes
// the main group's user list, keeping what another editor saved since the
// copy's base was taken (KoPresetBanks::ReplaceUserPresets); the file is
// written and the shown name recomputed.
KoPresetResult KoApplyPresetManager(KoPresetBanks& presets, PresetListEditor& list,
                                    const std::vector<std::string>& base);

// The preset menu's "User Preset Manager" command: rename, delete and
// reorder the main group's user presets on a working copy; OK applies it
// (KoApplyPresetManager), Cancel and the close button change nothing.
// accepted is true after OK; a failure to show comes back in result (no
// memory for the copy, or the file could not be written). owner is the
// window the command serves, which owns presets (KoDialogOwnerScope): when
// it is deleted, the manager ends at once as Cancel and touches presets no
// more. Message thread.
KoDialogResult KoRunPresetManager(KoPresetBanks& presets, juce::Component* owner = nullptr);
