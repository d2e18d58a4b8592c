#include "SaveAsDialog.h"

#include "KoPresetBanks.h"
#include "KoPresetName.h"

KoPresetResult KoSaveAsPreset(KoPresetBanks& presets, const juce::String& typed)
{
    return presets.SaveAsNewPreset(KoPresetNameFromString(typed).c_str());
}

KoDialogResult KoRunSaveAsCommand(KoPresetBanks& presets, juce::Component* owner)
{
    const juce::Component::SafePointer<juce::Component> alive(owner);
    juce::String typed;
    {
        SaveAsDialog dialog;
        if (dialog.run() == 0 || (owner != nullptr && alive == nullptr))
            return {};
        typed = dialog.getNameComponent().presetName.getText();
    }
    return {true, KoSaveAsPreset(presets, typed)};
}
