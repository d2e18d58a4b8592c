#include "KoDialog.h"

#include "KoDialogOwner.h"

void KoExitModalWindow(juce::Component& c, int result)
{
    c.getTopLevelComponent()->exitModalState(result);
}

void KoKeepWindowOnTop(juce::Component& w)
{
    // JUCE's X11 window cannot change this in place: it destroys the native
    // window and makes another. Done on a shown window, the first one has
    // been mapped and exposed, and the window manager and the server see a
    // window vanish under a new one that starts unpainted (a dialog up with
    // only parts of it drawn, what was under it left on the screen). While
    // hidden, only an unmapped window is replaced.
    jassert(!w.isVisible());
    w.setAlwaysOnTop(true);
}

void KoPaintWindowNow(juce::Component& w)
{
    if (auto* peer = w.getPeer())
    {
        peer->repaint(w.getLocalBounds());
        peer->performAnyPendingRepaintsNow();
    }
}

void KoShowDialogWindow(juce::DialogWindow& w, bool deleteWhenDismissed)
{
    KoKeepWindowOnTop(w);
    // Whole on the screen: a large dialog (the file chooser) at a large scale
    // on a small screen gets no more than the screen.
    const juce::Rectangle<int> area = KoDialogScreenArea(w);
    const juce::Rectangle<int> size(juce::jmin(w.getWidth(), area.getWidth()),
                                    juce::jmin(w.getHeight(), area.getHeight()));
    w.setBounds(size.withCentre(area.getCentre()).constrainedWithin(area));
    // Laid out before it shows: nothing moves on the first paint.
    if (auto* content = w.getContentComponent())
        content->resized();
    // Modal before anything brings a window to the front: JUCE answers a
    // window brought to the front while another one is modal (the Preset
    // Manager under Rename) by raising the modal one over it.
    w.enterModalState(true, nullptr, deleteWhenDismissed);
    // On top of the window it serves, which may be on top itself.
    w.toFront(true);
    // JUCE paints a window on its next refresh tick; until then the server
    // shows whatever was there. Painted now, the first frame is whole.
    KoPaintWindowNow(w);
}

int KoRunDialogWindow(juce::DialogWindow& w)
{
    if (KoDialogOwnerScope::ownerGone())
        return 0;
    KoShowDialogWindow(w);
    return KoRunModalLoop(w);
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
