#pragma once

#include "SaveAsPresetComponent.h"

// The "Rename" window of the Preset Manager: the preset's name, selected.
class RenameDialog : public KoNameDialog
{
public:
    explicit RenameDialog(const juce::String& name) : KoNameDialog("Rename", name) {}
};

// Runs a "Rename" window over name; true and *typed set after OK.
bool KoRunRenameDialog(const juce::String& name, juce::String* typed);
