#pragma once

#include "KoDocumentOpener.h"
#include "KoImageButton.h"
#include "KoImageStrip.h"
#include "KoPresetBanks.h"
#include "KoPresetMenuButton.h"
#include "KoStaticText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

class KoEditor;
class KoFontStrip;
class KoPluginPresetMgr;
class KoProcessor;

// One child of the toolbar: its film strip (none for the name text) with its
// frame count, and its bounds in the toolbar's own coordinates.
struct KoMenuBarRow
{
    const char* imageFile;
    int32_t x, y, width, height, frames;
};

// The product's toolbar, one row per child: bypass, undo, copy, bank A,
// bank B, previous, the preset name, next, the preset menu, the tools menu.
extern const KoMenuBarRow gRi6MenuBarDef[10];

// The strip of buttons along the top of the editor. It turns clicks into the
// preset manager's bank commands and the main preset group's preset loads,
// runs the preset and tools menus and their commands, and shows the current
// bank's name, refreshed every 100 ms. The product editor builds it after
// its preset manager, places it and destroys it before the preset manager.
// Message thread only.
//
// The menus are built apart from being shown, and run their commands from
// an id, so that both can be exercised without a modal loop; what opens a
// window (the menus, the dialogs, the file choosers, the message that reports
// a failed command) goes through the replaceable functions below.
class KoPluginMenuBar : public juce::Component, public juce::Button::Listener, public juce::Timer
{
public:
    // Preset menu ids: a preset's is its index in the main group plus 1; the
    // commands lie above any id a preset can have, however many there are.
    enum PresetMenuId
    {
        kFirstCommandId = 1 << 30,
        kSaveAsId = kFirstCommandId,
        kSaveId,
        kImportId,
        kExportId,
        kManagerId
    };
    enum ToolsMenuId
    {
        kAboutId = 1,
        kManualId = 5,
        kPrefsId = 6
    };
    static constexpr int kNameRefreshMs = 100;
    // How long a chosen command waits after its menu closed (see
    // launchCommand).
    static constexpr int kCommandDelayMs = 50;

    // Loads the strips from the product's gui folder (a missing image leaves
    // its button without picture), builds and adds the children, shows the
    // bypass button as "Enable" stands and starts the name refresh.
    KoPluginMenuBar(KoPluginPresetMgr& presetMgr, KoEditor& editor, KoFontStrip* font,
                    const KoMenuBarRow* layout = gRi6MenuBarDef);
    ~KoPluginMenuBar() override;

    //==========================================================================
    // Draws nothing: the buttons and the name cover the toolbar.
    void paint(juce::Graphics& g) override;
    // Each child gets the bounds of its row.
    void resized() override;
    // The name refresh: recomputes the groups' names and shows the current
    // bank's.
    void timerCallback() override;
    void buttonClicked(juce::Button* b) override;

    //==========================================================================
    // The preset menu as it stands now: "Factory" and "User" submenus, then
    // the commands.
    juce::PopupMenu buildPresetMenu() const;
    // "About", "Open User Manual", "Preferences".
    juce::PopupMenu buildToolsMenu() const;
    // Runs a preset menu choice (0: dismissed) and releases the preset button.
    void presetMenuCallback(int result);
    // Runs a tools menu choice (0: dismissed) and releases the tools button.
    void toolsMenuCallback(int result);
    // Runs a menu's chosen command that opens a window (preset or tools menu)
    // a little later from the message loop, once the menu's window is gone and the host has
    // repainted what it covered; nothing when the toolbar is gone by then.
    void launchCommand(bool preset, int result);
    // Shows the bypass button pressed when "Enable" is 0, read from the
    // host parameter as it stands now.
    void updateBypassButton();

    //==========================================================================
    // What the commands open, each modal on the message thread. Tests put in
    // their own; the defaults are the real windows.

    // Shows a menu from a button; the chosen id, 0 when dismissed.
    std::function<int(const juce::PopupMenu& menu, juce::Button& from)> showMenu;
    // Tells the user that a command failed, or what a done one has to tell.
    std::function<void(const juce::String& title, const juce::String& message)> showMessage;
    // The About window.
    std::function<void()> runAbout;
    // The Preferences window, with the logging row when asked; after OK the
    // editor applies the settings. Each of the commands below reports a
    // failure to show, and is ok when cancelled.
    std::function<KoPresetResult(bool showLogging)> runPreferences;
    // Save As: asks for a name and saves the current bank under it.
    std::function<KoPresetResult()> runSaveAs;
    // The User Preset Manager.
    std::function<KoPresetResult()> runPresetManager;
    // Import and Export through a file chooser.
    std::function<KoPresetResult()> runImport;
    std::function<KoPresetResult()> runExport;

    //==========================================================================
    const KoMenuBarRow* layout;
    KoPluginPresetMgr* presetMgr;
    KoEditor* editor;
    KoProcessor* processor;
    // The nine buttons' strips, in table order without the name text.
    std::array<KoImageStrip, 9> strips;
    KoFontStrip* font;
    KoStaticText nameText;
    KoImageButton bypassButton;
    KoImageButton undoButton;
    KoImageButton copyButton;
    KoImageButton bankAButton;
    KoImageButton bankBButton;
    KoImageButton previousButton;
    KoImageButton nextButton;
    KoPresetMenuButton presetButton;
    KoImageButton toolsButton;
    // "Open User Manual" hands the manual to it; a failure it reports late
    // goes with the toolbar when the editor closes first.
    KoDocumentOpener manualOpener;

private:
    // The children in table order, the name text at row 6.
    std::array<juce::Component*, 10> children() noexcept;
    // Shows a failed command's message, or what a done command has to tell;
    // nothing for a plain success.
    void report(const char* title, const KoPresetResult& result);
};
