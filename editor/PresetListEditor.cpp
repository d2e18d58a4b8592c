/*
 * Keeps the Preset Manager's working copy of preset records and shows it through a list box whose
 * row model reads the records straight from this editor, so each edit ends with updateContent or
 * repaint to keep the rows in step. The editor owns the records: setPresets frees the old ones
 * before adopting new ones, takePresets gives them up, and DeleteItem and the destructor release
 * them with PresetFree. Rename and Delete go through RefreshedSelection, which lets beforeEdit
 * change the vector and then finds the selected record again by its address; Move acts on the
 * selected row as it stands.
 */
#include "PresetListEditor.h"

#include "KoDialog.h"
#include "KoMessageDialog.h"
#include "KoPresetMgr.h"
#include "KoPresetName.h"
#include "RenameDialog.h"

#include <algorithm>

int PresetListItemModel::getNumRows()
{
    // The count is read from the working copy on every call, so after a change in size only
    // updateContent lets the list box see it.
    return (int)owner.getPresets().size();
}

void PresetListItemModel::paintListBoxItem(int row, juce::Graphics& g, int width, int height,
                                           bool rowIsSelected)
{
    auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
    if (rowIsSelected)
        g.fillAll(lf.findColour(juce::TextEditor::highlightColourId));
    g.setColour(lf.findColour(juce::TextEditor::textColourId));
    // The text is 0.7 of the row height: a 20 px row gives 14 px text.
    g.setFont((float)height * 0.7f);
    const auto& presets = owner.getPresets();
    // JUCE may ask for row numbers past getNumRows, and those rows are left blank.
    if (row >= 0 && row < (int)presets.size())
        g.drawText(KoPresetNameToString(presets[(size_t)row]->name),
                   juce::Rectangle<float>(5.0f, 0.0f, (float)width, (float)height),
                   juce::Justification::centredLeft, true);
}

void PresetListItemModel::listBoxItemDoubleClicked(int, const juce::MouseEvent&)
{
    // The row passed in is ignored; RenameItem acts on the selection.
    owner.RenameItem();
}

void PresetListItemModel::deleteKeyPressed(int)
{
    owner.DeleteItem();
}

void PresetListItemModel::returnKeyPressed(int)
{
    // Return on a row gives the same result 1 as OK.
    KoExitModalWindow(owner, 1);
}

//==============================================================================
PresetListEditor::PresetListEditor() : model(*this), listBox("presets", &model)
{
    setName("PresetListEditor");
    // Single selection, as every operation reads only the first selected row.
    listBox.setMultipleSelectionEnabled(false);
    addAndMakeVisible(listBox);
}

PresetListEditor::~PresetListEditor()
{
    // The model is detached first so that the list box stops asking it about records while they
    // are freed.
    listBox.setModel(nullptr);
    FreePresets();
}

void PresetListEditor::FreePresets()
{
    // The vector is cleared afterwards, so no freed pointer stays in it.
    for (p_tag* p : presets)
        PresetFree(p);
    presets.clear();
}

void PresetListEditor::setPresets(std::vector<p_tag*>* list)
{
    FreePresets();
    // Clearing after the move leaves the caller's vector empty, which a moved-from vector does not
    // promise by itself.
    presets = std::move(*list);
    list->clear();
    // Old row numbers do not refer to the new records.
    listBox.deselectAllRows();
    listBox.updateContent();
    listBox.repaint();
}

std::vector<p_tag*> PresetListEditor::takePresets()
{
    std::vector<p_tag*> out = std::move(presets);
    presets.clear();
    listBox.deselectAllRows();
    listBox.updateContent();
    return out;
}

int PresetListEditor::getSelectedRow() const
{
    return listBox.getNumSelectedRows() > 0 ? listBox.getSelectedRow(0) : -1;
}

void PresetListEditor::selectRow(int row)
{
    listBox.selectRow(row);
}

int PresetListEditor::RefreshedSelection()
{
    const int row = getSelectedRow();
    // Without beforeEdit or a valid selection, the row comes back unchanged, -1 included.
    if (!beforeEdit || row < 0 || row >= (int)presets.size())
        return row;
    // The record is found again by its address rather than by its row: if beforeEdit puts a new
    // preset above it, row 2 becomes row 3 and the selection moves to 3.
    const p_tag* selected = presets[(size_t)row];
    beforeEdit(&presets);
    // The list box must know the new row count before a row is selected in it.
    listBox.updateContent();
    const auto at = std::find(presets.begin(), presets.end(), selected);
    if (at == presets.end())
    {
        listBox.deselectAllRows();
        listBox.repaint();
        return -1;
    }
    const int now = (int)(at - presets.begin());
    if (now != row)
        listBox.selectRow(now);
    listBox.repaint();
    return now;
}

void PresetListEditor::RenameItem()
{
    const int row = RefreshedSelection();
    if (row < 0 || row >= (int)presets.size())
        return;
    juce::String typed;
    if (!KoRunRenameDialog(KoPresetNameToString(presets[(size_t)row]->name), &typed))
        return;
    // An empty name is turned away here with a message; RenameRow checks again for callers that
    // reach it directly.
    if (KoPresetNameFromString(typed).empty())
        KoShowMessageAsync("Rename failed",
                           "A preset needs a name: the name stays as it was. Type one in Rename.");
    else
        RenameRow(row, typed);
}

bool PresetListEditor::RenameRow(int row, const juce::String& typed)
{
    // The list may have changed while the Rename window was open.
    if (row < 0 || row >= (int)presets.size())
        return false;
    // A preset without a name could never be saved into again.
    const std::string name = KoPresetNameFromString(typed);
    if (name.empty())
        return false;
    // The list is repainted whether or not the name was set.
    const bool ok = PresetSetName(presets[(size_t)row], name.c_str());
    listBox.repaint();
    return ok;
}

void PresetListEditor::DeleteItem()
{
    const int row = RefreshedSelection();
    if (row < 0 || row >= (int)presets.size())
        return;
    // The record is freed before its pointer is erased, so the vector never holds a freed pointer.
    PresetFree(presets[(size_t)row]);
    presets.erase(presets.begin() + row);
    listBox.updateContent();
    const int count = (int)presets.size();
    // With 5 rows, deleting row 4 leaves 4 rows and selects row 3; deleting row 2 keeps row 2
    // selected, now showing what was row 3. Deleting the only row leaves nothing selected.
    if (row >= count)
    {
        listBox.deselectRow(row);
        if (count > 0)
            listBox.selectRow(count - 1);
    }
    else
        listBox.selectRow(row);
    listBox.repaint();
}

void PresetListEditor::Move(int step)
{
    const int row = getSelectedRow();
    const int to = row + step;
    // Row 0 with step -1 gives to = -1, and nothing moves.
    if (row < 0 || to < 0 || to >= (int)presets.size())
        return;
    // Only the pointers change places; the records are not touched.
    std::swap(presets[(size_t)row], presets[(size_t)to]);
    listBox.deselectRow(row);
    listBox.selectRow(to);
    listBox.repaint();
}

void PresetListEditor::resized()
{
    listBox.setBounds(getLocalBounds().reduced(4));
}
