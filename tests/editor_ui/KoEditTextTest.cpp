/*
 * Tests KoEditText, a text field that edits one processor parameter through a KoEditor. The
 * fixture builds a processor, a normal and a selected font strip, a ProbeEditor, and two texts
 * bound to kRelease and kOutput, with a HostEar counting parameter changes and gesture begins and
 * ends. The tests cover joining the editor, committing typed values, keeping the value when no
 * number is typed, editing keys, disabled input, caret placement by mouse, and painting.
 */
#include "KoEditText.h"
#include "EditorUiFixture.h"

#include <gtest/gtest.h>

using namespace ui;

namespace
{
// A key code of 0 for the character models a key that types nothing, such as an arrow or a
// function key.
juce::KeyPress Key(int code, int mods = 0, juce::juce_wchar ch = 0)
{
    return juce::KeyPress(code, juce::ModifierKeys(mods), ch);
}

// Key code and text character are the same byte, as for a plain printable key.
juce::KeyPress Char(char c)
{
    return juce::KeyPress(c, juce::ModifierKeys(), (juce::juce_wchar)c);
}

class EditTextTest : public testing::Test
{
protected:
    // Members are built in declaration order (proc, fonts, editor, texts, ear), so the editor
    // exists before the texts that join it.
    EditTextTest()
        : normal(FontFile()), selected(FontFile(10, 0xC0)), editor(proc),
          release(&editor, &normal, &selected), output(&editor, &normal, &selected)
    {
        // The output text sits left of the release text, yet the first test expects release first
        // in focus order, so that order follows construction, not position.
        release.setBounds(190, 261, 38, 15);
        output.setBounds(106, 261, 70, 15);
        release.bind(&proc, kRelease);
        output.bind(&proc, kOutput);
        proc.addListener(&ear);
    }
    // The listener is removed in the body, before any member is destroyed.
    ~EditTextTest() override { proc.removeListener(&ear); }

    // Each typed character must report itself handled.
    void Type(KoEditText& t, const char* s)
    {
        for (; *s != 0; ++s)
            EXPECT_TRUE(t.keyPressed(Char(*s)));
    }

    Ri6Processor proc;
    KoFontStrip normal;
    KoFontStrip selected;
    ProbeEditor editor;
    KoEditText release;
    KoEditText output;
    HostEar ear;
};
} // namespace

TEST_F(EditTextTest, JoinsTheEditorAndShowsItsParameter)
{
    // A text joins the editor's focusable list when it is built, in construction order.
    EXPECT_EQ(editor.getFocusableTexts(), juce::Array<KoEditText*>({&release, &output}));
    EXPECT_EQ(release.getExplicitFocusOrder(), 1);
    EXPECT_EQ(output.getExplicitFocusOrder(), 2);
    EXPECT_EQ(release.getParentComponent(), &editor.getContent());
    EXPECT_TRUE(release.isVisible());
    // A text wants keyboard focus only while the editor is in focus mode.
    EXPECT_FALSE(release.getWantsKeyboardFocus());
    EXPECT_EQ(release.text, DisplayText(proc, kRelease));
    EXPECT_EQ(editor.getControlParameterIndex(release), kRelease);
    {
        // Built with the editor, this text joins the list, and destroying it at the end of the
        // block must take it out again.
        KoEditText gone(&editor, &normal, &selected);
        EXPECT_EQ(editor.getFocusableTexts().size(), 3);
    }
    EXPECT_EQ(editor.getFocusableTexts().size(), 2);
}

