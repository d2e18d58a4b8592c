// The toolbar on the product's processor: its buttons through JUCE's own
// press handling, its menus built and their commands run by id, and the
// windows those commands open replaced by recorders, so nothing here needs a
// modal loop or a display.
#include "KoPluginMenuBar.h"
#include "KoFolders.h"
#include "KoPluginPresetMgr.h"
#include "KoPresetMgr.h"
#include "KoPresetName.h"
#include "LogCapture.h"
#include "MenuBarEditor.h"
#include "MessagePump.h"
#include "Ri6Def.h"
#include "util/LibAlloc.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace ui;

namespace
{
// Parameter index of "Enable", which the bypass test checks against the host's bypass parameter.
const int kEnable = 0;

// A copy of one menu item's fields, so menus can be compared after their PopupMenu is gone.
struct Item
{
    int id;
    std::string text;
    bool enabled;
    bool ticked;
    bool submenu;
};

std::vector<Item> Items(const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    // Walks the top level only; a submenu shows up as one item with submenu set.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& i = it.getItem();
        items.push_back(
            {i.itemID, i.text.toStdString(), i.isEnabled, i.isTicked, i.subMenu != nullptr});
    }
    return items;
}

std::vector<Item> SubItems(const juce::PopupMenu& menu, const std::string& title)
{
    // Takes the first submenu with exactly that title; a missing one fails the test and yields an
    // empty list.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text.toStdString() == title)
            return Items(*it.getItem().subMenu);
    ADD_FAILURE() << "no submenu " << title;
    return {};
}

const Item* Find(const std::vector<Item>& items, int id)
{
    // Null when no item has the id.
    for (const auto& i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

// The ticked preset's id, 0 when none is.
int TickedPreset(const juce::PopupMenu& menu)
{
    int ticked = 0;
    // Both preset submenus are searched, and a second tick fails the test, since only the current
    // preset may be ticked.
    for (const char* sub : {"Factory", "User"})
        for (const auto& i : SubItems(menu, sub))
            if (i.ticked)
            {
                EXPECT_EQ(ticked, 0) << "two ticks";
                ticked = i.id;
            }
    return ticked;
}

void Click(juce::Button& b)
{
    // Presses and releases at the button's centre, which JUCE counts as a click.
    const auto at = b.getLocalBounds().getCentre().toFloat();
    juce::Component& c = b; // the press as the peer delivers it
    c.mouseDown(Mouse(b, at, at));
    c.mouseUp(Mouse(b, at, at));
}

class MenuBarTest : public testing::Test
{
public:
    MenuBarTest()
    {
        // Messages are recorded as "title: message" instead of opening a dialog.
        bar.showMessage = [this](const juce::String& title, const juce::String& message)
        { messages.push_back((title + ": " + message).toStdString()); };
        // The menu is recorded with the button it opened from, and menuChoice stands for the item
        // the user picks; 0 is what JUCE returns for a dismissed menu.
        bar.showMenu = [this](const juce::PopupMenu& menu, juce::Button& from)
        {
            shownMenus.push_back(Items(menu));
            shownFrom.push_back(&from);
            return menuChoice;
        };
    }
    ~MenuBarTest() override
    {
        // Tests that fake the alt key set this global, so it goes back to no modifiers; the user
        // preset file is removed so the next test starts without it.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        KoGetUserPresetFile().deleteFile();
    }

    // A user preset holding the first factory preset's values.
    void AddUser(const char* name)
    {
        p_tag* p = nullptr;
        // A failed step ends this helper and marks the test failed.
        ASSERT_TRUE(PresetCopy(ed.main.factoryList[0], &p));
        ASSERT_TRUE(PresetSetName(p, name));
        ASSERT_TRUE(ed.main.AddUserPreset(p));
    }

    // A host edit the current preset does not hold; the next tick stars it.
    void Modify()
    {
        // Adding 37 to Release gives a value the preset does not hold, so the current preset
        // counts as changed.
        proc.setParamValueNotifyingHost(kRelease, proc.getParamValue(kRelease) + 37.0f);
        bar.timerCallback();
    }

    // Declared first so it runs before the processor and editor are built, and they find no user
    // preset file left from an earlier test.
    bool ClearedFile = KoGetUserPresetFile().deleteFile();
    Ri6Processor proc;
    MenuBarEditor ed{proc};
    // References into the editor, good for as long as ed lives.
    KoPluginMenuBar& bar = *ed.bar;
    KoPresetMgr& main = ed.main;
    std::vector<std::string> messages;
    std::vector<std::vector<Item>> shownMenus;
    std::vector<juce::Button*> shownFrom;
    // What showMenu returns; 0 picks nothing.
    int menuChoice = 0;
};
} // namespace

TEST_F(MenuBarTest, PresetMenuHoldsThePresetsThenTheCommands)
{
    AddUser("Mine");
    const juce::PopupMenu menu = bar.buildPresetMenu();
    const std::vector<Item> top = Items(menu);
    const std::vector<std::string> texts = {"Factory",   "User",      "Save As...",         "Save",
                                            "Import...", "Export...", "User Preset Manager"};
    ASSERT_EQ(top.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(top[i].text, texts[i]);
    // Factory and User are submenus; the five commands follow them at the top level, seven items
    // in all.
    EXPECT_TRUE(top[0].submenu && top[0].enabled && top[1].submenu && top[1].enabled);
    EXPECT_EQ(top[2].id, KoPluginMenuBar::kSaveAsId);
    EXPECT_EQ(top[6].id, KoPluginMenuBar::kManagerId);

    const auto factory = SubItems(menu, "Factory");
    ASSERT_EQ(factory.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        // Factory presets take ids 1 to 6 in table order and user presets continue from 7, so an
        // id is the preset's index plus one.
        EXPECT_EQ(factory[(size_t)i].id, i + 1);
        EXPECT_EQ(factory[(size_t)i].text, gKoRi6Def.factoryPresets[i].name);
    }
    const auto user = SubItems(menu, "User");
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].id, 7);
    EXPECT_EQ(user[0].text, "Mine");

    // Both submenus are always there; JUCE greys out one with nothing in it.
    main.ClearUserList();
    const auto empty = Items(bar.buildPresetMenu());
    EXPECT_TRUE(empty[1].submenu);
    EXPECT_EQ(empty[1].text, "User");
    EXPECT_TRUE(SubItems(bar.buildPresetMenu(), "User").empty());
}

