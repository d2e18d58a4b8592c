#pragma once

#include "KoDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The file chooser's content: JUCE's own file browser (not the desktop's
// chooser, which knows nothing of the interface scale) above Cancel and the
// button that accepts, which is on only while the browser holds a file it
// can take.
class KoFileChooserComponent : public juce::Component,
                               public juce::Button::Listener,
                               public juce::FileBrowserListener
{
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 500;

    KoFileChooserComponent(bool save, const juce::File& start);
    ~KoFileChooserComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Accepting ends the window's modal state with 1 (after asking, when it
    // would replace a file), Cancel with 0. A file refused is not accepted:
    // the user hears why and the chooser stays.
    void buttonClicked(juce::Button* b) override;
    void selectionChanged() override;
    void fileClicked(const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked(const juce::File& f) override;
    void browserRootChanged(const juce::File&) override {}

    // The file accepted; in save mode a replaced file was agreed to.
    void accept();

    // Why a file cannot be taken, in words the user can read; empty for one
    // that can. Asked before a file would be replaced.
    std::function<juce::String(const juce::File&)> refuse;

    const bool save;
    juce::WildcardFileFilter filter{"*", "*", "All files"};
    juce::FileBrowserComponent browser;
    juce::TextButton okButton, cancelButton;
};

// The window of a file chooser, at the interface scale like every other
// dialog. Return accepts; the close button and Escape cancel.
class KoFileChooserDialog : public juce::DialogWindow
{
public:
    KoFileChooserDialog(const juce::String& title, bool save, const juce::File& start = {});
    KoFileChooserComponent& getChooserComponent() { return *content; }
    bool keyPressed(const juce::KeyPress& key) override;
    void closeButtonPressed() override;

private:
    KoFileChooserComponent* content; // owned by the window
};

// Asks for one existing file to read (save false) or for the file to write,
// asking before one is replaced; runs its modal loop (KoRunDialogWindow). An
// empty File when cancelled. start: the folder to show first (the home
// folder when empty); refuse: see KoFileChooserComponent::refuse.
juce::File KoChooseFile(const juce::String& title, bool save, const juce::File& start = {},
                        std::function<juce::String(const juce::File&)> refuse = {});