TEST_F(EditTextTest, TypedValueCommitsOnReturnAndEscape)
{
    // Escape commits like Return rather than cancelling, as the 200 case shows.
    const struct
    {
        int key;
        const char* typed;
        float value;
    } cases[] = {
        {juce::KeyPress::returnKey, "12.5", 12.5f},
        {juce::KeyPress::escapeKey, "200", 200.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        ear.changes.clear();
        ear.begins = ear.ends = 0;
        editor.enterFocusMode(&release);
        // Gaining focus by Tab selects the whole text, so the typed string replaces it instead of
        // being inserted.
        release.focusGained(juce::Component::focusChangedByTabKey); // whole text selected
        Type(release, c.typed);
        EXPECT_EQ(release.text, c.typed);
        EXPECT_TRUE(release.keyPressed(Key(c.key)));

        EXPECT_NEAR(proc.getParamValue(kRelease), c.value, 1e-3f);
        EXPECT_EQ(release.text, DisplayText(proc, kRelease));
        // The host hears one change, inside one gesture.
        ASSERT_EQ(ear.changes.size(), 1u);
        EXPECT_EQ(ear.changes[0].first, kRelease);
        // The host gets the normalised control value, not the plain value that was typed.
        EXPECT_FLOAT_EQ(ear.changes[0].second, proc.getCtlValue(kRelease));
        EXPECT_EQ(ear.begins, 1);
        EXPECT_EQ(ear.ends, 1);
        // Focus mode is over.
        EXPECT_FALSE(release.getWantsKeyboardFocus());
        EXPECT_FALSE(output.getWantsKeyboardFocus());

        // The loss of focus that follows commits the same value again:
        // nothing more reaches the host.
        release.focusLost(juce::Component::focusChangedDirectly);
        EXPECT_EQ(ear.changes.size(), 1u);
    }
}

TEST_F(EditTextTest, TextWithoutANumberKeepsTheValue)
{
    const float before = proc.getParamValue(kRelease);
    const juce::String shown = release.text;
    // Inputs with no number: empty, letters only, and blanks, a point and a minus sign.
    for (const char* typed : {"", "ms", " . - "})
    {
        SCOPED_TRACE(typed);
        release.focusGained(juce::Component::focusChangedByTabKey);
        // After a Tab focus the whole text is selected, so this backspace empties it before
        // typing.
        release.keyPressed(Key(juce::KeyPress::backspaceKey));
        Type(release, typed);
        release.focusLost(juce::Component::focusChangedDirectly);
        EXPECT_FLOAT_EQ(proc.getParamValue(kRelease), before);
        EXPECT_EQ(release.text, shown);
    }
    // No gesture was even begun, so a failed parse stops the commit before anything reaches the
    // host.
    EXPECT_TRUE(ear.changes.empty());
    EXPECT_EQ(ear.begins, 0);
}

TEST_F(EditTextTest, EditingKeys)
{
    const int shift = juce::ModifierKeys::shiftModifier;
    const int left = juce::KeyPress::leftKey, right = juce::KeyPress::rightKey;
    const int bs = juce::KeyPress::backspaceKey, del = juce::KeyPress::deleteKey;
    const struct
    {
        const char* name;
        int caret;
        std::vector<juce::KeyPress> keys;
        const char* text;
        // selStart equal to selEnd means no selection; the position of that empty pair still
        // matters to the test.
        int wantCaret, selStart, selEnd;
    } cases[] = {
        {"backspace at the start", 0, {Key(bs)}, "abc", 0, 0, 0},
        {"delete at the end", 3, {Key(del)}, "abc", 3, 0, 0},
        {"backspace", 2, {Key(bs)}, "ac", 1, 0, 0},
        {"delete", 1, {Key(del)}, "ac", 1, 0, 0},
        {"shift+left twice", 3, {Key(left, shift), Key(left, shift)}, "abc", 1, 1, 3},
        {"then left", 3, {Key(left, shift), Key(left, shift), Key(left)}, "abc", 1, 1, 1},
        {"shift+right past the end",
         1,
         {Key(right, shift), Key(right, shift), Key(right, shift)},
         "abc",
         3,
         1,
         3},
        {"then right", 0, {Key(right, shift), Key(right)}, "abc", 1, 1, 1},
        {"shift+left shrinks back", 1, {Key(right, shift), Key(left, shift)}, "abc", 1, 1, 1},
        {"backspace deletes the selection",
         3,
         {Key(left, shift), Key(left, shift), Key(bs)},
         "a",
         1,
         1,
         1},
        {"typing replaces the selection", 3, {Key(left, shift), Char('x')}, "abx", 3, 2, 2},
        {"a letter is inserted", 1, {Char('z')}, "azbc", 2, 0, 0},
        {"control characters are not",
         1,
         {Key('A', juce::ModifierKeys::ctrlModifier, 1)},
         "abc",
         1,
         0,
         0},
        {"nor DEL", 1, {Key(127, 0, 127)}, "abc", 1, 0, 0},
        {"number pad digits are", 1, {Key(juce::KeyPress::numberPad5, 0, '5')}, "a5bc", 2, 0, 0},
        {"nor other keys",
         1,
         {Key(juce::KeyPress::F1Key), Key(juce::KeyPress::homeKey)},
         "abc",
         1,
         0,
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // With no editor, the text stands alone, so key handling can be tested apart from focus
        // mode.
        KoEditText t(nullptr, &normal, &selected);
        t.setText("abc");
        t.caret = c.caret;
        for (const auto& k : c.keys)
            EXPECT_TRUE(t.keyPressed(k));
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.caret, c.wantCaret);
        EXPECT_EQ(t.selStart, c.selStart);
        EXPECT_EQ(t.selEnd, c.selEnd);
    }
}

TEST_F(EditTextTest, DisabledTextSwallowsKeys)
{
    const juce::String shown = release.text;
    release.setEnabled(false);
    // A disabled text still consumes keys, so they do not reach other handlers, but it changes
    // nothing and commits nothing.
    EXPECT_TRUE(release.keyPressed(Char('7')));
    EXPECT_TRUE(release.keyPressed(Key(juce::KeyPress::returnKey)));
    EXPECT_EQ(release.text, shown);
    EXPECT_TRUE(ear.changes.empty());
}

TEST_F(EditTextTest, MousePlacesCaretAndSelects)
{
    KoEditText t(nullptr, &normal, &selected);
    t.setBounds(0, 0, 70, 15);
    // At 6 pixels per character, as these cases imply, "a" spans 26–32, "b" 32–38 and "c" 38–44.
    t.setText("abc"); // 18 pixels, centred: starts at x = 26
    const int shift = juce::ModifierKeys::shiftModifier;
    const struct
    {
        float x;
        int mods, clicks;
        int caret, selStart, selEnd;
    } cases[] = {
        {0.0f, 0, 1, 0, 0, 0},      {28.4f, 0, 1, 0, 0, 0}, {29.0f, 0, 1, 1, 0, 0},
        {40.0f, 0, 1, 2, 0, 0},     {69.0f, 0, 1, 3, 0, 0}, {40.0f, shift, 1, 2, 2, 3},
        {27.0f, shift, 1, 0, 0, 3}, {40.0f, 0, 2, 3, 0, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.mods << " " << c.clicks);
        const juce::Point<float> at(c.x, 7.0f);
        t.mouseDown(Mouse(t, at, at, Mods(c.mods), c.clicks));
        EXPECT_EQ(t.caret, c.caret);
        EXPECT_EQ(t.selStart, c.selStart);
        EXPECT_EQ(t.selEnd, c.selEnd);
    }
    // Dragging selects from where the press put the anchor.
    t.mouseDown(Mouse(t, {27.0f, 7.0f}, {27.0f, 7.0f}));
    t.mouseDrag(Mouse(t, {40.0f, 7.0f}, {27.0f, 7.0f}));
    EXPECT_EQ(t.selStart, 0);
    EXPECT_EQ(t.selEnd, 2);
    EXPECT_EQ(t.caret, 2);
}

TEST_F(EditTextTest, SelectionAndCaretArePainted)
{
    KoEditText t(nullptr, &normal, &selected);
    t.setBounds(0, 0, 70, 10);
    t.setText("abc"); // from x = 26
    t.caret = 3;
    // The caret starts at 3, so shift+left selects 2..3.
    t.keyPressed(Key(juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier)); // "c"
    EXPECT_EQ(ReadText(Paint(t), 5).text, "abc");
    t.focusGained(juce::Component::focusChangedDirectly);
    const juce::Image img = Paint(t);
    // At x 29 "a" is drawn from the normal strip, with green 0x40. At x 41 the selected "c" is
    // drawn from the selected strip, which was built with 0xC0.
    EXPECT_EQ(img.getPixelAt(29, 5).getGreen(), 0x40);
    EXPECT_EQ(img.getPixelAt(41, 5).getGreen(), 0xC0);
    // The caret sits before the "c", light grey while the phase is on.
    EXPECT_EQ(img.getPixelAt(38, 5), juce::Colours::lightgrey);
    // Each timer tick flips the caret's blink phase.
    t.timerCallback();
    EXPECT_EQ(Paint(t).getPixelAt(38, 5), juce::Colours::darkgrey);
    t.focusLost(juce::Component::focusChangedDirectly);
    // Losing focus puts the caret at 0 and clears the selection, so x 38 shows only the normal
    // glyph of "c".
    EXPECT_EQ(t.caret, 0);
    EXPECT_EQ(t.selStart, t.selEnd);
    EXPECT_EQ(Paint(t).getPixelAt(38, 5).getGreen(), 0x40);
}
