#include "KoPluginMenuBar.h"

#include "AboutDialog.h"
#include "KoDialogOwner.h"
#include "KoEditor.h"
#include "KoFolders.h"
#include "KoMessageDialog.h"
#include "KoPluginDef.h"
#include "KoPluginPresetMgr.h"
#include "KoPrefsDialog.h"
#include "KoPresetMgr.h"
#include "KoPresetName.h"
#include "KoProcessor.h"
#include "KoUserManual.h"
#include "PresetMgrWindow.h"
#include "SaveAsDialog.h"
#include "log/KoLog.h"

#include <utility>

namespace
{
const char kTag[] = "KoPluginMenuBar";

// Rows of the table; the name text has no strip, so the buttons after it use
// the strip one before their row.
enum
{
    kBypassRow,
    kUndoRow,
    kCopyRow,
    kBankARow,
    kBankBRow,
    kPreviousRow,
    kNameRow,
    kNextRow,
    kPresetRow,
    kToolsRow,
    kNumRows
};

std::array<KoImageStrip, 9> LoadStrips(const KoMenuBarRow* layout)
{
    std::array<KoImageStrip, 9> strips;
    size_t s = 0;
    for (int row = 0; row < kNumRows; ++row)
    {
        if (row == kNameRow)
            continue;
        strips[s++].load(KoGetPlugGuiPath(layout[row].imageFile), 1, layout[row].frames);
    }
    return strips;
}

// Calls a copy of f: a modal window inside it may see the toolbar, and f
// with it, destroyed.
template <typename F, typename... Args>
auto RunCopy(const F& f, Args&&... args)
{
    F copy = f;
    return copy(std::forward<Args>(args)...);
}

void Log3(const char* word)
{
    if (gKoLogLevel >= 3)
        KoLog3(kTag, "%s", word);
}
} // namespace

const KoMenuBarRow gRi6MenuBarDef[10] = {
    {"Kovaro_STANDARDS_TB_BYPASS.png", 0, 0, 47, 30, 4},
    {"Kovaro_STANDARDS_TB_UNDO.png", 47, 0, 41, 30, 2},
    {"Kovaro_STANDARDS_TB_COPY.png", 87, 0, 41, 30, 2},
    {"Kovaro_STANDARDS_TB_CACHE_A.png", 127, 0, 21, 30, 4},
    {"Kovaro_STANDARDS_TB_CACHE_B.png", 147, 0, 21, 30, 4},
    {"Kovaro_STANDARDS_TB_PREVIOUS.png", 167, 0, 21, 30, 2},
    {"", 187, 6, 110, 18, 0},
    {"Kovaro_STANDARDS_TB_NEXT.png", 297, 0, 21, 30, 2},
    {"Kovaro_STANDARDS_TB_PRESET_2st.png", 316, 0, 41, 30, 2},
    {"Kovaro_STANDARDS_TB_TOOLS_2st.png", 356, 0, 41, 30, 2},
};

KoPluginMenuBar::KoPluginMenuBar(KoPluginPresetMgr& pm, KoEditor& ed, KoFontStrip* f,
                                 const KoMenuBarRow* l)
    : layout(l), presetMgr(&pm), editor(&ed), processor(&ed.processor), strips(LoadStrips(l)),
      font(f), nameText(f), bypassButton(&strips[0]), undoButton(&strips[1]),
      copyButton(&strips[2]), bankAButton(&strips[3]), bankBButton(&strips[4]),
      previousButton(&strips[5]), nextButton(&strips[6]), presetButton(&strips[7]),
      toolsButton(&strips[8])
{
    showMenu = [](const juce::PopupMenu& menu, juce::Button& from) {
        return juce::PopupMenu(menu).showMenu(
            juce::PopupMenu::Options().withTargetComponent(&from));
    };
    // Not tied to the toolbar: the host may close the editor first.
    showMessage = [](const juce::String& title, const juce::String& message)
    { KoShowMessageAsync(title, message); };
    runAbout = [this] { KoRunAboutDialog(processor->wrapperType); };
    runPreferences = [this](bool showLogging)
    { return KoRunPreferencesCommand(*editor, showLogging).result; };
    runSaveAs = [this] { return KoRunSaveAsCommand(*presetMgr, this).result; };
    runPresetManager = [this] { return KoRunPresetManager(*presetMgr, this).result; };
    runImport = [this] { return presetMgr->RunImport(); };
    runExport = [this] { return presetMgr->RunExport(); };

    nameText.setHJust(1);
    for (auto* b :
         {&bypassButton, &undoButton, &copyButton, &bankAButton, &bankBButton, &previousButton,
          &nextButton, static_cast<KoImageButton*>(&presetButton), &toolsButton})
        b->setClickingTogglesState(true);
    presetButton.setTriggeredOnMouseDown(true);
    toolsButton.setTriggeredOnMouseDown(true);

    for (juce::Component* c : children())
    {
        addAndMakeVisible(c);
        if (auto* b = dynamic_cast<juce::Button*>(c))
            b->addListener(this);
    }
    bankAButton.setToggleState(presetMgr->GetCurBankIndex() == 0, juce::dontSendNotification);
    bankBButton.setToggleState(presetMgr->GetCurBankIndex() == 1, juce::dontSendNotification);
    updateBypassButton();
    startTimer(kNameRefreshMs);
}