// Save only on a user preset the user has changed; the manager only with
// user presets; the tick on the current preset unless it was changed.
TEST_F(MenuBarTest, PresetMenuTicksAndEnablesWhatApplies)
{
    const struct
    {
        const char* what;
        std::function<void(MenuBarTest&)> step;
        int ticked;
        bool save, manager;
    } steps[] = {
        {"fresh", [](MenuBarTest&) {}, 1, false, false},
        {"factory preset changed", [](MenuBarTest& t) { t.Modify(); }, 0, false, false},
        {"user presets, the second loaded",
         [](MenuBarTest& t)
         {
             t.AddUser("Mine 1");
             t.AddUser("Mine 2");
             // Users follow the six factory presets, so index 7 is the second user preset, ticked
             // as id 8.
             t.main.SelectPreset(7);
             t.bar.timerCallback();
         },
         8, false, true},
        {"user preset changed", [](MenuBarTest& t) { t.Modify(); }, 0, true, true},
        {"factory preset loaded", [](MenuBarTest& t) { t.bar.presetMenuCallback(3); }, 3, false,
         true},
        {"and changed", [](MenuBarTest& t) { t.Modify(); }, 0, false, true},
    };
    // The steps run in order on one fixture, each building on the last, and after each step the
    // menu is built afresh and read.
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.what);
        s.step(*this);
        const juce::PopupMenu menu = bar.buildPresetMenu();
        const auto top = Items(menu);
        EXPECT_EQ(TickedPreset(menu), s.ticked);
        // Find's result is dereferenced directly, so these ids must be present on the menu.
        EXPECT_EQ(Find(top, KoPluginMenuBar::kSaveId)->enabled, s.save);
        EXPECT_EQ(Find(top, KoPluginMenuBar::kManagerId)->enabled, s.manager);
        for (int id :
             {KoPluginMenuBar::kSaveAsId, KoPluginMenuBar::kImportId, KoPluginMenuBar::kExportId})
            EXPECT_TRUE(Find(top, id)->enabled) << id;
    }
}

