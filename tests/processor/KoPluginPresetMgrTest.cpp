#include "KoPluginPresetMgr.h"

#include "KoEditor.h"
#include "KoPresetMgr.h"
#include "Ri6Def.h"
#include "Ri6Processor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// An editor with the preset state the product editor will have: the main
// group, then the preset manager that reads the user preset file.
class PresetEditor : public KoEditor
{
public:
    explicit PresetEditor(KoProcessor& p) : KoEditor(p)
    {
        presets = std::make_unique<KoPluginPresetMgr>(*this);
        presets->AddGroup(&main);
        presets->LoadUserPresets();
    }
    ~PresetEditor() override { presets.reset(); }
    void onPresetLoad(bool mainGroup) override { ++presetLoads; }

    KoPresetMgr main{gKoRi6Def};
    std::unique_ptr<KoPluginPresetMgr> presets;
    int presetLoads = 0;
};

struct Instance
{
    Ri6Processor processor;
    PresetEditor editor{processor};
};

std::vector<std::string> UserNames(KoPresetMgr& g)
{
    std::vector<std::string> names;
    for (const p_tag* p : g.GetUserList())
        names.push_back(p->name);
    return names;
}

void Deliver()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}

struct PluginPresetMgr : testing::Test
{
    PluginPresetMgr() { KoGetUserPresetFile().deleteFile(); }
    ~PluginPresetMgr() override { KoGetUserPresetFile().deleteFile(); }
};
} // namespace

TEST_F(PluginPresetMgr, FileLivesBesideThePreferences)
{
    const juce::File file = KoGetUserPresetFile();
    EXPECT_EQ(file.getFileName(), "Brimline 6 Presets.txt");
    EXPECT_EQ(file.getParentDirectory().getFileName(), "Brimline 6");
    EXPECT_EQ(file.getParentDirectory().getParentDirectory().getFileName(), "Kovaro");
    EXPECT_TRUE(file.getFullPathName().startsWith(juce::String(getenv("HOME"))));
}

TEST_F(PluginPresetMgr, FollowsTheProcessorsEditsAndUndoesThroughTheEditor)
{
    Instance a;
    KoPluginPresetMgr& mgr = *a.editor.presets;
    EXPECT_EQ(a.processor.editListener, &mgr);

    // A drag through the processor: one undo step.
    a.processor.gestureList.add(2);
    a.processor.beginChangeGesture();
    a.processor.setParamValueNotifyingHost(2, -10.0f);
    a.processor.setParamValueNotifyingHost(2, -18.0f);
    a.processor.endChangeGesture();
    EXPECT_FALSE(mgr.IsEditing());
    EXPECT_EQ(mgr.GetCurBank()->values[2], -18.0f);

    mgr.Undo();
    EXPECT_FLOAT_EQ(a.processor.getParamValue(2), -6.0f);
    EXPECT_EQ(a.editor.presetLoads, 1);
    mgr.Undo();
    EXPECT_FLOAT_EQ(a.processor.getParamValue(2), -18.0f);

    // A preset load reaches the processor and matches through its own
    // control mapping.
    a.editor.main.SelectPreset(2); // "DVD Mastering"
    EXPECT_FLOAT_EQ(a.processor.getParamValue(6), 24.0f);
    EXPECT_FLOAT_EQ(a.processor.getParamValue(7), 10.0f);
    a.editor.main.needsNameUpdate = true;
    a.editor.main.UpdatePresetName();
    EXPECT_STREQ(mgr.GetCurBank()->name, "DVD Mastering");
    a.processor.setParamValueNotifyingHost(3, 101.0f);
    a.editor.main.UpdatePresetName();
    EXPECT_STREQ(mgr.GetCurBank()->name, "DVD Mastering*");

    // Bank B holds the values it started with until it is loaded.
    mgr.SelectBank(1);
    EXPECT_FLOAT_EQ(a.processor.getParamValue(6), 16.0f);
    mgr.SelectBank(0);
    EXPECT_FLOAT_EQ(a.processor.getParamValue(3), 101.0f);
}

// Two editors in one process: a save in one makes the other read the file
// again; the saver does not read its own echo (which would drop what it has
// not saved), but does read a save of the other that came with it.
TEST_F(PluginPresetMgr, OtherEditorsReloadAndTheSaverIgnoresItsEcho)
{
    Instance a;
    Instance b;
    ASSERT_EQ(a.processor.presetChangeMgr, b.processor.presetChangeMgr);

    ASSERT_TRUE(a.editor.presets->SaveAsNewPreset("From A").ok);
    PresetSetName(a.editor.main.GetUserList()[0], "From A, unsaved rename");
    Deliver();
    EXPECT_EQ(UserNames(b.editor.main), std::vector<std::string>{"From A"});
    EXPECT_EQ(UserNames(a.editor.main), std::vector<std::string>{"From A, unsaved rename"});
    PresetSetName(a.editor.main.GetUserList()[0], "From A");

    // Both save before either message arrives: b's save merges a's preset,
    // and a reads b's despite its own echo.
    ASSERT_TRUE(a.editor.presets->SaveAsNewPreset("A2").ok);
    ASSERT_TRUE(b.editor.presets->SaveAsNewPreset("B2").ok);
    Deliver();
    const std::vector<std::string> all = {"From A", "B2", "A2"};
    EXPECT_EQ(UserNames(b.editor.main), all);
    EXPECT_EQ(UserNames(a.editor.main), all);
    EXPECT_TRUE(a.editor.presets->IsUserPresetFileUnchanged());
}

TEST_F(PluginPresetMgr, ClosingTheEditorLetsGoOfTheProcessor)
{
    Ri6Processor processor;
    auto editor = std::make_unique<PresetEditor>(processor);
    editor.reset();
    EXPECT_EQ(processor.editListener, nullptr);
    // A change after the editor closed reaches no one.
    processor.setParamValueNotifyingHost(2, -3.0f);
    processor.presetChangeMgr->sendChangeMessage();
    Deliver();
}
