// The toolbar in a real window: its menus and the windows its commands open
// run their own modal loops, which a timer inside the loop inspects and ends.
#include "AboutDialog.h"
#include "KoPrefsDialog.h"
#include "MenuBarEditor.h"
#include "MessagePump.h"
#include "PresetMgrWindow.h"
#include "SaveAsDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace ui;

namespace
{
// Waits, inside whatever modal loop runs, for a modal component and hands it
// to act once; act must end it.
class ModalWatcher : private juce::Timer
{
public:
    explicit ModalWatcher(std::function<void(juce::Component&)> a) : act(std::move(a))
    {
        startTimer(50);
    }
    ~ModalWatcher() override { stopTimer(); }
    int seen = 0;

private:
    void timerCallback() override
    {
        juce::Component* modal = juce::Component::getCurrentlyModalComponent();
        if (modal == nullptr || !modal->isShowing())
            return;
        stopTimer();
        ++seen;
        act(*modal);
    }
    std::function<void(juce::Component&)> act;
};

class MenuBarWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
        KoGetUserPresetFile().deleteFile();
        editor = std::make_unique<MenuBarEditor>(proc);
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        Pump();
        ASSERT_TRUE(editor->isShowing());
    }
    void TearDown() override
    {
        editor.reset();
        KoGetUserPresetFile().deleteFile();
    }

    Ri6Processor proc;
    std::unique_ptr<MenuBarEditor> editor;
};
} // namespace

TEST_F(MenuBarWindowTest, PressOpensTheMenusAndADismissedMenuChangesNothing)
{
    KoPluginMenuBar& bar = *editor->bar;
    for (KoImageButton* b : {static_cast<KoImageButton*>(&bar.presetButton), &bar.toolsButton})
    {
        SCOPED_TRACE(b == &bar.presetButton ? "preset" : "tools");
        // JUCE closes a menu at once while no window of the process has the
        // focus, which a server without a window manager may move about as
        // the menu's window appears: then the press is tried again.
        bool dismissed = false;
        for (int attempt = 0; attempt < 5 && !dismissed; ++attempt)
        {
            editor->toFront(true);
            for (int i = 0; i < 40 && !editor->getPeer()->isFocused(); ++i)
                Pump(50);
            ModalWatcher watcher([&](juce::Component&)
                                 { dismissed = juce::PopupMenu::dismissAllActiveMenus(); });
            const auto at = b->getLocalBounds().getCentre().toFloat();
            juce::Component& c = *b;
            c.mouseDown(Mouse(*b, at, at)); // returns when the menu has closed
            EXPECT_FALSE(b->getToggleState());
            c.mouseUp(Mouse(*b, at, at));
            EXPECT_FALSE(b->getToggleState());
        }
        EXPECT_TRUE(dismissed);
    }
    EXPECT_EQ(editor->main.curPreset, 0);
    EXPECT_EQ(editor->presetLoads, 0);
}

// Each command opens its own window; what the window returns is carried out.
TEST_F(MenuBarWindowTest, CommandsOpenTheirWindows)
{
    KoPluginMenuBar& bar = *editor->bar;
    std::vector<std::string> messages;
    bar.showMessage = [&](const juce::String& t, const juce::String& m)
    { messages.push_back((t + ": " + m).toStdString()); };

    {
        ModalWatcher about(
            [](juce::Component& m)
            {
                EXPECT_NE(dynamic_cast<AboutDialog*>(&m), nullptr);
                m.exitModalState(0);
            });
        bar.toolsMenuCallback(KoPluginMenuBar::kAboutId);
        EXPECT_EQ(about.seen, 1);
    }
    {
        // With Alt held the window offers the log level as well.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
        int height = 0;
        ModalWatcher prefs(
            [&](juce::Component& m)
            {
                auto* d = dynamic_cast<KoPrefsDialog*>(&m);
                EXPECT_NE(d, nullptr);
                if (d != nullptr)
                    height = d->getContentComponent()->getHeight();
                m.exitModalState(0);
            });
        bar.toolsMenuCallback(KoPluginMenuBar::kPrefsId);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        EXPECT_EQ(height, 148);
    }
    {
        ModalWatcher saveAs(
            [](juce::Component& m)
            {
                auto* d = dynamic_cast<KoNameDialog*>(&m);
                ASSERT_NE(d, nullptr);
                d->getNameComponent().presetName.setText("Typed");
                m.exitModalState(1);
            });
        bar.presetMenuCallback(KoPluginMenuBar::kSaveAsId);
        ASSERT_EQ(editor->main.GetNumUser(), 1);
        EXPECT_STREQ(editor->main.GetUserList()[0]->name, "Typed");
        EXPECT_EQ(editor->main.curPreset, 6);
    }
    {
        ModalWatcher manager(
            [](juce::Component& m)
            {
                EXPECT_NE(dynamic_cast<PresetMgrWindow*>(&m), nullptr);
                m.exitModalState(1);
            });
        bar.presetMenuCallback(KoPluginMenuBar::kManagerId);
        EXPECT_EQ(manager.seen, 1);
        EXPECT_EQ(editor->main.GetNumUser(), 1);
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(bar.presetButton.getToggleState());
    EXPECT_FALSE(bar.toolsButton.getToggleState());
}
