// The dialogs in real windows, run by the commands the menus call: each one
// opens, Return acts as OK, and the close button (or Escape) as Cancel. A
// script acts on the windows from inside their modal loops.
#include "AboutDialog.h"
#include "DialogFixture.h"
#include "KoFileChooser.h"
#include "KoMessageDialog.h"
#include "KoPrefsDialog.h"
#include "LogCapture.h"
#include "MenuBarEditor.h"
#include "MessagePump.h"
#include "ModalScript.h"
#include "PresetMgrWindow.h"
#include "RenameDialog.h"
#include "SaveAsDialog.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace ui;

namespace
{
// The window as it looks, left in the build tree for a reviewer.
void Picture(juce::Component& w, const char* name)
{
#ifdef BRIMLINE_TEST_OUTPUT_DIR
    const juce::File out = juce::File(BRIMLINE_TEST_OUTPUT_DIR).getChildFile(name);
    out.deleteFile();
    juce::FileOutputStream stream(out);
    juce::PNGImageFormat().writeImageToStream(w.createComponentSnapshot(w.getLocalBounds()),
                                              stream);
#endif
}

// Whether the chooser's list holds at least one file: the browser reads its
// folder on a thread of its own.
bool ListsAFile(juce::Component& chooser)
{
    if (auto* list = dynamic_cast<juce::FileListComponent*>(&chooser))
        return list->getModel() != nullptr && list->getModel()->getNumRows() > 0;
    for (auto* child : chooser.getChildren())
        if (ListsAFile(*child))
            return true;
    return false;
}

// Puts file in the chooser, then presses Return from the message loop: the
// question or message that may follow runs a modal loop of its own, which a
// script's step must not be inside. picture: a name to leave the chooser's
// picture under first, with the folder listed when the file is in it.
void ChooseAndReturnLater(KoFileChooserDialog& d, const juce::File& file,
                          const char* picture = nullptr)
{
    auto& browser = d.getChooserComponent().browser;
    browser.setRoot(file.getParentDirectory());
    browser.setFileName(file.getFileName());
    if (picture != nullptr && file.existsAsFile())
        for (int ms = 0; ms < 1000 && !ListsAFile(d); ms += 10)
            juce::Thread::sleep(10);
    juce::Component::SafePointer<KoFileChooserDialog> safe(&d);
    juce::MessageManager::callAsync(
        [safe, picture]
        {
            if (safe == nullptr)
                return;
            if (picture != nullptr)
                Picture(*safe, picture);
            Key(*safe, kReturn);
        });
}

class DialogWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
        PrefsFile().deleteFile();
        KoGetUserPresetFile().deleteFile();
    }
    void TearDown() override
    {
        PrefsFile().deleteFile();
        KoGetUserPresetFile().deleteFile();
    }
    LogCapture log;
};
} // namespace

TEST_F(DialogWindows, PreferencesReturnIsOkCloseAndEscapeCancel)
{
    const struct
    {
        bool logging;
        const char* how;
        bool accepted;
        const char* meterMsec; // as stored: "20" is in range but none of the choices
    } cases[] = {{false, "return", true, "20"},
                 {true, "close", false, "20"},
                 {true, "escape", false, "50"}, // the picture: every row on a choice
                 {true, "return", true, "20"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.how << (c.logging ? " with logging" : ""));
        juce::StringPairArray stored;
        stored.set("KnobDragMode", "7");
        stored.set("MeterUpdateMsec", c.meterMsec);
        WritePrefs(stored);
        const juce::MemoryBlock before = FileBytes(PrefsFile());
        Ri6Processor proc;
        ProbeEditor editor(proc);
        int height = 0;
        juce::String title;
        ModalScript script({On<KoPrefsDialog>(
            [&](KoPrefsDialog& d)
            {
                height = d.getContentComponent()->getHeight();
                title = d.getName();
                if (juce::String(c.how) == "escape")
                    Picture(d, "dialog-preferences.png");
                if (juce::String(c.how) == "return")
                    Key(d, kReturn);
                else if (juce::String(c.how) == "escape")
                    Key(d, kEscape);
                else
                    Close(d);
            })});
        const KoDialogResult r = KoRunPreferencesCommand(editor, c.logging);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(title, "Preferences");
        EXPECT_EQ(height, c.logging ? 148 : 123);
        EXPECT_EQ(r.accepted, c.accepted);
        EXPECT_TRUE(r.result.ok);
        auto disk = PrefsOnDisk();
        if (c.accepted)
        {
            EXPECT_EQ(disk->getIntValue("KnobDragMode"), 3);
            EXPECT_EQ(disk->getIntValue("MeterUpdateMsec"), 20); // no choice, kept
            EXPECT_EQ(disk->getIntValue("InterfaceScale"), 100);
            EXPECT_EQ(editor.knobDragMode, 3); // the editor applied them
            EXPECT_EQ(editor.meterMsec, 20);
        }
        else
        {
            EXPECT_EQ(FileBytes(PrefsFile()), before);
            EXPECT_EQ(editor.knobDragMode, -1); // onPreferencesUpdated not called
        }
    }
}

