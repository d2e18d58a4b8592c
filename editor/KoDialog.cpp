#include "KoDialog.h"

void KoExitModalWindow(juce::Component& c, int result)
{
    c.getTopLevelComponent()->exitModalState(result);
}

void KoShowDialogWindow(juce::DialogWindow& w)
{
    w.centreWithSize(w.getWidth(), w.getHeight());
    w.setVisible(true);
    w.setAlwaysOnTop(true);
}
