// Keyboard focus mode in a real window: the value texts of the product's
// layout, Tab and Shift+Tab through the window's key handling, and the
// background panel.
#include "EditorUiFixture.h"
#include "KoBackgroundImageComponent.h"
#include "KoEditText.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ui;

namespace
{
// Fixture with a shown ProbeEditor window holding three KoEditText bound to proc's parameters and
// a background panel sized to the layout. Each test starts with the window on the desktop, fronted
// and pumped, so focus and key handling go through a real peer.
class FocusWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Without an X server no peer can be made, so every test here is skipped rather than
        // failed.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
        editor = std::make_unique<ProbeEditor>(proc);
        // The product's three value texts, in its focus order.
        const struct
        {
            // Parameter the text is bound to, then its bounds in the layout's pixels.
            int param, x, y, w, h;
        } rows[] = {{kThreshold, 19, 261, 70, 15},
                    {kOutput, 106, 261, 70, 15},
                    {kRelease, 190, 261, 38, 15}};
        for (const auto& r : rows)
        {
            // The push order fixes the indices the tests use: texts[0] is Threshold, texts[1]
            // Output, texts[2] Release.
            texts.push_back(std::make_unique<KoEditText>(editor.get(), &font, &font));
            texts.back()->setBounds(r.x, r.y, r.w, r.h);
            texts.back()->bind(&proc, r.param);
        }
        // As a keyboard focus container the editor keeps Tab and Shift+Tab traversal among its own
        // children. This is what makes focus wrap from the last text back to the first.
        editor->setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
        panel = std::make_unique<KoBackgroundImageComponent>(editor.get());
        panel->setBounds(0, 0, 561, 295);
        editor->getContent().addAndMakeVisible(*panel);
        // Behind its siblings the panel paints as the background and lies under the texts.
        panel->toBack();
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        editor->toFront(true);
        // Pumping lets the peer be created and shown before the asserts check it.
        Pump();
        ASSERT_NE(editor->getPeer(), nullptr);
        ASSERT_TRUE(editor->isShowing());
    }

    void TearDown() override
    {
        // The texts and panel were handed the editor, so they are destroyed before it.
        texts.clear();
        panel.reset();
        editor.reset();
    }

    void Click(juce::Component& c)
    {
        // Only a mouseDown at the centre is sent, straight to the component; the pump lets any
        // posted focus changes run.
        const auto at = c.getLocalBounds().getCentre().toFloat();
        c.mouseDown(Mouse(c, at, at));
        Pump(20);
    }

    void Key(const juce::KeyPress& k)
    {
        // Going through the peer's key handling, rather than the component's keyPressed, runs the
        // window's focus traversal and the focused component's own handling.
        editor->getPeer()->handleKeyPress(k);
        Pump(20);
    }

    KoEditText* Focused() const
    {
        // Null when nothing has focus or the focused component is not a value text.
        return dynamic_cast<KoEditText*>(juce::Component::getCurrentlyFocusedComponent());
    }

    Ri6Processor proc;
    KoFontStrip font{FontFile()};
    std::unique_ptr<ProbeEditor> editor;
    std::vector<std::unique_ptr<KoEditText>> texts;
    std::unique_ptr<KoBackgroundImageComponent> panel;
};
} // namespace

TEST_F(FocusWindowTest, TabAndShiftTabWrapThroughTheTexts)
{
    // Before any click no text takes keyboard focus; the click on texts[0] turns focus mode on for
    // all three.
    for (auto& t : texts)
        EXPECT_FALSE(t->getWantsKeyboardFocus());
    Click(*texts[0]);
    ASSERT_EQ(Focused(), texts[0].get());
    for (auto& t : texts)
        EXPECT_TRUE(t->getWantsKeyboardFocus());

    const juce::KeyPress tab(juce::KeyPress::tabKey);
    const juce::KeyPress backTab(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    const struct
    {
        juce::KeyPress key;
        int to;
    } steps[] = {{tab, 1},     {tab, 2},     {tab, 0},    {backTab, 2},
                 {backTab, 1}, {backTab, 0}, {backTab, 2}};
    for (const auto& s : steps)
    {
        Key(s.key);
        KoEditText* f = Focused();
        ASSERT_EQ(f, texts[(size_t)s.to].get());
        // Each step must leave only the new text flagged focused, with its whole non-empty text
        // selected.
        EXPECT_TRUE(f->focused);
        EXPECT_EQ(f->selStart, 0);
        EXPECT_EQ(f->selEnd, f->text.length());
        EXPECT_GT(f->text.length(), 0);
        for (auto& t : texts)
            EXPECT_EQ(t->focused, t.get() == f);
    }
}

TEST_F(FocusWindowTest, BackgroundClickCommitsAndLeavesFocusMode)
{
    // The listener records each parameter change, so the commit can be counted as exactly one.
    HostEar ear;
    proc.addListener(&ear);
    Click(*texts[1]);
    ASSERT_EQ(Focused(), texts[1].get());
    Key(juce::KeyPress(juce::KeyPress::tabKey)); // to Release, all selected
    ASSERT_EQ(Focused(), texts[2].get());
    // Release was reached by Tab with everything selected, so "300" replaces the shown value.
    for (const char c : {'3', '0', '0'})
        Key(juce::KeyPress(c, juce::ModifierKeys(), (juce::juce_wchar)c));
    EXPECT_EQ(texts[2]->text, "300");

    // Clicking the panel must clear focus, commit 300 to Release, reformat the text, and switch
    // focus mode off for every text.
    Click(*panel);
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), nullptr);
    EXPECT_NEAR(proc.getParamValue(kRelease), 300.0f, 1e-2f);
    EXPECT_EQ(texts[2]->text, DisplayText(proc, kRelease));
    EXPECT_EQ(ear.changes.size(), 1u);
    for (auto& t : texts)
    {
        EXPECT_FALSE(t->getWantsKeyboardFocus());
        EXPECT_FALSE(t->focused);
    }

    // A following Tab reaches no value text.
    Key(juce::KeyPress(juce::KeyPress::tabKey));
    EXPECT_EQ(Focused(), nullptr);
    proc.removeListener(&ear);
}

TEST_F(FocusWindowTest, ReturnCommitsAndLeavesFocusMode)
{
    Click(*texts[0]);
    ASSERT_EQ(Focused(), texts[0].get());
    // Called directly with the Tab cause to get the same whole selection Tab gives, so "-20"
    // replaces the value.
    texts[0]->focusGained(juce::Component::focusChangedByTabKey); // select all
    for (const char c : {'-', '2', '0'})
        Key(juce::KeyPress(c, juce::ModifierKeys(), (juce::juce_wchar)c));
    // Return commits the typed value and leaves focus mode with nothing focused.
    Key(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_NEAR(proc.getParamValue(kThreshold), -20.0f, 1e-3f);
    EXPECT_EQ(Focused(), nullptr);
    for (auto& t : texts)
        EXPECT_FALSE(t->getWantsKeyboardFocus());
}