TEST_F(MenuBarTest, PresetChoicesLoadAndSaveStoresTheChangedUserPreset)
{
    // Menu id 3 loads index 2, the third factory preset.
    bar.presetMenuCallback(3);
    EXPECT_EQ(main.curPreset, 2);
    EXPECT_FLOAT_EQ(proc.getParamValue(kBits), 24.0f); // "DVD Mastering"
    bar.timerCallback();
    EXPECT_EQ(bar.nameText.text, "DVD Mastering");
    bar.presetMenuCallback(500); // past the end: the last preset
    EXPECT_EQ(main.curPreset, 5);

    // Save As adds Mine and makes it current, so the edit that follows stars its name.
    ASSERT_TRUE(ed.presets->SaveAsNewPreset("Mine").ok);
    Modify();
    const float release = proc.getParamValue(kRelease);
    EXPECT_EQ(bar.nameText.text, "Mine*");
    bar.presetMenuCallback(KoPluginMenuBar::kSaveId);
    // Save writes the edited Release into the user preset and into the file.
    EXPECT_FLOAT_EQ(main.GetUserList()[0]->values[kRelease], release);
    EXPECT_TRUE(KoGetUserPresetFile().loadFileAsString().contains("Mine"));
    bar.timerCallback();
    EXPECT_EQ(bar.nameText.text, "Mine");
    EXPECT_TRUE(messages.empty());

    // Save on a factory preset does nothing.
    bar.presetMenuCallback(1);
    Modify();
    // After editing factory preset 1, Save must leave the file and the user count as they were.
    const juce::String before = KoGetUserPresetFile().loadFileAsString();
    bar.presetMenuCallback(KoPluginMenuBar::kSaveId);
    EXPECT_EQ(KoGetUserPresetFile().loadFileAsString(), before);
    EXPECT_EQ(main.GetNumUser(), 1);
}

// With a thousand user presets their ids run past 1000: no preset may take
// a command's id, and every command must stay reachable.
TEST_F(MenuBarTest, AThousandUserPresetsKeepIdsApartFromTheCommands)
{
    // User ids run 7..1006, and the six factory ids bring the set to 1006 distinct values; no
    // top-level command may share one of them.
    for (int i = 0; i < 1000; ++i)
        AddUser(("U" + std::to_string(i)).c_str());
    const juce::PopupMenu menu = bar.buildPresetMenu();
    const auto user = SubItems(menu, "User");
    ASSERT_EQ(user.size(), 1000u);
    std::set<int> ids;
    for (size_t j = 0; j < user.size(); ++j)
    {
        EXPECT_EQ(user[j].id, 7 + (int)j);
        ids.insert(user[j].id);
    }
    for (const auto& i : SubItems(menu, "Factory"))
        ids.insert(i.id);
    ASSERT_EQ(ids.size(), 1006u);
    for (const auto& i : Items(menu))
    {
        if (!i.submenu)
        {
            EXPECT_EQ(ids.count(i.id), 0u) << i.text;
        }
    }

    int saveAs = 0;
    // Stands in for the Save As dialog, counting calls and reporting success.
    bar.runSaveAs = [&]() -> KoPresetResult
    {
        ++saveAs;
        return {};
    };
    // The ids Save As and Save would have had load presets 999 and 1000.
    bar.presetMenuCallback(1000);
    EXPECT_EQ(main.curPreset, 999);
    bar.presetMenuCallback(1001);
    EXPECT_EQ(main.curPreset, 1000);
    // Index 1000 is user preset 1000 - 6 = 994, named U994.
    bar.timerCallback();
    EXPECT_EQ(bar.nameText.text, "U994");
    EXPECT_EQ(saveAs, 0);
    // Only the command's own id runs Save As.
    bar.presetMenuCallback(KoPluginMenuBar::kSaveAsId);
    EXPECT_EQ(saveAs, 1);
}

