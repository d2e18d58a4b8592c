#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A host may close a plug-in's view, deleting its editor, while a dialog of
// that editor runs its modal loop. A command names the window it serves (the
// toolbar, the editor) for as long as it runs; every dialog it opens through
// KoRunModalLoop then ends the moment that window is deleted, and answers as
// Cancel, so that the command touches nothing that went with the window.
// Scopes nest (a command inside a command); any of the named windows going
// ends the dialogs. Message thread only.
class KoDialogOwnerScope
{
public:
    // owner null names nothing.
    explicit KoDialogOwnerScope(juce::Component* owner);
    ~KoDialogOwnerScope();
    KoDialogOwnerScope(const KoDialogOwnerScope&) = delete;
    KoDialogOwnerScope& operator=(const KoDialogOwnerScope&) = delete;

    // Whether a window named by a scope now open has been deleted.
    static bool ownerGone();

private:
    const bool named;
};

// Runs w's modal loop, entering its modal state when w is not in it yet: the
// answer w gives (1 OK, 0 Cancel...), or 0 when a window named by an open
// KoDialogOwnerScope is deleted meanwhile (w then ends at once) or is gone
// already (w is not run at all).
int KoRunModalLoop(juce::Component& w);
