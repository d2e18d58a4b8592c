/*
 * Builds and runs the modal Preferences window for the plug-in's settings file. KoPrefsSettings
 * reads the file into four juce::Values, each bound to a choice row of a PropertyPanel.
 * KoPrefsDialog shows that panel inside a KoPrefsComponent with Cancel and OK; the modal result (1
 * for OK, 0 for Cancel) decides whether write stores the values back.
 * KoProcessor::runPreferencesDialog keeps the settings alive around the dialog's inner scope, so
 * the panel outlives the window. KoRunPreferencesCommand then lets the editor apply the settings
 * and reports a file that is still unsaved as a failure.
 */
#include "KoPrefsDialog.h"

#include "KoDialogOwner.h"
#include "KoEditor.h"
#include "KoProcessor.h"
#include "log/KoLog.h"

#include <algorithm>

namespace
{
const char kTag[] = "KoEditor";

// Row entry texts[i] shows and stores values[i]; both arrays are indexed together, so they need
// the same length.
juce::PropertyComponent* ChoiceRow(const juce::Value& value, const char* label,
                                   const juce::StringArray& texts, const juce::Array<int>& values)
{
    juce::Array<juce::var> vars;
    for (int v : values)
        vars.add(juce::var(v));
    return new juce::ChoicePropertyComponent(value, label, texts, vars);
}

// Another instance may have written the file since this one read it.
void Reload(juce::PropertiesFile& prefs)
{
    // A default File means there is no file on disk to reload; a failed reload is only logged, at
    // level 2 or above.
    if (prefs.getFile() != juce::File() && !prefs.reload() && gKoLogLevel >= 2)
        KoLog2(kTag, "cannot read the preferences %s again; showing what this instance holds",
               prefs.getFile().getFullPathName().toRawUTF8());
}
} // namespace

KoPrefsSettings::KoPrefsSettings(juce::PropertiesFile& prefs, const juce::Array<int>& scalePcts,
                                 bool showLogging)
{
    Reload(prefs);
    // A missing key reads as 0, and 0 or any negative value becomes 100.
    const int scale = prefs.getIntValue("InterfaceScale", 0);
    interfaceScale = scale <= 0 ? 100 : scale;
    // Out-of-range stored values are pulled to the nearest end. For example, a stored 7 becomes 3,
    // and a meter time of 10 becomes 20, which no row offers, so that row shows no choice.
    knobDragMode = std::clamp(prefs.getIntValue("KnobDragMode", 2), 0, 3);
    meterUpdateMsec = std::clamp(prefs.getIntValue("MeterUpdateMsec", 50), 20, 500);
    logLevel = std::clamp(prefs.getIntValue("LogLevel", 0), 0, 5);

    juce::StringArray scaleTexts;
    for (int pct : scalePcts)
        scaleTexts.add(juce::String(pct) + "%");

    // The panel takes these rows over at addProperties below.
    juce::Array<juce::PropertyComponent*> rows;
    rows.add(ChoiceRow(interfaceScale, "Interface scale:", scaleTexts, scalePcts));
    rows.add(ChoiceRow(knobDragMode, "Knob drag mode:",
                       {"Circular", "Horizontal", "Vertical", "Horizontal & Vertical"},
                       {0, 1, 2, 3}));
    rows.add(ChoiceRow(meterUpdateMsec, "Meter update time:",
                       {"25 msec", "50 msec", "100 msec", "250 msec", "500 msec"},
                       {25, 50, 100, 250, 500}));
    if (showLogging)
        rows.add(ChoiceRow(logLevel,
                           "Logging:", {"None", "Critical", "Error", "Info", "Debug", "Detailed"},
                           {0, 1, 2, 3, 4, 5}));
    // Three or four rows, depending on showLogging; getPanelHeight is derived from this count.
    numRows = rows.size();
    panel.addProperties(rows, 0);
}

bool KoPrefsSettings::write(juce::PropertiesFile& prefs) const
{
    Reload(prefs);
    prefs.setValue("InterfaceScale", juce::var((int)interfaceScale.getValue()));
    prefs.setValue("KnobDragMode", juce::var((int)knobDragMode.getValue()));
    prefs.setValue("MeterUpdateMsec", juce::var((int)meterUpdateMsec.getValue()));
    prefs.setValue("LogLevel", juce::var((int)logLevel.getValue()));
    // Now rather than after the file's own delay: another instance opening
    // its dialog meanwhile must see these values.
    if (prefs.save())
        return true;
    if (gKoLogLevel >= 2)
        KoLog2(kTag, "cannot write the preferences %s",
               prefs.getFile().getFullPathName().toRawUTF8());
    return false;
}