// A save that moves a damaged preset file to its backup is done, and the
// user hears, once, how many presets went there and where.
TEST_F(MenuBarTest, PresetsKeptInABackupAreToldOnce)
{
    const juce::File file = KoGetUserPresetFile();
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    // The second preset claims two values but holds a NaN, so only Kept loads.
    ASSERT_TRUE(file.replaceWithText(
        "preset name = \"Kept\", plug = Brimline 6, version = 617, numparam = 0\n"
        "preset name = \"Bad\", plug = Brimline 6, version = 617, numparam = 2\n"
        "1 nan\n"));
    ed.presets->LoadUserPresets();
    ASSERT_EQ(main.GetNumUser(), 1);
    bar.runSaveAs = [&] { return ed.presets->SaveAsNewPreset("New"); };
    // The save rewrites the file, which puts the damaged original in a backup and reports it.
    bar.presetMenuCallback(KoPluginMenuBar::kSaveAsId);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Save As: 1 preset could not be read from " +
                                    file.getFullPathName().toStdString() +
                                    ". The file as it was is kept in ",
                                0),
              0u)
        << messages[0];
    // The message must name the one backup file found.
    const juce::Array<juce::File> backups = file.getParentDirectory().findChildFiles(
        juce::File::findFiles, false, "Brimline 6 Presets backup *.txt");
    ASSERT_EQ(backups.size(), 1);
    EXPECT_NE(messages[0].find(backups[0].getFullPathName().toStdString()), std::string::npos);
    EXPECT_EQ(main.GetNumUser(), 2);

    // A second save finds nothing left to back up and stays silent; the backup is deleted so later
    // tests start without it.
    bar.presetMenuCallback(KoPluginMenuBar::kSaveAsId);
    EXPECT_EQ(messages.size(), 1u);
    ASSERT_TRUE(backups[0].deleteFile());
}

// A command the preset code could not carry out is shown to the user with
// the code's own message, and the preset button is released all the same.
TEST_F(MenuBarTest, FailedPresetCommandsAreShownToTheUser)
{
    ASSERT_TRUE(ed.presets->SaveAsNewPreset("Mine").ok);
    const juce::File home{juce::String(TestHomeDir())};
    // A plain file where a folder would be makes any path under it unwritable, and that is how
    // each command is made to fail.
    const juce::File blocker = home.getChildFile("not-a-folder");
    ASSERT_TRUE(blocker.replaceWithText("x"));
    const std::string blocked = blocker.getChildFile("Presets.txt").getFullPathName().toStdString();
    const std::string good = ed.presets->GetUserPresetPath();
    const std::string exported = home.getChildFile("Exported.txt").getFullPathName().toStdString();
    const juce::File import = home.getChildFile("Import.txt");
    ASSERT_TRUE(import.replaceWithText(
        "preset name = \"In\", plug = Brimline 6, version = 617, numparam = 0\n"));

    // The file a chooser would have given Import and Export.
    std::string chosen;
    bar.runSaveAs = [&] { return ed.presets->SaveAsNewPreset("Another"); };
    bar.runImport = [&] { return ed.presets->ImportUserPresets(chosen); };
    bar.runExport = [&] { return ed.presets->ExportUserPresets(chosen); };
    // Copies the user presets and writes them back, which needs a writable preset file.
    bar.runPresetManager = [&]
    {
        std::vector<p_tag*> copy;
        EXPECT_TRUE(ed.presets->CopyUserPresets(&copy));
        return ed.presets->ReplaceUserPresets(&copy);
    };
    const struct
    {
        int id;
        const char* title;
    } commands[] = {{KoPluginMenuBar::kSaveId, "Save failed"},
                    {KoPluginMenuBar::kSaveAsId, "Save As failed"},
                    {KoPluginMenuBar::kImportId, "Import failed"},
                    {KoPluginMenuBar::kExportId, "Export failed"},
                    {KoPluginMenuBar::kManagerId, "User Preset Manager failed"}};
    LogCapture log;
    for (const auto& c : commands)
    {
        SCOPED_TRACE(c.title);
        // Each command runs once with usable paths and once with the blocked one.
        for (const bool fails : {false, true})
        {
            messages.clear();
            bar.presetMenuCallback(7); // the user preset, changed for Save
            Modify();
            // On the failing pass both the user preset file and the chooser's file point under the
            // blocker; on the passing pass each command gets a file it can use.
            ed.presets->SetUserPresetPath(fails ? blocked : good);
            chosen = fails                                ? blocked
                     : c.id == KoPluginMenuBar::kExportId ? exported
                     : c.id == KoPluginMenuBar::kImportId ? import.getFullPathName().toStdString()
                                                          : good;
            // The button is set down by hand, so the check after the command shows that the
            // callback released it, whether or not the command failed.
            bar.presetButton.setToggleState(true, juce::dontSendNotification);
            bar.presetMenuCallback(c.id);
            EXPECT_FALSE(bar.presetButton.getToggleState());
            if (!fails)
            {
                // The message after << is evaluated only when the expectation fails, that is, when
                // messages is not empty.
                EXPECT_TRUE(messages.empty()) << messages[0];
                continue;
            }
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].rfind(c.title, 0), 0u) << messages[0];
            // The message must name the path that could not be written.
            EXPECT_NE(messages[0].find(blocked), std::string::npos) << messages[0];
        }
    }
    // Puts the writable path back for whatever runs after.
    ed.presets->SetUserPresetPath(good);
}

