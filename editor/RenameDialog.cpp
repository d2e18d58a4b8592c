/*
 * Shows the Rename window over the given name and passes back the field's text only after OK.
 */
#include "RenameDialog.h"

bool KoRunRenameDialog(const juce::String& name, juce::String* typed)
{
    RenameDialog dialog(name);
    if (dialog.run() == 0)
        return false;
    *typed = dialog.getNameComponent().presetName.getText();
    return true;
}
