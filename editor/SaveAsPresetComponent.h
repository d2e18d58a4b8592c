#pragma once

#include "KoDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The content of the "Save As" and "Rename" windows: a preset name field with
// Cancel and OK. Return in the field acts as OK. The field starts with the
// initial name selected, so that typing replaces it; the opener reads the
// typed text before it deletes the window.
class SaveAsPresetComponent : public juce::Component,
                              public juce::TextEditor::Listener,
                              public juce::Button::Listener
{
public:
    explicit SaveAsPresetComponent(juce::String initialName);
    ~SaveAsPresetComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override {}
    // OK ends the window's modal state with 1, Cancel with 0.
    void buttonClicked(juce::Button* b) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed(juce::TextEditor&) override {}
    void textEditorFocusLost(juce::TextEditor&) override {}

    juce::Label label;
    juce::TextEditor presetName;
    juce::TextButton cancelButton, okButton;
};

// The window around a SaveAsPresetComponent; the close button and Escape
// (when the window, not the field, has the key) cancel.
class KoNameDialog : public juce::DialogWindow
{
public:
    KoNameDialog(const juce::String& title, const juce::String& initialName);

    SaveAsPresetComponent& getNameComponent() { return *content; }
    // Shows the window and runs its modal loop, the keyboard focus in the
    // name field; 1 for OK, 0 for Cancel or the close button, or when the
    // window the command serves goes (KoRunDialogWindow).
    int run();
    void closeButtonPressed() override;

private:
    SaveAsPresetComponent* content; // owned by the window
};
