/*
 * Keeps a stack of safe pointers to the windows named by open KoDialogOwnerScope objects, and ends
 * modal dialogs when any of them is deleted. A scope pushes its owner when built and pops it when
 * destroyed, so scopes must close in the reverse order of opening. KoRunModalLoop checks the stack
 * before running. For the loop's length it puts an EndWithOwners listener on each owner still
 * alive, and it checks again afterwards, so that a deletion during the loop answers 0.
 */
#include "KoDialogOwner.h"

#include <vector>

namespace
{
using Owner = juce::Component::SafePointer<juce::Component>;

// The windows named by the scopes now open, innermost last.
std::vector<Owner>& Owners()
{
    // A function-local static, built on first use and shared by every scope on the message thread.
    static std::vector<Owner> owners;
    return owners;
}

// Ends a running dialog when one of the owners is deleted: from the owner's
// own destructor, before anything of the dialog's code runs again.
class EndWithOwners : private juce::ComponentListener
{
public:
    explicit EndWithOwners(juce::Component& w) : window(&w)
    {
        // Owners already deleted (null pointers) are skipped and never watched.
        for (const Owner& o : Owners())
            if (o != nullptr)
            {
                o->addComponentListener(this);
                watched.push_back(o);
            }
    }
    ~EndWithOwners() override
    {
        for (const Owner& o : watched)
            if (o != nullptr)
                o->removeComponentListener(this);
    }
    EndWithOwners(const EndWithOwners&) = delete;
    EndWithOwners& operator=(const EndWithOwners&) = delete;

private:
    void componentBeingDeleted(juce::Component& owner) override
    {
        owner.removeComponentListener(this);
        // Only a window still modal is ended, so a dialog that has already returned is left alone.
        if (window != nullptr && window->isCurrentlyModal(false))
            window->exitModalState(0);
    }

    Owner window;
    std::vector<Owner> watched;
};
} // namespace

KoDialogOwnerScope::KoDialogOwnerScope(juce::Component* owner) : named(owner != nullptr)
{
    // A null owner pushes nothing; named records that, so the destructor pops only what was
    // pushed.
    if (named)
        Owners().emplace_back(owner);
}

KoDialogOwnerScope::~KoDialogOwnerScope()
{
    if (named)
        Owners().pop_back();
}

bool KoDialogOwnerScope::ownerGone()
{
    for (const Owner& o : Owners())
        if (o == nullptr)
            return true;
    return false;
}

int KoRunModalLoop(juce::Component& w)
{
    if (KoDialogOwnerScope::ownerGone())
    {
        if (w.isCurrentlyModal(false))
            w.exitModalState(0);
        return 0;
    }
    const EndWithOwners watch(w);
    const int result = w.runModalLoop();
    // Checked again: the loop may end with its own answer just as an owner goes, and a gone owner
    // still counts as Cancel.
    return KoDialogOwnerScope::ownerGone() ? 0 : result;
}
