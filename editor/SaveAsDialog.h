#pragma once

#include "KoDialog.h"
#include "SaveAsPresetComponent.h"

class KoPresetBanks;

// The "Save As" window: a name for a new user preset, the field empty.
class SaveAsDialog : public KoNameDialog
{
public:
    SaveAsDialog() : KoNameDialog("Save As", {}) {}
};

// Stores the current A/B bank as a new user preset named typed (sanitised as
// it is entered, see KoPresetNameFromString), last in the main group's list,
// makes it current and writes the user preset file. The name is not checked
// otherwise: an empty one or one already there gives a preset of that name.
KoPresetResult KoSaveAsPreset(KoPresetBanks& presets, const juce::String& typed);

// The preset menu's "Save As..." command: asks for the name, then
// KoSaveAsPreset. accepted is false after Cancel (nothing changed); a save
// that failed comes back as a failure to show. owner is the window the
// command serves (KoDialogOwnerScope): a host may close the plug-in's view
// while the dialog runs, which then ends as Cancel, nothing applied (presets
// belongs to the view). Message thread.
KoDialogResult KoRunSaveAsCommand(KoPresetBanks& presets, juce::Component* owner = nullptr);
