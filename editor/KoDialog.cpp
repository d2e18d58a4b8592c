#include "KoDialog.h"

void KoExitModalWindow(juce::Component& c, int result)
{
    c.getTopLevelComponent()->exitModalState(result);
}

void KoShowDialogWindow(juce::DialogWindow& w)
{
    w.setBounds(w.getBounds().withCentre(KoDialogScreenArea(w).getCentre()));
    // Modal before anything brings a window to the front: JUCE answers a
    // window brought to the front while another one is modal (the Preset
    // Manager under Rename) by raising the modal one over it.
    w.enterModalState(true);
    w.setAlwaysOnTop(true);
    // On top of the window it serves, which may be on top itself.
    w.toFront(true);
}

juce::Rectangle<int> KoDialogScreenArea(const juce::Component& w)
{
    auto& desktop = juce::Desktop::getInstance();
    const float scale = w.getDesktopScaleFactor() / desktop.getGlobalScaleFactor();
    const auto& displays = desktop.getDisplays();
    const auto* d =
        displays.getDisplayForRect((w.getScreenBounds().toFloat() * scale).toNearestInt());
    if (d == nullptr)
        d = displays.getPrimaryDisplay();
    if (d == nullptr)
        return w.getScreenBounds();
    return (d->userArea.toFloat() / scale).toNearestInt();
}