//==============================================================================
KoPrefsComponent::KoPrefsComponent(juce::PropertyPanel& panel, int h)
{
    addAndMakeVisible(panel);
    // The panel is fixed at 400 wide; the buttons sit 12 below it and the component is h + 48
    // tall. For example, with h = 75 the buttons span y 87 to 111 and the component is 123 tall.
    panel.setBounds(0, 1, 400, h);

    okButton.setName("okButton");
    okButton.setButtonText(juce::translate("OK"));
    okButton.addListener(this);
    addAndMakeVisible(okButton);
    okButton.setBounds(296, h + 12, 80, 24);

    cancelButton.setName("cancelButton");
    cancelButton.setButtonText(juce::translate("Cancel"));
    cancelButton.addListener(this);
    addAndMakeVisible(cancelButton);
    cancelButton.setBounds(24, h + 12, 80, 24);

    setSize(400, h + 48);
}

KoPrefsComponent::~KoPrefsComponent()
{
    // The panel belongs to the caller and outlives this component.
    removeAllChildren();
}

void KoPrefsComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kKoDialogBackground));
}

void KoPrefsComponent::buttonClicked(juce::Button* b)
{
    // The exit value is what runPreferencesDialog tests: 1 leads to write, 0 leaves the file
    // alone.
    if (b == &okButton)
        KoExitModalWindow(*this, 1);
    else if (b == &cancelButton)
        KoExitModalWindow(*this, 0);
}

//==============================================================================
KoPrefsDialog::KoPrefsDialog(juce::PropertyPanel& panel, int panelHeight)
    : juce::DialogWindow("Preferences", juce::Colours::azure, true, true,
                         KoEditor::getInterfaceScale())
{
    // The window owns and deletes this component; the panel inside it stays the caller's.
    setContentOwned(new KoPrefsComponent(panel, panelHeight), true);
}

bool KoPrefsDialog::keyPressed(const juce::KeyPress& key)
{
    // Return reaches the window when no row or button has taken it.
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return juce::DialogWindow::keyPressed(key);
    // Return ends the window with 1, the same value as OK.
    exitModalState(1);
    return true;
}

void KoPrefsDialog::closeButtonPressed()
{
    // The close button ends the window with 0, the same value as Cancel.
    exitModalState(0);
}

//==============================================================================
bool KoProcessor::runPreferencesDialog(bool showLogging)
{
    // Without a settings file no window opens, and the result is the same as Cancel.
    if (prefs == nullptr)
        return false;
    // The panel outlives the window, which only shows it.
    KoPrefsSettings settings(*prefs, getInterfaceScalePctArray(), showLogging);
    int result = 0;
    {
        // The inner scope destroys the window, and with it the component that holds the panel,
        // before settings is written or destroyed.
        KoPrefsDialog dialog(settings.panel, settings.getPanelHeight());
        result = KoRunDialogWindow(dialog);
    }
    // 0 comes from Cancel or from the close button.
    if (result == 0)
        return false;
    // The result of write is not checked here; KoRunPreferencesCommand detects a failed save
    // through needsToBeSaved.
    settings.write(*prefs);
    return true;
}

KoDialogResult KoRunPreferencesCommand(KoEditor& editor, bool showLogging)
{
    // The window ends as Cancel when the host closes the editor meanwhile:
    // nothing is written then, and nothing of the editor touched.
    const KoDialogOwnerScope scope(&editor);
    KoDialogResult r;
    r.accepted = editor.processor.runPreferencesDialog(showLogging);
    if (!r.accepted)
        return r;
    // This runs only after OK, once the file has been written or attempted.
    editor.onPreferencesUpdated();
    juce::PropertiesFile* prefs = editor.processor.prefs.get();
    // A file that still needs saving after write means the save failed; the settings stay in
    // memory, and the message reports this.
    if (prefs != nullptr && prefs->needsToBeSaved())
        r.result = {false,
                    ("The preferences could not be saved to " + prefs->getFile().getFullPathName() +
                     ". They apply until the plug-in is closed.")
                        .toStdString()};
    return r;
}
