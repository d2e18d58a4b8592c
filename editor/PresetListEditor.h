#pragma once

#include "Preset.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class PresetListEditor;

// The rows of the Preset Manager's list: one per preset of the working copy.
class PresetListItemModel : public juce::ListBoxModel
{
public:
    explicit PresetListItemModel(PresetListEditor& owner) : owner(owner) {}

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height,
                          bool rowIsSelected) override;
    // A double click renames the selected row.
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override;
    // Delete or Backspace deletes the selected row at once.
    void deleteKeyPressed(int row) override;
    // Return on a selected row acts as the window's OK, as it does elsewhere.
    void returnKeyPressed(int row) override;
    void selectedRowsChanged(int) override {}

private:
    PresetListEditor& owner;
};

// The list of the Preset Manager and the working copy it edits: deep copies
// of the user presets, owned here until OK hands them over. Every operation
// acts on the selected row and does nothing without one.
class PresetListEditor : public juce::Component
{
public:
    PresetListEditor();
    ~PresetListEditor() override;

    // Takes the records of presets (leaving it empty) as the working copy;
    // no row selected.
    void setPresets(std::vector<p_tag*>* presets);
    // Hands the working copy over (leaving it empty).
    std::vector<p_tag*> takePresets();
    const std::vector<p_tag*>& getPresets() const { return presets; }
    // The first selected row, -1 without one.
    int getSelectedRow() const;
    void selectRow(int row);

    // Opens the "Rename" window for the selected row, then RenameRow.
    void RenameItem();
    // The name of row becomes typed (sanitised as it is entered); false when
    // row is not in the list, typed leaves no name, or memory ran out (the
    // old name stays).
    bool RenameRow(int row, const juce::String& typed);
    // Deletes the selected row without asking. The selection stays on the
    // same row number, or moves to the new last row when it was the last.
    void DeleteItem();
    // Move Up and Move Dn: the selected row changes places with its
    // neighbour and stays selected; nothing at the ends.
    void MoveUp() { Move(-1); }
    void MoveDown() { Move(1); }

    // Asked before Rename and Delete act: brings the working copy up to the
    // file as it is now (another program may have changed it while the
    // window runs), so that they act on the preset the user sees. The
    // selection follows its record; when that is gone, nothing is selected.
    std::function<void(std::vector<p_tag*>* presets)> beforeEdit;

    void resized() override;

    PresetListItemModel model;
    juce::ListBox listBox;

private:
    void Move(int step);
    // beforeEdit, then the selected row; -1 without one.
    int RefreshedSelection();
    void FreePresets();

    std::vector<p_tag*> presets; // owned
};
