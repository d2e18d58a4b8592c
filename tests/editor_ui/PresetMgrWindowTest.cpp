// The Preset Manager's list and OK without its window's modal loop: the
// selection rules, renames, what OK saves and what it keeps.
#include "PresetMgrWindow.h"
#include "DialogFixture.h"
#include "PresetFile.h"

#include <gtest/gtest.h>

using namespace ui;

namespace
{
struct PresetMgr : testing::Test
{
    PresetMgr() { KoGetUserPresetFile().deleteFile(); }
    ~PresetMgr() override { KoGetUserPresetFile().deleteFile(); }

    // The manager's content filled as its command fills it.
    void Open(Instance& i)
    {
        ASSERT_TRUE(KoFillPresetManager(*i.editor.presets, content.listEditor, &base));
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const p_tag* p : content.listEditor.getPresets())
            names.push_back(p->name);
        return names;
    }
    int Selected() const { return content.listEditor.getSelectedRow(); }
    void Click(juce::Button& b) { content.buttonClicked(&b); }

    std::vector<std::string> base;
    PresetMgrComponent content;
};
} // namespace

TEST_F(PresetMgr, ContentLayout)
{
    EXPECT_EQ(content.getWidth(), 352);
    EXPECT_EQ(content.getHeight(), 408);
    EXPECT_EQ(content.listEditor.getBounds(), juce::Rectangle<int>(16, 16, 320, 288));
    EXPECT_EQ(content.listEditor.listBox.getBounds(), juce::Rectangle<int>(4, 4, 312, 280));
    EXPECT_EQ(content.okButton.getBounds(), juce::Rectangle<int>(256, 368, 72, 24));
    EXPECT_EQ(content.downButton.getButtonText(), "Move Dn");
}

TEST_F(PresetMgr, SelectionRulesOfDeleteAndMoves)
{
    WriteUserPresets({"A", "B", "C", "D"});
    Instance a;
    Open(a);
    EXPECT_EQ(Selected(), -1);
    EXPECT_EQ(content.listEditor.model.getNumRows(), 4);

    // Nothing selected: nothing happens.
    for (auto* b :
         {&content.deleteButton, &content.upButton, &content.downButton, &content.renameButton})
        Click(*b);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D"}));

    const struct
    {
        int select;
        juce::Button* button;
        std::vector<std::string> names;
        int selected;
    } steps[] = {
        {0, &content.upButton, {"A", "B", "C", "D"}, 0},   // the first cannot go up
        {3, &content.downButton, {"A", "B", "C", "D"}, 3}, // the last cannot go down
        {0, &content.downButton, {"B", "A", "C", "D"}, 1}, // and stays selected
        {3, &content.upButton, {"B", "A", "D", "C"}, 2},
        {1, &content.deleteButton, {"B", "D", "C"}, 1}, // the next one moves up
        {2, &content.deleteButton, {"B", "D"}, 1},      // the last: the new last
        {0, &content.deleteButton, {"D"}, 0},
        {0, &content.deleteButton, {}, -1}, // the only one: none
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(testing::Message() << s.select << " " << s.button->getName());
        content.listEditor.selectRow(s.select);
        Click(*s.button);
        EXPECT_EQ(Names(), s.names);
        EXPECT_EQ(Selected(), s.selected);
    }
    // Empty: everything does nothing, and OK writes a whole file without
    // presets.
    for (auto* b : {&content.deleteButton, &content.upButton, &content.downButton})
        Click(*b);
    ASSERT_TRUE(KoApplyPresetManager(*a.editor.presets, content.listEditor, base).ok);
    EXPECT_TRUE(a.editor.main.GetUserList().empty());
    EXPECT_EQ(KoGetUserPresetFile().loadFileAsString().toStdString(), PresetFileJoin({}));
}

