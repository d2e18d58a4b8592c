// Save As without its window: the record it makes, the names it stores and
// the content of the Save As and Rename windows.
#include "SaveAsDialog.h"
#include "DialogFixture.h"
#include "KoPresetName.h"

#include <gtest/gtest.h>

using namespace ui;

namespace
{
struct SaveAs : testing::Test
{
    SaveAs() { KoGetUserPresetFile().deleteFile(); }
    ~SaveAs() override { KoGetUserPresetFile().deleteFile(); }
};
} // namespace

TEST_F(SaveAs, ContentStartsWithTheWholeNameSelected)
{
    SaveAsPresetComponent c("Loud Master");
    EXPECT_EQ(c.getWidth(), 408);
    EXPECT_EQ(c.getHeight(), 104);
    EXPECT_EQ(c.presetName.getText(), "Loud Master");
    EXPECT_EQ(c.presetName.getHighlightedRegion(), juce::Range<int>(0, 11));
    EXPECT_FALSE(c.presetName.isMultiLine());
    EXPECT_FALSE(c.presetName.getReturnKeyStartsNewLine());
    EXPECT_EQ(c.okButton.getName(), "OK");
    EXPECT_EQ(c.okButton.getBounds(), juce::Rectangle<int>(288, 64, 104, 24));
    EXPECT_EQ(c.cancelButton.getBounds(), juce::Rectangle<int>(24, 64, 104, 24));
}

TEST_F(SaveAs, NewRecordHoldsTheBankAndBecomesCurrent)
{
    WriteUserPresets({"Mine"});
    Instance a;
    KoPresetMgr& main = a.editor.main;
    a.editor.presets->SetEditParam(2, -12.5f, true); // the bank follows the processor
    ASSERT_TRUE(KoSaveAsPreset(*a.editor.presets, "Night").ok);

    ASSERT_EQ(UserNames(main), (std::vector<std::string>{"Mine", "Night"}));
    const p_tag* p = main.GetUserList()[1];
    EXPECT_STREQ(p->plug, "Brimline 6");
    EXPECT_EQ(p->version, 617);
    ASSERT_EQ(p->numParam, gKoRi6Def.numParams);
    const p_tag* bank = a.editor.presets->GetCurBank();
    for (int i = 0; i < p->numParam; ++i)
        EXPECT_EQ(p->values[i], bank->values[i]) << i;
    EXPECT_EQ(p->values[2], -12.5f);
    EXPECT_EQ(main.curPreset, main.GetNumFactory() + 1);
    EXPECT_STREQ(main.name, "Night");
    EXPECT_STREQ(bank->name, "Night");
    EXPECT_FALSE(main.nameModified);

    // Saved: another instance reads it back.
    Instance b;
    EXPECT_EQ(UserNames(b.editor.main), UserNames(main));
    EXPECT_EQ(b.editor.main.GetUserList()[1]->values[2], -12.5f);

    // A name already there is a preset of its own; an empty name, which no
    // Save could ever write into, is refused with words.
    ASSERT_TRUE(KoSaveAsPreset(*a.editor.presets, "Mine").ok);
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"Mine", "Night", "Mine"}));
    EXPECT_EQ(main.curPreset, main.GetTotal() - 1);
    const KoPresetResult empty = KoSaveAsPreset(*a.editor.presets, "");
    EXPECT_FALSE(empty.ok);
    EXPECT_NE(empty.message.find("a preset needs a name"), std::string::npos) << empty.message;
    EXPECT_EQ(UserNames(main).size(), 3u);
}

// A quote or a control character in a typed name would break the file for
// every preset after it: they are replaced as the name is entered, and every
// preset reads back.
TEST_F(SaveAs, TypedNamesAreSanitisedAndTheFileStaysWhole)
{
    Instance a;
    for (const char* t : {"Say \"when\"", "Two\nlines", "Caf\xC3\xA9", "Last"})
        ASSERT_TRUE(KoSaveAsPreset(*a.editor.presets, juce::String::fromUTF8(t)).ok);
    const std::vector<std::string> want = {"Say 'when'", "Two lines", "Caf\xC3\xA9", "Last"};
    EXPECT_EQ(UserNames(a.editor.main), want);
    Instance b;
    EXPECT_EQ(UserNames(b.editor.main), want);
    EXPECT_EQ(KoPresetNameToString(b.editor.main.GetUserList()[2]->name),
              juce::String::fromUTF8("Caf\xC3\xA9"));
}
