/*
 * Builds the name form shared by the Save As and Rename windows, and the dialog window around it.
 * The form ends the window's modal state with 1 for OK or Return and 0 for Cancel. KoNameDialog
 * owns the form, and its run shows the window modally, so the caller reads the field's text
 * afterwards.
 */
#include "SaveAsPresetComponent.h"

#include "KoEditor.h"

SaveAsPresetComponent::SaveAsPresetComponent(juce::String initialName)
{
    label.setName("new label");
    label.setText(juce::translate("Preset Name:"), juce::dontSendNotification);
    label.setFont(juce::Font(15.0f, juce::Font::plain).withTypefaceStyle("Regular"));
    label.setJustificationType(juce::Justification::centredLeft);
    label.setEditable(false, false, false);
    label.setColour(juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    addAndMakeVisible(label);
    label.setBounds(16, 16, 96, 24);

    presetName.setName("presetName");
    presetName.setMultiLine(false, true);
    // Return then reaches textEditorReturnKeyPressed as OK instead of adding a line.
    presetName.setReturnKeyStartsNewLine(false);
    presetName.setReadOnly(false);
    presetName.setScrollbarsShown(true);
    presetName.setCaretVisible(true);
    presetName.setPopupMenuEnabled(true);
    presetName.addListener(this);
    addAndMakeVisible(presetName);
    presetName.setBounds(120, 16, 272, 24);

    cancelButton.setName("cancelButton");
    cancelButton.setButtonText(juce::translate("Cancel"));
    cancelButton.addListener(this);
    addAndMakeVisible(cancelButton);
    cancelButton.setBounds(24, 64, 104, 24);

    okButton.setName("OK");
    okButton.setButtonText("OK");
    okButton.addListener(this);
    addAndMakeVisible(okButton);
    okButton.setBounds(288, 64, 104, 24);

    setSize(408, 104);

    // The text is set after the layout and selected, so typing replaces it; the change
    // notification it sends is ignored by textEditorTextChanged.
    presetName.setText(initialName, true);
    presetName.selectAll();
}

SaveAsPresetComponent::~SaveAsPresetComponent()
{
    // Unregisters this component so the field no longer calls back into it while it is torn down.
    presetName.removeListener(this);
}

void SaveAsPresetComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kKoDialogBackground));
}

void SaveAsPresetComponent::buttonClicked(juce::Button* b)
{
    if (b == &cancelButton)
        KoExitModalWindow(*this, 0);
    else if (b == &okButton)
        KoExitModalWindow(*this, 1);
}

void SaveAsPresetComponent::textEditorReturnKeyPressed(juce::TextEditor&)
{
    // Return takes the same path as OK, with result 1.
    buttonClicked(&okButton);
}

//==============================================================================
KoNameDialog::KoNameDialog(const juce::String& title, const juce::String& initialName)
    : juce::DialogWindow(title, juce::Colours::azure, true, true, KoEditor::getInterfaceScale()),
      content(new SaveAsPresetComponent(initialName))
{
    // The window takes ownership of the form and sizes itself to fit it, 408 by 104.
    setContentOwned(content, true);
}

int KoNameDialog::run()
{
    // Not the window: the modal state then hands the focus to the field.
    setWantsKeyboardFocus(false);
    return KoRunDialogWindow(*this);
}

void KoNameDialog::closeButtonPressed()
{
    // The close button gives 0, the same as Cancel.
    exitModalState(0);
}