// An import that took some presets and not others is done: its message
// bears the command's own name and says how many came in and how many did
// not.
TEST_F(MenuBarTest, APartialImportIsToldUnderTheCommandsName)
{
    const juce::File file = juce::File{juce::String(TestHomeDir())}.getChildFile("Mixed.txt");
    // The second preset names another plug-in, so it is refused and only the first is imported.
    ASSERT_TRUE(file.replaceWithText(
        "preset name = \"Ours\", plug = Brimline 6, version = 617, numparam = 0\n"
        "preset name = \"Theirs\", plug = Someone Else, version = 1, numparam = 0\n"));
    const std::string path = file.getFullPathName().toStdString();
    bar.runImport = [&] { return ed.presets->ImportUserPresets(path); };
    bar.presetMenuCallback(KoPluginMenuBar::kImportId);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(
                  "Import: 1 preset was imported; 1 preset could not be read from " + path, 0),
              0u)
        << messages[0];
    ASSERT_EQ(main.GetNumUser(), 1);
    EXPECT_STREQ(main.GetUserList()[0]->name, "Ours");
}

// A program that tells this one nothing (another plug-in format in the
// same host) saved a preset: the preset menu shows it when next opened.
TEST_F(MenuBarTest, PresetMenuShowsAnotherProgramsSaveWhenOpened)
{
    ASSERT_TRUE(ed.presets->SaveAsNewPreset("Mine").ok);
    {
        // A second, separate preset bank on the same file saves Theirs and is gone at the end of
        // the block, having told this editor nothing.
        KoPresetMgr group{gKoRi6Def};
        KoPresetBanks other(gKoRi6Def);
        other.AddGroup(&group);
        other.SetUserPresetPath(ed.presets->GetUserPresetPath());
        other.LoadUserPresets();
        ASSERT_TRUE(other.SaveAsNewPreset("Theirs").ok);
    }
    std::vector<Item> user;
    // Only the User submenu is kept; returning 0 picks nothing.
    bar.showMenu = [&](const juce::PopupMenu& menu, juce::Button&)
    {
        user = SubItems(menu, "User");
        return 0;
    };
    // Opening the menu by a press must reread the file for Theirs to be listed.
    Click(bar.presetButton);
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(user[0].text, "Mine");
    EXPECT_EQ(user[1].text, "Theirs");
}

