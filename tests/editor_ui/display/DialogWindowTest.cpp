// The dialogs in real windows, run by the commands the menus call: each one
// opens, Return acts as OK, and the close button (or Escape) as Cancel. A
// script acts on the windows from inside their modal loops.
#include "AboutDialog.h"
#include "DialogFixture.h"
#include "KoPrefsDialog.h"
#include "LogCapture.h"
#include "PresetMgrWindow.h"
#include "RenameDialog.h"
#include "SaveAsDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace ui;

namespace
{
// Steps run one after the other on the message thread while the code under
// test sits in a modal loop; each step waits until it can act.
class ModalScript : private juce::Timer
{
public:
    using Step = std::function<bool()>; // true once it has acted

    explicit ModalScript(std::vector<Step> s) : steps(std::move(s)) { startTimer(20); }
    ~ModalScript() override { stopTimer(); }
    bool finished() const { return next == steps.size(); }

private:
    void timerCallback() override
    {
        if (finished())
            return stopTimer();
        if (steps[next]())
        {
            ++next;
            waited = 0;
        }
        else if (++waited > 500)
        {
            ADD_FAILURE() << "step " << next << " never found its window";
            stopTimer();
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        }
    }

    std::vector<Step> steps;
    size_t next = 0;
    int waited = 0;
};

// A nested dialog that has ended its loop stays on the desktop until the code
// that ran it has read it and deleted it.
bool OtherWindowsUp(juce::Component* w)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* c = desktop.getComponent(i);
        if (c != w && dynamic_cast<juce::ResizableWindow*>(c) != nullptr &&
            !c->isCurrentlyModal(false))
            return true;
    }
    return false;
}

// A step on the top modal window once it is a W, showing, with the keyboard
// focus inside it. Without a window manager nothing gives a new window the
// X input focus: the step asks for it, as a window manager would give it.
template <class W>
ModalScript::Step On(std::function<void(W&)> act)
{
    return [act]
    {
        auto* w = dynamic_cast<W*>(juce::Component::getCurrentlyModalComponent());
        if (w == nullptr || !w->isShowing() || OtherWindowsUp(w))
            return false;
        auto* focus = juce::Component::getCurrentlyFocusedComponent();
        if (focus == nullptr || !(focus == w || w->isParentOf(focus)))
        {
            w->toFront(true);
            return false;
        }
        act(*w);
        return true;
    };
}

void Key(juce::Component& w, const juce::KeyPress& k)
{
    w.getPeer()->handleKeyPress(k);
}

void Type(juce::Component& w, const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        Key(w, juce::KeyPress((int)c, juce::ModifierKeys(), c));
    }
}

const juce::KeyPress kReturn(juce::KeyPress::returnKey);
const juce::KeyPress kEscape(juce::KeyPress::escapeKey);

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

void Close(juce::DocumentWindow& w)
{
    w.getCloseButton()->triggerClick();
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
        juce::Desktop::getInstance().setGlobalScaleFactor(1.0f);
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
