/*
 * A modal file chooser that puts JUCE's file browser in a dialog window sized by the process's
 * interface scale. KoChooseFile builds the dialog, gives its content the refuse check, runs the
 * modal loop and reads the browser's selected file when the loop ends with 1. The OK button, a
 * double-click on a file and Return all go through accept, which checks validity, then refuse,
 * then overwrite, before it ends the modal state with 1. Cancel and the close button end it with
 * 0.
 */
#include "KoFileChooser.h"

#include "KoEditor.h"
#include "KoMessageDialog.h"

namespace
{
// In both modes only files can be selected, so a folder is never the result.
int BrowserFlags(bool save)
{
    using B = juce::FileBrowserComponent;
    return save ? B::saveMode | B::canSelectFiles : B::openMode | B::canSelectFiles;
}

// A start that is not an existing folder falls back to the home folder; this covers an empty File,
// a file's path and a missing folder.
juce::File StartFolder(const juce::File& start)
{
    if (start.isDirectory())
        return start;
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}
} // namespace

// filter is declared before browser, so it already exists when its address is handed to the
// browser.
KoFileChooserComponent::KoFileChooserComponent(bool s, const juce::File& start)
    : save(s), browser(BrowserFlags(s), StartFolder(start), &filter, nullptr)
{
    browser.addListener(this);
    addAndMakeVisible(browser);

    okButton.setName("okButton");
    okButton.setButtonText(juce::translate(save ? "Save" : "Open"));
    okButton.addListener(this);
    addAndMakeVisible(okButton);

    cancelButton.setName("cancelButton");
    cancelButton.setButtonText(juce::translate("Cancel"));
    cancelButton.addListener(this);
    addAndMakeVisible(cancelButton);

    setSize(kWidth, kHeight);
    // Sets the OK button's state for the starting folder before any selection event arrives.
    selectionChanged();
}

KoFileChooserComponent::~KoFileChooserComponent()
{
    browser.removeListener(this);
}

void KoFileChooserComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kKoDialogBackground));
}

void KoFileChooserComponent::resized()
{
    // At 600 by 500 the browser gets (8, 8, 584, 452) and the buttons row starts at y 468, with
    // Cancel at its left and OK at its right.
    auto area = getLocalBounds().reduced(8);
    auto buttons = area.removeFromBottom(24);
    area.removeFromBottom(8);
    browser.setBounds(area);
    cancelButton.setBounds(buttons.removeFromLeft(80));
    okButton.setBounds(buttons.removeFromRight(80));
}

void KoFileChooserComponent::selectionChanged()
{
    okButton.setEnabled(browser.currentFileIsValid());
}

void KoFileChooserComponent::fileDoubleClicked(const juce::File& f)
{
    // A double-clicked folder does not accept.
    if (!f.isDirectory())
        accept();
}

void KoFileChooserComponent::buttonClicked(juce::Button* b)
{
    if (b == &okButton)
        accept();
    else if (b == &cancelButton)
        KoExitModalWindow(*this, 0);
}

void KoFileChooserComponent::accept()
{
    // Return and double-click reach this without the OK button, so validity is checked again here.
    if (!browser.currentFileIsValid())
        return;
    const juce::File f = browser.getSelectedFile(0);
    // refuse runs before the overwrite question, so a refused file never asks to be replaced.
    // Without a refuse function, every valid file passes.
    if (const juce::String why = refuse ? refuse(f) : juce::String(); why.isNotEmpty())
    {
        KoRunMessageDialog(getTopLevelComponent()->getName(), why, {"OK"});
        return;
    }
    // Overwrite is choice 0, and any other answer keeps the chooser open.
    if (save && f.exists() &&
        KoRunMessageDialog("File already exists",
                           "There's already a file called:\n" + f.getFullPathName() +
                               "\nAre you sure you want to overwrite it?",
                           {"Overwrite", "Cancel"}) != 0)
        return;
    KoExitModalWindow(*this, 1);
}

//==============================================================================
KoFileChooserDialog::KoFileChooserDialog(const juce::String& title, bool save,
                                         const juce::File& start)
    : juce::DialogWindow(title, juce::Colours::azure, true, true, KoEditor::getInterfaceScale()),
      content(new KoFileChooserComponent(save, start))
{
    // The window deletes the content, so the raw pointer stays valid for the dialog's lifetime.
    setContentOwned(content, true);
}

bool KoFileChooserDialog::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return juce::DialogWindow::keyPressed(key);
    content->accept();
    return true;
}

void KoFileChooserDialog::closeButtonPressed()
{
    exitModalState(0);
}

juce::File KoChooseFile(const juce::String& title, bool save, const juce::File& start,
                        std::function<juce::String(const juce::File&)> refuse)
{
    KoFileChooserDialog dialog(title, save, start);
    dialog.getChooserComponent().refuse = std::move(refuse);
    // The dialog still exists after its modal loop, so the selection is read from its browser.
    if (KoRunDialogWindow(dialog) == 0)
        return {};
    return dialog.getChooserComponent().browser.getSelectedFile(0);
}