TEST_F(MenuBarTest, ToolsMenuOpensItsWindowsWithAltAskingForTheLogLevel)
{
    const auto items = Items(bar.buildToolsMenu());
    ASSERT_EQ(items.size(), 3u);
    const struct
    {
        int id;
        const char* text;
    } want[] = {{1, "About"}, {5, "Open User Manual"}, {6, "Preferences"}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(items[i].id, want[i].id);
        EXPECT_EQ(items[i].text, want[i].text);
        EXPECT_TRUE(items[i].enabled);
    }

    int abouts = 0;
    std::vector<bool> logging;
    KoPresetResult prefsDone;
    bar.runAbout = [&] { ++abouts; };
    bar.runPreferences = [&](bool showLogging)
    {
        logging.push_back(showLogging);
        return prefsDone;
    };
    // The cases run in order and their counts are cumulative: About adds one, the failing
    // Preferences and the missing manual each add a message, and ids 0 and 99 do nothing. Alt is
    // held only for the failing Preferences, so the logging flags read false, then true.
    const struct
    {
        int id;
        bool alt, prefsFail;
        int abouts;
        size_t messages;
    } cases[] = {
        {KoPluginMenuBar::kAboutId, false, false, 1, 0},
        {KoPluginMenuBar::kPrefsId, false, false, 1, 0},
        {KoPluginMenuBar::kPrefsId, true, true, 1, 1},
        {KoPluginMenuBar::kManualId, false, false, 1, 2}, // no manual: says so
        {0, false, false, 1, 2},
        {99, false, false, 1, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id << (c.alt ? " alt" : ""));
        juce::ModifierKeys::currentModifiers =
            juce::ModifierKeys(c.alt ? juce::ModifierKeys::altModifier : 0);
        // A default KoPresetResult counts as success; the failing one carries the text the message
        // must show.
        prefsDone = c.prefsFail ? KoPresetResult{false, "cannot save"} : KoPresetResult{};
        // Set down by hand so the check below shows that every id, even an unknown one, releases
        // the button.
        bar.toolsButton.setToggleState(true, juce::dontSendNotification);
        bar.toolsMenuCallback(c.id);
        EXPECT_EQ(abouts, c.abouts);
        EXPECT_EQ(messages.size(), c.messages);
        EXPECT_FALSE(bar.toolsButton.getToggleState());
    }
    EXPECT_EQ(logging, (std::vector<bool>{false, true}));
    EXPECT_EQ(messages[0], "Preferences failed: cannot save");
}

TEST_F(MenuBarTest, MenusOpenOnThePressAndLeaveTheirButtonsReleased)
{
    // The static_cast gives the braced list one element type for both buttons.
    for (KoImageButton* b : {static_cast<KoImageButton*>(&bar.presetButton), &bar.toolsButton})
    {
        shownMenus.clear();
        shownFrom.clear();
        const auto at = b->getLocalBounds().getCentre().toFloat();
        juce::Component& c = *b;
        // The menu opens on the press, not the release, and the button is already up while it
        // shows.
        c.mouseDown(Mouse(*b, at, at));
        ASSERT_EQ(shownMenus.size(), 1u);
        EXPECT_EQ(shownFrom[0], b);
        // Seven top-level preset items, three tools items.
        EXPECT_EQ(shownMenus[0].size(), b == &bar.presetButton ? 7u : 3u);
        EXPECT_FALSE(b->getToggleState());
        c.mouseUp(Mouse(*b, at, at));
        EXPECT_EQ(shownMenus.size(), 1u);
        EXPECT_FALSE(b->getToggleState());
    }
    // Choice 2 loads index 1, the second factory preset.
    menuChoice = 2;
    Click(bar.presetButton);
    EXPECT_EQ(main.curPreset, 1);
    EXPECT_FLOAT_EQ(proc.getParamValue(5), 1.0f); // "CD Mastering" dithers
}

// A command that opens a window runs once the menu's window has gone and the
// editor has been asked to repaint what the menu covered, not from inside
// the menu's callback; a toolbar gone by then runs nothing.
TEST_F(MenuBarTest, MenuCommandsThatOpenWindowsRunAfterTheMenuHasGone)
{
    int abouts = 0;
    bar.runAbout = [&] { ++abouts; };
    // The stubbed menu picks About, but the click must return before About runs; only pumping
    // messages lets it run.
    menuChoice = KoPluginMenuBar::kAboutId;
    Click(bar.toolsButton);
    EXPECT_EQ(abouts, 0);
    EXPECT_TRUE(PumpUntil([&] { return abouts == 1; }));
    EXPECT_FALSE(bar.toolsButton.getToggleState());

    // A second toolbar on the same editor is destroyed right after its click, before its delayed
    // About can fire; waiting three delays shows nothing ran late.
    auto other = std::make_unique<KoPluginMenuBar>(*ed.presets, ed, &ed.font);
    int late = 0;
    other->runAbout = [&] { ++late; };
    other->showMenu = [](const juce::PopupMenu&, juce::Button&)
    { return (int)KoPluginMenuBar::kAboutId; };
    Click(other->toolsButton);
    other.reset();
    Pump(3 * KoPluginMenuBar::kCommandDelayMs);
    EXPECT_EQ(late, 0);
}

