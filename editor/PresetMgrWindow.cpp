#include "PresetMgrWindow.h"

#include "KoDialogOwner.h"
#include "KoEditor.h"
#include "KoPresetBanks.h"

namespace
{
void SetUpButton(juce::TextButton& b, const char* name, const char* text, int x, int y,
                 juce::Button::Listener* listener, juce::Component& parent)
{
    b.setName(name);
    b.setButtonText(juce::translate(text));
    b.addListener(listener);
    parent.addAndMakeVisible(b);
    b.setBounds(x, y, 72, 24);
}
} // namespace

PresetMgrComponent::PresetMgrComponent()
{
    addAndMakeVisible(listEditor);
    SetUpButton(renameButton, "renameButton", "Rename", 16, 320, this, *this);
    SetUpButton(deleteButton, "deleteButton", "Delete", 96, 320, this, *this);
    SetUpButton(upButton, "upButton", "Move Up", 176, 320, this, *this);
    SetUpButton(downButton, "downButton", "Move Dn", 256, 320, this, *this);
    SetUpButton(cancelButton, "cancelButton", "Cancel", 16, 368, this, *this);
    SetUpButton(okButton, "okButton", "OK", 256, 368, this, *this);
    setSize(352, 408);
}

PresetMgrComponent::~PresetMgrComponent() = default;

void PresetMgrComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kKoDialogBackground));
    g.setColour(juce::Colours::grey);
    g.drawRect(listEditor.getBounds().toFloat().expanded(1.0f), 1.0f);
}

void PresetMgrComponent::resized()
{
    listEditor.setBounds(16, 16, 320, 288);
}

void PresetMgrComponent::buttonClicked(juce::Button* b)
{
    if (b == &renameButton)
        listEditor.RenameItem();
    else if (b == &deleteButton)
        listEditor.DeleteItem();
    else if (b == &upButton)
        listEditor.MoveUp();
    else if (b == &downButton)
        listEditor.MoveDown();
    else if (b == &cancelButton)
    {
        if (auto* w = dynamic_cast<juce::DocumentWindow*>(getTopLevelComponent()))
            w->closeButtonPressed();
        else
            KoExitModalWindow(*this, 0);
    }
    else if (b == &okButton)
        KoExitModalWindow(*this, 1);
}

//==============================================================================
PresetMgrWindow::PresetMgrWindow()
    : juce::DocumentWindow("Preset Manager", juce::Colour(0xffffffff),
                           juce::DocumentWindow::allButtons, true)
{
    setContentNonOwned(&content, true);
}

PresetMgrWindow::~PresetMgrWindow()
{
    clearContentComponent();
}

bool PresetMgrWindow::keyPressed(const juce::KeyPress& key)
{
    // Return reaches the window when the list (without a selected row) or no
    // child at all has the focus; a selected row passes it on as OK too.
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return juce::DocumentWindow::keyPressed(key);
    exitModalState(1);
    return true;
}

void PresetMgrWindow::closeButtonPressed()
{
    exitModalState(0);
}

namespace
{
void RaiseIfModal(const juce::Component::SafePointer<juce::Component>& dialog)
{
    if (dialog != nullptr && dialog->isCurrentlyModal())
        dialog->toFront(true);
}
} // namespace

// While Rename runs, JUCE answers this window coming to the front or taking
// the focus by bringing the modal windows to the front, the dialog first and
// then this window behind it; on X11 that last restack puts the dialog under
// this window instead (JUCE 7.0.5 hands XRestackWindows the two windows the
// wrong way round). Once that is done, the dialog comes back to the front;
// and again a little later, as the window manager may carry out the raise
// that brought this window forward only after that.
void PresetMgrWindow::bringDialogBackAbove()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    if (modal == nullptr || modal == this)
        return;
    dialogAbove = modal;
    juce::MessageManager::callAsync([dialog = dialogAbove] { RaiseIfModal(dialog); });
    // The later raises on the window's own timer: nothing stays pending
    // once the window has gone.
    raiseTicks = 0;
    startTimer(kRaiseTickMs);
}

void PresetMgrWindow::timerCallback()
{
    ++raiseTicks;
    if (raiseTicks == 1 || raiseTicks == 3)
        RaiseIfModal(dialogAbove);
    if (raiseTicks >= 3)
        stopTimer();
}

void PresetMgrWindow::broughtToFront()
{
    bringDialogBackAbove();
}

void PresetMgrWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    if (isActiveWindow())
        bringDialogBackAbove();
}

float PresetMgrWindow::getDesktopScaleFactor() const
{
    return KoEditor::getInterfaceScale() * juce::Desktop::getInstance().getGlobalScaleFactor();
}

//==============================================================================
KoPresetResult KoApplyPresetManager(KoPresetBanks& presets, PresetListEditor& list,
                                    const std::vector<std::string>& base)
{
    std::vector<p_tag*> copy = list.takePresets();
    return presets.ReplaceUserPresets(&copy, &base);
}

bool KoFillPresetManager(KoPresetBanks& presets, PresetListEditor& list,
                         std::vector<std::string>* base)
{
    std::vector<p_tag*> copy;
    if (!presets.CopyUserPresets(&copy, base))
        return false;
    list.setPresets(&copy);
    // A press on Rename or Delete may still come after the window the
    // command serves went, and presets with it: the copy stays as it is.
    list.beforeEdit = [&presets, base](std::vector<p_tag*>* working)
    {
        if (!KoDialogOwnerScope::ownerGone())
            presets.RebaseUserPresets(working, base);
    };
    return true;
}

KoDialogResult KoRunPresetManager(KoPresetBanks& presets, juce::Component* owner)
{
    const KoDialogOwnerScope scope(owner);
    std::vector<std::string> base;
    PresetMgrWindow window;
    if (!KoFillPresetManager(presets, window.content.listEditor, &base))
        return {false, {false, "There is not enough memory to open the Preset Manager."}};

    const juce::Rectangle<int> area = KoDialogScreenArea(window);
    window.setTopLeftPosition(area.getX() + (int)(area.getWidth() * 0.25),
                              area.getY() + (int)(area.getHeight() * 0.25));
    // At a large scale on a small screen the quarter would put OK and Cancel
    // beyond its edge.
    window.setBounds(window.getBounds().constrainedWithin(area));
    KoKeepWindowOnTop(window);
    window.setVisible(true);
    KoPaintWindowNow(window);
    if (KoRunModalLoop(window) == 0)
        return {}; // the working copy goes with the window
    return {true, KoApplyPresetManager(presets, window.content.listEditor, base)};
}