KoPluginMenuBar::~KoPluginMenuBar()
{
    stopTimer();
}

std::array<juce::Component*, 10> KoPluginMenuBar::children() noexcept
{
    return {&bypassButton,   &undoButton, &copyButton, &bankAButton,  &bankBButton,
            &previousButton, &nameText,   &nextButton, &presetButton, &toolsButton};
}

void KoPluginMenuBar::paint(juce::Graphics&) {}

void KoPluginMenuBar::resized()
{
    const auto list = children();
    for (int row = 0; row < kNumRows; ++row)
        list[(size_t)row]->setBounds(layout[row].x, layout[row].y, layout[row].width,
                                     layout[row].height);
}

void KoPluginMenuBar::timerCallback()
{
    for (KoPresetMgr* g : presetMgr->GetGroups())
        g->UpdatePresetName();
    const p_tag* bank = presetMgr->GetCurBank();
    const char* name = bank != nullptr ? bank->name : nullptr;
    const juce::String text = KoPresetNameToString(name);
    if (text == nameText.text)
        return;
    if (gKoLogLevel >= 3)
        KoLog3(kTag, "preset name changing from %s to %s", nameText.text.toRawUTF8(),
               text.toRawUTF8());
    nameText.text = text;
    nameText.repaint();
}

void KoPluginMenuBar::updateBypassButton()
{
    const int enable = gKoPluginDef.enableParamIndex;
    KoParameter* p = processor->getHostParameter(enable);
    if (p == nullptr)
        return;
    float c;
    {
        // The host parameter answers from the effect's view, which a
        // re-creation on another thread sets up again under this lock.
        const juce::ScopedLock sl(processor->callbackLock);
        c = p->getValue();
    }
    bypassButton.setToggleState(c == 0.0f, juce::dontSendNotification);
}

void KoPluginMenuBar::buttonClicked(juce::Button* b)
{
    KoPresetMgr* main = presetMgr->GetMainGroup();
    if (b == &bypassButton)
    {
        Log3("doBypassButton");
        // "Enable" is 0 while bypassed; the click has set the toggle already.
        const int enable = gKoPluginDef.enableParamIndex;
        if (enable >= 0)
            editor->putParam(enable, bypassButton.getToggleState() ? 0.0f : 1.0f);
    }
    else if (b == &undoButton)
    {
        Log3("doUndoButton");
        presetMgr->Undo();
        undoButton.setToggleState(false, juce::dontSendNotification);
    }
    else if (b == &copyButton)
    {
        Log3("doCopyButton");
        presetMgr->CopyBank();
        copyButton.setToggleState(false, juce::dontSendNotification);
    }
    else if (b == &bankAButton || b == &bankBButton)
    {
        const int bank = b == &bankAButton ? 0 : 1;
        Log3(bank == 0 ? "doBankAButton" : "doBankBButton");
        presetMgr->SelectBank(bank);
        // Whatever the click did, the two show the current bank.
        bankAButton.setToggleState(presetMgr->GetCurBankIndex() == 0, juce::dontSendNotification);
        bankBButton.setToggleState(presetMgr->GetCurBankIndex() == 1, juce::dontSendNotification);
    }
    else if (b == &previousButton)
    {
        Log3("doLeftArrowButton");
        if (main != nullptr)
            main->PreviousPreset();
        previousButton.setToggleState(false, juce::dontSendNotification);
    }
    else if (b == &nextButton)
    {
        Log3("doRightArrowButton");
        if (main != nullptr)
            main->NextPreset();
        nextButton.setToggleState(false, juce::dontSendNotification);
    }
    else if (b == &presetButton || b == &toolsButton)
    {
        const bool preset = b == &presetButton;
        Log3(preset ? "doPresetButton" : "doToolsButton");
        // Another program (another plug-in format in the same host, which
        // has a change broadcast of its own) may have saved since the last
        // read: the menu shows the file as it is.
        if (preset)
            presetMgr->RefreshUserPresets();
        const juce::PopupMenu menu = preset ? buildPresetMenu() : buildToolsMenu();
        // The host may close the editor while the menu runs.
        juce::Component::SafePointer<KoPluginMenuBar> alive(this);
        const int result = RunCopy(showMenu, menu, *b);
        if (alive == nullptr)
            return;
        // What the menu covered: the editor's part now, the host's in the
        // host's own loop, which a dialog run at once would hold up.
        editor->repaint();
        const bool opensWindow = preset ? result >= kFirstCommandId && result != kSaveId
                                        : result == kAboutId || result == kPrefsId;
        if (!opensWindow)
        {
            if (preset)
                presetMenuCallback(result);
            else
                toolsMenuCallback(result);
            return;
        }
        launchCommand(preset, result);
    }
}

