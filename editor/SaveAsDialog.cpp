/*
 * Saves the Save As window's text as a new user preset. The dialog is closed and deleted at the
 * end of its block, before the save runs, and Cancel returns an empty result with presets
 * unchanged.
 */
#include "SaveAsDialog.h"

#include "KoDialogOwner.h"
#include "KoPresetBanks.h"
#include "KoPresetName.h"

KoPresetResult KoSaveAsPreset(KoPresetBanks& presets, const juce::String& typed)
{
    return presets.SaveAsNewPreset(KoPresetNameFromString(typed).c_str());
}

KoDialogResult KoRunSaveAsCommand(KoPresetBanks& presets, juce::Component* owner)
{
    const KoDialogOwnerScope scope(owner);
    juce::String typed;
    {
        SaveAsDialog dialog;
        if (dialog.run() == 0)
            return {};
        typed = dialog.getNameComponent().presetName.getText();
    }
    return {true, KoSaveAsPreset(presets, typed)};
}