// Deletes, moves and renames stay in the working copy: Cancel (the window
// going with its copy) leaves the group and the file as they were; OK saves
// them, keeps the current index (clamped) and matches the name again.
TEST_F(PresetMgr, CancelChangesNothingOkSaves)
{
    WriteUserPresets({"A", "B", "C"});
    Instance a;
    KoPresetMgr& main = a.editor.main;
    main.SelectPreset(main.GetNumFactory() + 2); // C
    const juce::MemoryBlock before = FileBytes(KoGetUserPresetFile());
    {
        PresetMgrComponent window;
        std::vector<p_tag*> copy;
        ASSERT_TRUE(a.editor.presets->CopyUserPresets(&copy, &base));
        window.listEditor.setPresets(&copy);
        window.listEditor.selectRow(0);
        window.buttonClicked(&window.deleteButton);
        window.listEditor.RenameRow(0, "Renamed");
    }
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(main.curPreset, main.GetNumFactory() + 2);
    EXPECT_EQ(FileBytes(KoGetUserPresetFile()), before);

    Open(a);
    content.listEditor.selectRow(0);
    Click(content.deleteButton);
    EXPECT_TRUE(content.listEditor.RenameRow(1, "C \"loud\""));
    EXPECT_FALSE(content.listEditor.RenameRow(2, "gone"));
    EXPECT_FALSE(content.listEditor.RenameRow(0, ""));
    ASSERT_TRUE(KoApplyPresetManager(*a.editor.presets, content.listEditor, base).ok);
    EXPECT_TRUE(content.listEditor.getPresets().empty());
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"B", "C 'loud'"}));
    // Index F + 2 is past the end now: clamped to F + 1, where the renamed C
    // still matches the bank.
    EXPECT_EQ(main.curPreset, main.GetNumFactory() + 1);
    EXPECT_STREQ(main.name, "C 'loud'");
    Instance b;
    EXPECT_EQ(UserNames(b.editor.main), UserNames(main));
}

// Another editor of the process saved while this manager was open: its
// preset survives OK, after the working copy's.
TEST_F(PresetMgr, ConcurrentSaveSurvivesOk)
{
    WriteUserPresets({"A", "B"});
    Instance a, b;
    Open(a);
    ASSERT_TRUE(b.editor.presets->SaveAsNewPreset("Theirs").ok);
    Deliver(); // a reads the file again; its working copy stays as it was
    EXPECT_EQ(UserNames(a.editor.main), (std::vector<std::string>{"A", "B", "Theirs"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));

    content.listEditor.selectRow(1);
    Click(content.upButton);
    ASSERT_TRUE(KoApplyPresetManager(*a.editor.presets, content.listEditor, base).ok);
    const std::vector<std::string> want = {"B", "A", "Theirs"};
    EXPECT_EQ(UserNames(a.editor.main), want);
    Deliver();
    EXPECT_EQ(UserNames(b.editor.main), want);
}

// Another program (one that tells this process nothing) changed the file
// while the manager was open: Delete acts on the preset the user selected,
// wherever it now stands, and on none when that preset is gone.
TEST_F(PresetMgr, DeleteActsOnTheSelectedPresetAfterAnotherProgramsSave)
{
    WriteUserPresets({"A", "B", "C"});
    Instance a;
    Open(a);
    content.listEditor.selectRow(2); // C
    WriteUserPresets({"A", "C"});
    Click(content.deleteButton);
    EXPECT_EQ(Names(), std::vector<std::string>{"A"});

    content.listEditor.selectRow(0); // A
    WriteUserPresets({"C", "D"});
    Click(content.deleteButton);
    EXPECT_EQ(Names(), std::vector<std::string>{"D"}) << "A went with the other program";
    EXPECT_EQ(Selected(), -1);
    ASSERT_TRUE(KoApplyPresetManager(*a.editor.presets, content.listEditor, base).ok);
    EXPECT_EQ(UserNames(a.editor.main), std::vector<std::string>{"D"});
}