void KoPluginMenuBar::launchCommand(bool preset, int result)
{
    // The command runs once the menu's window has gone and the host has had
    // its turn to repaint what the menu covered: a dialog's modal loop entered
    // from inside the menu's own callback keeps the host's loop from running
    // while the dialog is up, and with it the host's repaint.
    juce::Component::SafePointer<KoPluginMenuBar> alive(this);
    juce::Timer::callAfterDelay(kCommandDelayMs,
                                [alive, preset, result]
                                {
                                    if (alive == nullptr)
                                        return;
                                    if (preset)
                                        alive->presetMenuCallback(result);
                                    else
                                        alive->toolsMenuCallback(result);
                                });
}

juce::PopupMenu KoPluginMenuBar::buildPresetMenu() const
{
    juce::PopupMenu factory, user, menu;
    KoPresetMgr* main = presetMgr->GetMainGroup();
    int factoryCount = 0;
    bool userPresets = false;
    bool canSave = false;
    if (main != nullptr)
    {
        factoryCount = main->GetNumFactory();
        const int ticked = main->nameModified ? -1 : main->curPreset;
        for (int i = 0; i < factoryCount; ++i)
            factory.addItem(i + 1, KoPresetNameToString(main->factoryList[(size_t)i]->name), true,
                            i == ticked);
        const auto& list = main->GetUserList();
        for (size_t j = 0; j < list.size(); ++j)
        {
            const int index = factoryCount + (int)j;
            if (index + 1 >= kFirstCommandId)
                break;
            user.addItem(index + 1, KoPresetNameToString(list[j]->name), true, index == ticked);
        }
        userPresets = !list.empty();
        canSave = main->curPreset >= factoryCount && main->name != nullptr && main->name[0] != 0 &&
                  main->nameModified;
    }
    menu.addSubMenu("Factory", factory, true);
    menu.addSubMenu("User", user, true);
    menu.addItem(kSaveAsId, "Save As...", true);
    menu.addItem(kSaveId, "Save", canSave);
    menu.addItem(kImportId, "Import...", true);
    menu.addItem(kExportId, "Export...", true);
    menu.addItem(kManagerId, "User Preset Manager", userPresets);
    return menu;
}

juce::PopupMenu KoPluginMenuBar::buildToolsMenu() const
{
    juce::PopupMenu menu;
    menu.addItem(kAboutId, "About", true);
    menu.addItem(kManualId, "Open User Manual", true);
    menu.addItem(kPrefsId, "Preferences", true);
    return menu;
}

void KoPluginMenuBar::presetMenuCallback(int result)
{
    if (gKoLogLevel >= 3)
        KoLog3(kTag, "presetMenuCallback %d", result);
    // The windows below run modal loops, in which the host may close the
    // editor: each runs from a copy and ends when the toolbar goes, and
    // nothing of ours is touched after one unless the toolbar is still there.
    const KoDialogOwnerScope scope(this);
    juce::Component::SafePointer<KoPluginMenuBar> alive(this);
    KoPresetMgr* main = presetMgr->GetMainGroup();
    const char* title = nullptr;
    KoPresetResult done;
    if (result >= 1 && result < kFirstCommandId)
    {
        if (main != nullptr)
            main->SelectPreset(result - 1);
    }
    else if (result == kSaveAsId)
    {
        title = "Save As";
        done = RunCopy(runSaveAs);
    }
    else if (result == kSaveId)
    {
        title = "Save";
        done = presetMgr->SaveCurrentPreset();
    }
    else if (result == kImportId)
    {
        title = "Import";
        done = RunCopy(runImport);
    }
    else if (result == kExportId)
    {
        title = "Export";
        done = RunCopy(runExport);
    }
    else if (result == kManagerId)
    {
        title = "User Preset Manager";
        done = RunCopy(runPresetManager);
    }
    if (alive == nullptr)
        return;
    if (title != nullptr)
        report(title, done);
    presetButton.setToggleState(false, juce::dontSendNotification);
}

void KoPluginMenuBar::toolsMenuCallback(int result)
{
    const KoDialogOwnerScope scope(this);
    juce::Component::SafePointer<KoPluginMenuBar> alive(this);
    if (result == kAboutId)
    {
        Log3("doAbout");
        RunCopy(runAbout);
    }
    else if (result == kManualId)
    {
        // The command the user reaches for when in doubt never stays silent.
        const juce::File manual =
            processor->config != nullptr ? processor->config->GetUserManual() : juce::File();
        KoOpenUserManual(manual, manualOpener,
                         [this](const juce::String& message)
                         { showMessage("Open User Manual failed", message); });
    }
    else if (result == kPrefsId)
    {
        Log3("doPrefs");
        const bool showLogging = juce::ModifierKeys::currentModifiers.isAltDown();
        const KoPresetResult done = RunCopy(runPreferences, showLogging);
        if (alive != nullptr)
            report("Preferences", done);
    }
    if (alive != nullptr)
        toolsButton.setToggleState(false, juce::dontSendNotification);
}

void KoPluginMenuBar::report(const char* title, const KoPresetResult& result)
{
    if (result.ok && result.message.empty())
        return;
    // Done but with something to hear of (presets kept in a backup): the
    // command's own name, without "failed".
    showMessage(result.ok ? juce::String(title) : juce::String(title) + " failed",
                juce::String::fromUTF8(result.message.c_str()));
}