TEST_F(MenuBarTest, BypassButtonWritesEnableAndTheHostsBypassHearsIt)
{
    struct Heard : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged(int, float v) override { values.push_back(v); }
        void parameterGestureChanged(int, bool) override {}
        std::vector<float> values;
    } heard;
    auto* bypass = proc.getBypassParameter();
    bypass->addListener(&heard);

    // Bypass is the inverse of Enable: clicking the button on sets Enable to 0 and the host's
    // bypass to 1.
    Click(bar.bypassButton);
    EXPECT_TRUE(bar.bypassButton.getToggleState());
    EXPECT_EQ(proc.getParamValue(kEnable), 0.0f);
    EXPECT_EQ(bypass->getValue(), 1.0f);
    Click(bar.bypassButton);
    EXPECT_FALSE(bar.bypassButton.getToggleState());
    EXPECT_EQ(proc.getParamValue(kEnable), 1.0f);
    EXPECT_EQ(heard.values, (std::vector<float>{1.0f, 0.0f}));

    // The bank switches, undo and preset loads write "Enable" the same way.
    heard.values.clear();
    // Each later write flips Enable, so the bypass listener hears 1, 0, 1, 0, 1. That is bank A
    // bypassed, B enabled, A bypassed again, preset 1 enabled, and undo back to bypassed.
    proc.setParamValueNotifyingHost(kEnable, 0.0f); // bank A bypassed
    Click(bar.bankBButton);
    Click(bar.bankAButton);
    bar.presetMenuCallback(1);
    Click(bar.undoButton);
    EXPECT_EQ(heard.values, (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f, 1.0f}));
    bypass->removeListener(&heard);

    // The button follows "Enable" when the editor asks it to, and a new
    // toolbar starts from it.
    bar.updateBypassButton();
    EXPECT_TRUE(bar.bypassButton.getToggleState());
    MenuBarEditor second(proc);
    EXPECT_TRUE(second.bar->bypassButton.getToggleState());
}

TEST_F(MenuBarTest, UndoTwiceReturnsToTheEditAndBack)
{
    // The first undo takes back the edit from -6 to -12, and the second undo restores it.
    proc.setParamValueNotifyingHost(kThreshold, -12.0f);
    Click(bar.undoButton);
    EXPECT_FLOAT_EQ(proc.getParamValue(kThreshold), -6.0f);
    EXPECT_FALSE(bar.undoButton.getToggleState());
    Click(bar.undoButton);
    EXPECT_FLOAT_EQ(proc.getParamValue(kThreshold), -12.0f);
    EXPECT_FALSE(bar.undoButton.getToggleState());
    // Each undo counts as a preset load on the editor.
    EXPECT_EQ(ed.presetLoads, 2);
}

TEST_F(MenuBarTest, BankButtonsSwitchBanksAndAlwaysShowTheCurrentOne)
{
    auto shows = [&](int bank)
    {
        EXPECT_EQ(bar.bankAButton.getToggleState(), bank == 0);
        EXPECT_EQ(bar.bankBButton.getToggleState(), bank == 1);
        EXPECT_EQ(ed.presets->GetCurBankIndex(), bank);
    };
    shows(0);
    Click(bar.bankAButton); // already current: nothing loads
    shows(0);
    EXPECT_EQ(ed.presetLoads, 0);

    proc.setParamValueNotifyingHost(kThreshold, -12.0f);
    // Bank B keeps its own values, so switching there brings -6 back while A keeps the -12 edit.
    Click(bar.bankBButton);
    shows(1);
    EXPECT_FLOAT_EQ(proc.getParamValue(kThreshold), -6.0f);
    Click(bar.bankBButton);
    shows(1);
    Click(bar.bankAButton);
    shows(0);
    EXPECT_FLOAT_EQ(proc.getParamValue(kThreshold), -12.0f);
    EXPECT_EQ(ed.presetLoads, 2);

    // Copy puts A's values into B, so B then also holds -12.
    Click(bar.copyButton);
    EXPECT_FALSE(bar.copyButton.getToggleState());
    shows(0);
    Click(bar.bankBButton);
    EXPECT_FLOAT_EQ(proc.getParamValue(kThreshold), -12.0f);
}