TEST_F(DialogWindows, AboutReturnOkBackgroundAndClose)
{
    const char junk[] = "not a picture";
    const struct
    {
        const char* how;
        bool junkLogo;
        int want;
    } cases[] = {
        {"return", false, 1}, {"ok", true, 1}, {"background", false, 0}, {"close", true, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        juce::String version;
        bool hasLogo = false;
        ModalScript script({On<AboutDialog>(
            [&](AboutDialog& d)
            {
                auto* content = dynamic_cast<AboutComponent*>(d.getContentComponent());
                version = content->versionLabel.getText();
                hasLogo = content->logo.isValid();
                if (hasLogo)
                    Picture(d, "dialog-about.png");
                const juce::String how(c.how);
                if (how == "return")
                    Key(d, kReturn);
                else if (how == "ok")
                    content->okButton.triggerClick();
                else if (how == "background")
                {
                    const juce::Point<float> at(10.0f, 200.0f);
                    content->mouseDown(Mouse(*content, at, at));
                }
                else
                    Close(d);
            })});
        const int result =
            c.junkLogo ? KoRunAboutDialog(juce::AudioProcessor::wrapperType_LV2, junk, sizeof(junk))
                       : KoRunAboutDialog(juce::AudioProcessor::wrapperType_LV2);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(result, c.want);
        EXPECT_EQ(version, "Brimline 6 v6.17 LV2 64-bit x86");
        EXPECT_EQ(hasLogo, !c.junkLogo);
    }
}

TEST_F(DialogWindows, SaveAsTakesTheTypedNameOnReturn)
{
    WriteUserPresets({"Mine"});
    Instance a;
    KoPresetMgr& main = a.editor.main;
    juce::String title;
    ModalScript script({On<SaveAsDialog>(
                            [&](SaveAsDialog& d)
                            {
                                title = d.getName();
                                EXPECT_TRUE(
                                    d.getNameComponent().presetName.hasKeyboardFocus(false));
                                Key(d, kEscape); // the field takes it: nothing happens
                            }),
                        On<SaveAsDialog>(
                            [&](SaveAsDialog& d)
                            {
                                Type(d, juce::String::fromUTF8("Caf\xC3\xA9 \"2\""));
                                Picture(d, "dialog-save-as.png");
                                Key(d, kReturn);
                            })});
    const KoDialogResult r = KoRunSaveAsCommand(*a.editor.presets);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(title, "Save As");
    EXPECT_TRUE(r.accepted);
    EXPECT_TRUE(r.result.ok) << r.result.message;
    EXPECT_EQ(UserNames(main), (std::vector<std::string>{"Mine", "Caf\xC3\xA9 '2'"}));
    EXPECT_EQ(main.curPreset, main.GetTotal() - 1);
    Instance b;
    EXPECT_EQ(UserNames(b.editor.main), UserNames(main));
}

TEST_F(DialogWindows, SaveAsCloseButtonChangesNothing)
{
    WriteUserPresets({"Mine"});
    Instance a;
    KoPresetMgr& main = a.editor.main;
    main.SelectPreset(2);
    const juce::MemoryBlock before = FileBytes(KoGetUserPresetFile());
    ModalScript script({On<SaveAsDialog>(
        [&](SaveAsDialog& d)
        {
            Type(d, "Never");
            Close(d);
        })});
    const KoDialogResult r = KoRunSaveAsCommand(*a.editor.presets);
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(UserNames(main), std::vector<std::string>{"Mine"});
    EXPECT_EQ(main.curPreset, 2);
    EXPECT_EQ(FileBytes(KoGetUserPresetFile()), before);
}

// Rename from the manager opens the Rename window over the selected name,
// all of it selected; Return there and then in the manager saves.
TEST_F(DialogWindows, PresetManagerRenameAndReturnSave)
{
    WriteUserPresets({"A", "B", "C"});
    Instance a;
    juce::String shown;
    juce::Range<int> selected;
    ModalScript script({On<PresetMgrWindow>(
                            [&](PresetMgrWindow& w)
                            {
                                EXPECT_EQ(w.getName(), "Preset Manager");
                                EXPECT_EQ(w.content.listEditor.getSelectedRow(), -1);
                                w.content.listEditor.selectRow(1);
                                w.content.renameButton.triggerClick();
                            }),
                        On<RenameDialog>(
                            [&](RenameDialog& d)
                            {
                                shown = d.getNameComponent().presetName.getText();
                                selected = d.getNameComponent().presetName.getHighlightedRegion();
                                Type(d, "Bee");
                                Key(d, kReturn);
                            }),
                        On<PresetMgrWindow>(
                            [&](PresetMgrWindow& w)
                            {
                                EXPECT_STREQ(w.content.listEditor.getPresets()[1]->name, "Bee");
                                Picture(w, "dialog-preset-manager.png");
                                Key(w, kReturn);
                            })});
    const KoDialogResult r = KoRunPresetManager(*a.editor.presets);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(shown, "B");
    EXPECT_EQ(selected, juce::Range<int>(0, 1));
    EXPECT_TRUE(r.accepted);
    EXPECT_TRUE(r.result.ok) << r.result.message;
    EXPECT_EQ(UserNames(a.editor.main), (std::vector<std::string>{"A", "Bee", "C"}));
    Instance b;
    EXPECT_EQ(UserNames(b.editor.main), UserNames(a.editor.main));
}

// The delete key in the list deletes at once; the close button then throws
// the working copy away.
TEST_F(DialogWindows, PresetManagerCloseButtonKeepsTheFile)
{
    WriteUserPresets({"A", "B", "C"});
    Instance a;
    const juce::MemoryBlock before = FileBytes(KoGetUserPresetFile());
    size_t left = 0;
    ModalScript script({On<PresetMgrWindow>(
        [&](PresetMgrWindow& w)
        {
            auto& list = w.content.listEditor;
            list.selectRow(0);
            list.listBox.grabKeyboardFocus();
            Key(w, juce::KeyPress(juce::KeyPress::backspaceKey));
            left = list.getPresets().size();
            Close(w);
        })});
    const KoDialogResult r = KoRunPresetManager(*a.editor.presets);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(left, 2u);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(UserNames(a.editor.main), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(FileBytes(KoGetUserPresetFile()), before);
}

// A host may close the plug-in's view while a dialog of its editor runs: the
// dialog's OK then applies nothing to presets that went with the view.
TEST_F(DialogWindows, ViewClosedDuringADialogGetsNothingApplied)
{
    WriteUserPresets({"A", "B"});
    Instance a;
    const juce::MemoryBlock before = FileBytes(KoGetUserPresetFile());
    auto view = std::make_unique<juce::Component>();
    ModalScript script({On<SaveAsDialog>(
                            [&](SaveAsDialog& d)
                            {
                                Type(d, "Orphan");
                                view.reset();
                                Key(d, kReturn);
                            }),
                        On<PresetMgrWindow>(
                            [&](PresetMgrWindow& w)
                            {
                                w.content.listEditor.selectRow(0);
                                w.content.deleteButton.triggerClick();
                                view.reset();
                                Key(w, kReturn);
                            })});
    EXPECT_FALSE(KoRunSaveAsCommand(*a.editor.presets, view.get()).accepted);
    view = std::make_unique<juce::Component>();
    EXPECT_FALSE(KoRunPresetManager(*a.editor.presets, view.get()).accepted);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(UserNames(a.editor.main), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(FileBytes(KoGetUserPresetFile()), before);
}

namespace
{
// What a host does when it closes a plug-in's view: the editor goes, the
// processor stays.
void CloseEditor(Ri6Processor& proc, std::unique_ptr<MenuBarEditor>& editor)
{
    proc.editorBeingDeleted(editor.get());
    editor.reset();
}
} // namespace

// A host closes the view while a dialog of the preset menu runs, and the
// user's presses are still on their way: the dialog ends at once as Cancel,
// and neither those presses nor OK reach the presets that went with the
// editor (under AddressSanitizer, any use of them is a fault). The
// manager's Rename opens no window any more.
TEST_F(DialogWindows, PresetCommandsAfterEditorClosedTouchNothing)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    const juce::File in = folder.getFile().getChildFile("in.txt");
    WriteUserPresets({"Z"});
    KoGetUserPresetFile().copyFileTo(in);
    const juce::File out = folder.getFile().getChildFile("out.txt");
    WriteUserPresets({"A", "B", "C"});
    const juce::MemoryBlock before = FileBytes(KoGetUserPresetFile());

    Ri6Processor proc;
    std::unique_ptr<MenuBarEditor> editor;
    bool ended = false;
    auto close = [&](juce::Component& w)
    {
        CloseEditor(proc, editor);
        ended = !w.isCurrentlyModal(false);
    };
    auto choose = [&](const juce::File& f)
    {
        return On<KoFileChooserDialog>(
            [&, f](KoFileChooserDialog& d)
            {
                auto& chooser = d.getChooserComponent();
                chooser.browser.setRoot(f.getParentDirectory());
                chooser.browser.setFileName(f.getFileName());
                close(d);
                chooser.accept();
            });
    };
    const struct
    {
        KoPluginMenuBar::PresetMenuId command;
        ModalScript::Step step;
    } cases[] = {
        {KoPluginMenuBar::kManagerId, On<PresetMgrWindow>(
                                          [&](PresetMgrWindow& w)
                                          {
                                              w.content.listEditor.selectRow(1);
                                              close(w);
                                              w.content.buttonClicked(&w.content.deleteButton);
                                              w.content.buttonClicked(&w.content.renameButton);
                                              Key(w, kReturn);
                                          })},
        {KoPluginMenuBar::kSaveAsId, On<SaveAsDialog>(
                                         [&](SaveAsDialog& d)
                                         {
                                             Type(d, "Orphan");
                                             close(d);
                                             Key(d, kReturn);
                                         })},
        {KoPluginMenuBar::kImportId, choose(in)},
        {KoPluginMenuBar::kExportId, choose(out)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        editor = std::make_unique<MenuBarEditor>(proc);
        ended = false;
        ModalScript script({c.step});
        // As the toolbar runs the command chosen from its menu.
        editor->bar->presetMenuCallback(c.command);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(editor, nullptr);
        EXPECT_TRUE(ended);
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_EQ(FileBytes(KoGetUserPresetFile()), before);
        EXPECT_FALSE(out.exists());
    }
}

// The same for the tools menu's Preferences: OK after the host closed the
// view writes nothing and applies nothing to the editor that went.
TEST_F(DialogWindows, PreferencesOkAfterEditorClosedTouchesNothing)
{
    juce::StringPairArray stored;
    stored.set("KnobDragMode", "1");
    WritePrefs(stored);
    const juce::MemoryBlock before = FileBytes(PrefsFile());
    Ri6Processor proc;
    auto editor = std::make_unique<MenuBarEditor>(proc);
    bool ended = false;
    ModalScript script({On<KoPrefsDialog>(
        [&](KoPrefsDialog& d)
        {
            CloseEditor(proc, editor);
            ended = !d.isCurrentlyModal(false);
            Key(d, kReturn);
        })});
    editor->bar->toolsMenuCallback(KoPluginMenuBar::kPrefsId);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(ended);
    EXPECT_EQ(FileBytes(PrefsFile()), before);
}

// Every dialog shows the interface scale, as the editor that opened it does,
// whole on the screen: centred, or the Preset Manager at a quarter of the
// screen as far as it fits.
TEST_F(DialogWindows, EveryDialogShowsTheInterfaceScaleOnTheScreen)
{
    WriteUserPresets({"A", "B"});
    Instance a;
    struct Shown
    {
        juce::String title;
        juce::Rectangle<int> bounds, native;
    };
    std::vector<Shown> shown;
    auto seen = [&](juce::DocumentWindow& w) {
        shown.push_back({w.getName(), w.getBounds(), XWindowOnScreen(w)});
    };
    for (const int percent : {200, 150})
    {
        SCOPED_TRACE(percent);
        a.editor.setInterfaceScalePct(percent);
        shown.clear();
        ModalScript script(
            {On<SaveAsDialog>([&](SaveAsDialog& d) { seen(d), Close(d); }),
             On<KoPrefsDialog>([&](KoPrefsDialog& d) { seen(d), Close(d); }),
             On<AboutDialog>([&](AboutDialog& d) { seen(d), Close(d); }),
             On<PresetMgrWindow>(
                 [&](PresetMgrWindow& w)
                 {
                     seen(w);
                     w.content.listEditor.selectRow(0);
                     w.content.renameButton.triggerClick();
                 }),
             On<RenameDialog>([&](RenameDialog& d) { seen(d), Close(d); }),
             On<PresetMgrWindow>([&](PresetMgrWindow& w) { Close(w); }),
             On<KoMessageDialog>([&](KoMessageDialog& d) { seen(d), Close(d); }),
             On<KoFileChooserDialog>([&](KoFileChooserDialog& d) { seen(d), Close(d); })});
        KoRunSaveAsCommand(*a.editor.presets);
        KoRunPreferencesCommand(a.editor, false);
        KoRunAboutDialog(juce::AudioProcessor::wrapperType_LV2);
        KoRunPresetManager(*a.editor.presets);
        KoRunMessageDialog("Open User Manual failed", "The user manual was not found.", {"OK"});
        EXPECT_EQ(KoChooseFile("Select file to open", false), juce::File());
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(shown.size(), 7u);
        const float scale = (float)percent / 100.0f;
        const juce::Rectangle<int> screen = XScreenArea();
        for (const auto& s : shown)
        {
            SCOPED_TRACE(s.title);
            EXPECT_NEAR(s.native.getWidth(), s.bounds.getWidth() * scale, 1.0);
            EXPECT_NEAR(s.native.getHeight(), s.bounds.getHeight() * scale, 1.0);
            EXPECT_TRUE(screen.contains(s.native)) << s.native.toString();
            // Centred in the window's own units: within a few pixels.
            if (s.title != "Preset Manager")
            {
                EXPECT_NEAR(s.native.getCentreX(), screen.getCentreX(), 4);
                EXPECT_NEAR(s.native.getCentreY(), screen.getCentreY(), 4);
            }
        }
    }
    a.editor.setInterfaceScalePct(100);
}

namespace
{
// A step that acts on the top modal window at the first tick that finds it
// a W on the screen, before anything else has happened to it.
template <class W>
ModalScript::Step AtFirstSight(std::function<void(W&)> act)
{
    return [act]
    {
        auto* w = dynamic_cast<W*>(juce::Component::getCurrentlyModalComponent());
        if (w == nullptr || !w->isShowing() || OtherWindowsUp(w))
            return false;
        act(*w);
        return true;
    };
}
} // namespace

// The first time the server shows a dialog, all of it is painted: no part
// left blank or showing what was under it until a later refresh.
TEST_F(DialogWindows, EveryDialogIsPaintedWholeWhenItFirstShows)
{
    WriteUserPresets({"A", "B"});
    Instance a;
    for (const int percent : {100, 200})
    {
        SCOPED_TRACE(percent);
        a.editor.setInterfaceScalePct(percent);
        std::vector<std::pair<juce::String, double>> painted;
        auto look = [&](juce::DocumentWindow& w)
        {
            painted.emplace_back(w.getName(), XPaintedShare(w));
            Close(w);
        };
        ModalScript script({AtFirstSight<SaveAsDialog>(look), AtFirstSight<KoPrefsDialog>(look),
                            AtFirstSight<AboutDialog>(look), AtFirstSight<PresetMgrWindow>(look),
                            AtFirstSight<KoMessageDialog>(look),
                            AtFirstSight<KoFileChooserDialog>(look)});
        KoRunSaveAsCommand(*a.editor.presets);
        KoRunPreferencesCommand(a.editor, false);
        KoRunAboutDialog(juce::AudioProcessor::wrapperType_LV2);
        KoRunPresetManager(*a.editor.presets);
        KoRunMessageDialog("Save failed", "The preset file could not be written.", {"OK"});
        KoChooseFile("Select file to open", false);
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(painted.size(), 6u);
        for (const auto& [title, share] : painted)
            EXPECT_GE(share, 0.97) << title;
    }
    a.editor.setInterfaceScalePct(100);
}

// A message keeps a path on one line of its own, whatever blank its names
// hold, and the window is as wide as that line needs; Return answers with
// the first button, Escape with the last.
TEST_F(DialogWindows, MessagesShowThePathWholeAndAnswerReturnAndEscape)
{
    const juce::String path =
        "/home/someone/Mastering exports/Album presets/Brimline 6 presets.txt";
    const struct
    {
        const char* how;
        int want;
    } cases[] = {{"return", 0}, {"escape", 1}, {"close", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        juce::StringArray lines;
        ModalScript script({On<KoMessageDialog>(
            [&](KoMessageDialog& d)
            {
                lines = d.getMessageComponent().lines;
                Picture(d, "dialog-message.png");
                const juce::String how(c.how);
                if (how == "return")
                    Key(d, kReturn);
                else if (how == "escape")
                    Key(d, kEscape);
                else
                    Close(d);
            })});
        const int answer = KoRunMessageDialog("File already exists",
                                              "There's already a file called:\n" + path +
                                                  "\nAre you sure you want to overwrite it?",
                                              {"Overwrite", "Cancel"});
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(answer, c.want);
        EXPECT_TRUE(lines.contains(path)) << lines.joinIntoString("|");
    }
}

// Export and Import through the chooser at the interface scale: a name
// typed in a folder writes the file; writing over it asks first, and "Cancel"
// there leaves the file and the chooser as they were; Import reads it back.
TEST_F(DialogWindows, ExportAsksBeforeReplacingAndImportReadsTheFile)
{
    WriteUserPresets({"A", "B"});
    Instance a;
    const juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    const juce::File out = folder.getFile().getChildFile("out.txt");
    auto choose = [&](KoFileChooserDialog& d)
    { ChooseAndReturnLater(d, out, "dialog-file-chooser.png"); };
    bool asked = false;
    ModalScript script({AtFirstSight<KoFileChooserDialog>(choose),
                        AtFirstSight<KoFileChooserDialog>(choose),
                        On<KoMessageDialog>(
                            [&](KoMessageDialog& d)
                            {
                                asked = d.getName() == "File already exists";
                                Key(d, kEscape);
                            }),
                        On<KoFileChooserDialog>([&](KoFileChooserDialog& d) { Close(d); }),
                        AtFirstSight<KoFileChooserDialog>(choose)});
    EXPECT_TRUE(a.editor.presets->RunExport().ok);
    ASSERT_TRUE(out.existsAsFile());
    const juce::MemoryBlock written = FileBytes(out);
    out.setLastModificationTime(juce::Time(2000, 0, 1, 0, 0));
    EXPECT_TRUE(a.editor.presets->RunExport().ok);
    EXPECT_TRUE(asked);
    EXPECT_EQ(FileBytes(out), written);
    EXPECT_EQ(out.getLastModificationTime().getYear(), 2000);
    EXPECT_TRUE(a.editor.presets->RunImport().ok);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(UserNames(a.editor.main), (std::vector<std::string>{"A", "B", "A", "B"}));
}

// Export onto the user preset file (or its lock file) is refused in the
// chooser before it asks whether to replace the file, in a message whose
// sentences wrap at blanks around the whole path, at 100 and 200 %; the
// chooser stays for another choice and the file is untouched.
TEST_F(DialogWindows, ExportRefusesTheUserPresetFileBeforeAskingToReplaceIt)
{
    WriteUserPresets({"A", "B"});
    Instance a;
    const juce::File user = KoGetUserPresetFile();
    const juce::MemoryBlock before = FileBytes(user);
    for (const int percent : {100, 200})
        for (const juce::File& target : {user, user.withFileExtension("txt.lock")})
        {
            SCOPED_TRACE(testing::Message() << percent << " " << target.getFileName());
            a.editor.setInterfaceScalePct(percent);
            juce::String title;
            juce::StringArray lines;
            auto choose = [&](KoFileChooserDialog& d) { ChooseAndReturnLater(d, target); };
            ModalScript script(
                {AtFirstSight<KoFileChooserDialog>(choose),
                 On<KoMessageDialog>(
                     [&](KoMessageDialog& d)
                     {
                         title = d.getName();
                         lines = d.getMessageComponent().lines;
                         if (percent == 200)
                             Picture(d, "dialog-export-refused.png");
                         Key(d, kReturn);
                     }),
                 On<KoFileChooserDialog>([&](KoFileChooserDialog& d) { Close(d); })});
            EXPECT_TRUE(a.editor.presets->RunExport().ok);
            EXPECT_TRUE(script.finished());
            EXPECT_EQ(title, "Save file as");
            EXPECT_TRUE(lines.contains(target.getFullPathName())) << lines.joinIntoString("|");
            EXPECT_TRUE(lines.contains("Choose another file.")) << lines.joinIntoString("|");
            EXPECT_EQ(FileBytes(user), before);
        }
    a.editor.setInterfaceScalePct(100);
}
