#pragma once

#include "KoPresetBanks.h"

#include <juce_events/juce_events.h>

class KoEditor;
class KoProcessor;

// The preset state of one open editor: the A/B banks, undo and the user
// preset file of KoPresetBanks, connected to the editor (parameter writes,
// the preset-load hook), to the processor (edit tracking, control mapping)
// and to the process-wide preset-change broadcaster, so that a save in one
// editor makes every other open editor of the process reload the file. The
// product editor builds it in its constructor, after the main group, and
// destroys it in its destructor. Message thread only.
//
// The toolbar and the dialogs call KoPresetBanks' commands (SaveCurrentPreset,
// SaveAsNewPreset, CopyUserPresets and ReplaceUserPresets for the Preset
// Manager, Undo, CopyBank, SelectBank) and RunImport / RunExport here. A
// command that fails returns a KoPresetResult whose message can be shown to
// the user as it stands; the files on disk are then as they were.
class KoPluginPresetMgr : public juce::ChangeListener, public KoPresetBanks
{
public:
    // Registers with the processor's preset-change broadcaster and becomes its
    // edit listener. The editor then adds the main group and calls
    // LoadUserPresets.
    explicit KoPluginPresetMgr(KoEditor& editor);
    ~KoPluginPresetMgr() override;

    //==========================================================================
    // Another editor of the process wrote the user preset file: read it again,
    // unless this one's own save sent the message or the file is still what
    // was last read or written here.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    //==========================================================================
    using KoPresetBanks::LoadUserPresetsFromFile;
    KoPresetResult LoadUserPresetsFromFile(juce::File& file);
    // "Import...": a chooser at the interface scale (KoChooseFile) for one
    // existing file, whose presets are appended to the user lists and saved.
    // Cancelling changes nothing.
    KoPresetResult RunImport();
    // "Export...": a chooser at the interface scale for the file to write
    // (asking before it replaces one, and refusing the user preset file and
    // its kin before that); every user preset goes there, nothing is
    // broadcast.
    KoPresetResult RunExport();

    //==========================================================================
    void PutParam(int index, float value) override;
    float MapParamToCtl(int index, float value) const override;
    void OnPresetLoad(bool mainGroup) override;
    // Tells the other editors, and marks the echo of this message as ours.
    void OnUserPresetsSaved() override;

    //==========================================================================
    bool ignoreNextChange = false;
    KoEditor* editor;
    juce::File userPresetFile;

private:
    KoProcessor& processor;
};

// The user preset file of the product: "<name> Presets.txt" in the
// product's per-user folder, beside the preferences.
juce::File KoGetUserPresetFile();
