#pragma once

#include "KoDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KoEditor;

// The settings the "Preferences" window edits, one choice row each: the
// interface scale, the knob drag mode, the meter update time and, on
// request, the log level. A stored value that is none of its row's choices
// stays the row's value (the row then shows no choice) until the user picks
// one. The panel and its rows outlive the window that shows them.
class KoPrefsSettings
{
public:
    static constexpr int kRowHeight = 25;

    // Reads the file again first: another instance may have written it since
    // this one last read it.
    KoPrefsSettings(juce::PropertiesFile& prefs, const juce::Array<int>& scalePcts,
                    bool showLogging);

    // OK: reads the file again, so that whatever else another instance wrote
    // there stays, sets the four keys (the log level also when its row was
    // not shown) and writes the file at once. False when it could not be
    // written: the settings then hold in memory only.
    bool write(juce::PropertiesFile& prefs) const;

    int getNumRows() const { return numRows; }
    // The height of the rows: 75 without the log level, 100 with it.
    int getPanelHeight() const { return numRows * kRowHeight; }

    juce::Value interfaceScale, knobDragMode, meterUpdateMsec, logLevel;
    juce::PropertyPanel panel;

private:
    int numRows = 0;
};

// The window's content: the panel (not owned) above Cancel and OK.
class KoPrefsComponent : public juce::Component, public juce::Button::Listener
{
public:
    KoPrefsComponent(juce::PropertyPanel& panel, int panelHeight);
    ~KoPrefsComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override {}
    // OK ends the window's modal state with 1, Cancel with 0.
    void buttonClicked(juce::Button* b) override;

    juce::TextButton okButton, cancelButton;
};

// The "Preferences" window: Return acts as OK, its close button and Escape
// cancel.
class KoPrefsDialog : public juce::DialogWindow
{
public:
    KoPrefsDialog(juce::PropertyPanel& panel, int panelHeight);
    bool keyPressed(const juce::KeyPress& key) override;
    void closeButtonPressed() override;
};

// The tools menu's "Preferences" command: runs the window (KoProcessor::
// runPreferencesDialog) and, after OK, lets the editor apply the settings
// (KoEditor::onPreferencesUpdated). accepted is true after OK; a settings
// file that could not be written comes back as a failure to show, the
// settings then applying until the plug-in closes. When the host deletes
// the editor while the window runs, the window ends as Cancel
// (KoDialogOwnerScope). Message thread.
KoDialogResult KoRunPreferencesCommand(KoEditor& editor, bool showLogging);
