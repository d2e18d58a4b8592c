#include "KoDialog.h"

void KoExitModalWindow(juce::Component& c, int result)
{
    c.getTopLevelComponent()->exitModalState(result);
}

void KoShowDialogWindow(juce::DialogWindow& w)
{
    w.setBounds(w.getBounds().withCentre(KoDialogScreenArea(w).getCentre()));
    w.setVisible(true);
    w.setAlwaysOnTop(true);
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