TEST_F(MenuBarTest, PreviousAndNextWrapAroundTheWholeList)
{
    const struct
    {
        int users, from;
        bool next;
        int to;
    } cases[] = {
        {0, 0, false, 5}, {0, 5, true, 0}, {0, 2, true, 3},
        {2, 0, false, 7}, {2, 7, true, 0}, {2, 5, true, 6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.users << " users, from " << c.from);
        // Each case starts fresh. The list is the six factory presets followed by the users, and
        // stepping past either end wraps, as 0 back to 7 with two users shows.
        main.ClearUserList();
        for (int i = 0; i < c.users; ++i)
            AddUser(("Mine " + std::to_string(i)).c_str());
        main.curPreset = c.from;
        KoImageButton& b = c.next ? bar.nextButton : bar.previousButton;
        Click(b);
        EXPECT_EQ(main.curPreset, c.to);
        EXPECT_FALSE(b.getToggleState());
        bar.timerCallback();
        // The name shown after the tick is that of the new current preset.
        EXPECT_EQ(bar.nameText.text, KoPresetNameToString(main.GetPreset(c.to)->name));
    }
}

TEST_F(MenuBarTest, NameFollowsTheCurrentBankAtEachTick)
{
    LogCapture log;
    // Log level 3 lets the bar log its name changes; the count below shows the change is logged
    // once and not again at later ticks.
    gKoLogLevel = 3;
    bar.timerCallback();
    EXPECT_EQ(bar.nameText.text, "Default");
    log.lines.clear();
    Modify();
    // Modify's own tick already put up the starred name.
    EXPECT_EQ(bar.nameText.text, "Default*");
    bar.timerCallback();
    bar.timerCallback();
    int changes = 0;
    for (const auto& l : log.lines)
        if (l.find("preset name changing from Default to Default*") != std::string::npos)
            ++changes;
    EXPECT_EQ(changes, 1);
    Click(bar.bankBButton);
    bar.timerCallback();
    // Bank B holds its own unchanged preset, so the star goes.
    EXPECT_EQ(bar.nameText.text, "Default");
}

#ifdef BRIMLINE_ART_GUI
// Every button finds its picture among the drawn images, cut into the
// table's frames at the size of its place in the toolbar.
TEST_F(MenuBarTest, ButtonsFindTheirDrawnImagesAtTheirPlacesSize)
{
    // Copies the drawn images into the GUI folder under the test home, where the toolbar built
    // below loads them.
    const juce::File gui =
        juce::File(juce::String(TestHomeDir())).getChildFile(".local/share/Kovaro/Brimline 6/gui");
    ASSERT_TRUE(gui.createDirectory());
    for (const auto& f :
         juce::File(BRIMLINE_ART_GUI).findChildFiles(juce::File::findFiles, false, "*.png"))
        ASSERT_TRUE(f.copyFileTo(gui.getChildFile(f.getFileName())));

    MenuBarEditor drawn(proc);
    KoPluginMenuBar& b = *drawn.bar;
    size_t s = 0;
    for (int row = 0; row < 10; ++row)
    {
        const KoMenuBarRow& r = gRi6MenuBarDef[row];
        if (row == 6)
        {
            EXPECT_EQ(b.nameText.getBounds(), juce::Rectangle<int>(r.x, r.y, r.width, r.height));
            continue;
        }
        SCOPED_TRACE(r.imageFile);
        const KoImageStrip& strip = b.strips[s++];
        ASSERT_TRUE(strip.image.isValid());
        EXPECT_EQ(strip.frameCount, r.frames);
        EXPECT_EQ(strip.frameWidth, r.width);
        EXPECT_EQ(strip.frameHeight, r.height);
    }
    EXPECT_EQ(b.getChildren().size(), 10);
    EXPECT_EQ(b.bypassButton.getBounds(), juce::Rectangle<int>(0, 0, 47, 30));
    EXPECT_EQ(b.toolsButton.getBounds(), juce::Rectangle<int>(356, 0, 41, 30));
    // The copied images are removed so later tests see no drawn art.
    for (const auto& f : gui.findChildFiles(juce::File::findFiles, false))
        f.deleteFile();
}
#endif
