/*
 * An editable text field for one host parameter's value, drawn with the project's bitmap fonts.
 * bind ties it to a processor and parameter index and shows the value as display text. Keys and
 * the mouse edit the text, caret, anchor and selection locally. commit turns the text back into a
 * value only when it differs from what the current value displays. Tab, Return, Escape and a loss
 * of focus all commit; with an editor, focus is entered and left through its focus mode. A timer
 * toggles caretPhase for the caret's blink.
 */
#include "KoEditText.h"

#include "KoEditor.h"
#include "KoProcessor.h"
#include "fx/FxUIParam.h"
#include "log/KoLog.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace
{
// The text of the first n characters of t.
juce::String Head(const juce::String& t, int n)
{
    // substring clamps n, so Head(t, 0) is empty and an n past the end gives the whole of t.
    return t.substring(0, n);
}

bool IsPrintableAscii(juce::juce_wchar c)
{
    return c >= 32 && c <= 126;
}
} // namespace

KoEditText::KoEditText(KoEditor* e, KoFontStrip* normalFont, KoFontStrip* selFont)
    : KoStaticText(normalFont), editor(e), selectedFont(selFont)
{
    setHJust(1);
    setVJust(1);
    setMouseCursor(juce::MouseCursor::IBeamCursor);
    // The blink timer runs from construction on, but timerCallback repaints only while the field
    // is focused.
    startTimer(blinkMsec);
    // With an editor, the field joins its focusable fields and its content; without one it only
    // becomes visible, and mouseDown grabs the focus itself.
    if (editor != nullptr)
    {
        editor->addFocusableText(this);
        editor->getContent().addAndMakeVisible(this);
    }
    else
        setVisible(true);
}

KoEditText::~KoEditText()
{
    stopTimer();
    if (editor != nullptr)
        editor->removeFocusableText(this);
}

void KoEditText::bind(KoProcessor* p, int index)
{
    processor = p;
    paramIndex = index;
    // An index with no host parameter leaves the text as it was.
    if (auto* hp = processor != nullptr ? processor->getHostParameter(index) : nullptr)
        setText(displayText(hp->getValue()));
}

juce::String KoEditText::displayText(float c) const
{
    auto* hp = processor != nullptr ? processor->getHostParameter(paramIndex) : nullptr;
    if (hp == nullptr)
        return {};
    // Re-creation of the effect initialises the views afresh under this lock.
    const juce::ScopedLock sl(processor->callbackLock);
    // The buffer starts zeroed, so a mapping that writes nothing gives an empty string.
    char buf[128] = {};
    hp->param->MapParamToDisplayText(hp->param->MapCtlToParam(c), buf, sizeof(buf));
    return juce::String(buf);
}

void KoEditText::setText(const juce::String& t)
{
    // Only a changed text repaints. The caret and selection are clamped either way, so that none
    // of them points past a shorter text.
    if (t != text)
    {
        text = t;
        repaint();
    }
    const int len = text.length();
    caret = std::min(caret, len);
    selEnd = std::min(selEnd, len);
    selStart = std::min(selStart, len);
}

void KoEditText::timerCallback()
{
    caretPhase = !caretPhase;
    if (focused)
        repaint();
}

void KoEditText::commit()
{
    auto* hp = processor != nullptr ? processor->getHostParameter(paramIndex) : nullptr;
    if (hp == nullptr)
        return;
    // The text as shown holds the value rounded for display: committing it
    // would move the value (and tell the host) on a mere Tab through the
    // field, and again in the focusLost that follows every Tab and Return.
    const juce::String shown = displayText(hp->getValue());
    if (text == shown)
        return;
    // A field without a number (emptied, or holding only a word) would scan as
    // 0, which sets Threshold to 0 dB and Release to its minimum: it keeps the
    // parameter's value and shows it again.
    float v = NAN;
    // Example: "-" or "dB" alone has no digit, so v stays NaN and the shown value comes back.
    if (text.containsAnyOf("0123456789"))
    {
        const juce::ScopedLock sl(processor->callbackLock); // the view's range and scanner
        v = hp->getValueForText(text);
    }
    // A non-finite result from the scanner is handled the same way: the field goes back to the
    // current value.
    if (!std::isfinite(v))
    {
        setText(shown);
        return;
    }
    // A typed value reaches the host and the undo history as any other edit:
    // one gesture around one notified change.
    if (v != hp->getValue())
    {
        processor->gestureList.add(paramIndex);
        processor->beginChangeGesture();
        processor->setCtlValueNotifyingHost(paramIndex, v);
        processor->endChangeGesture();
    }
    // The field is reformatted from v, so it shows the value as it will next be displayed, and the
    // next commit finds text equal to shown and does nothing.
    setText(displayText(v));
}

void KoEditText::selectAll()
{
    // The anchor is at 0 and the caret at the end, so Shift+Left then shrinks the selection from
    // its end.
    anchor = 0;
    selStart = 0;
    selEnd = text.length();
    caret = selEnd;
}

void KoEditText::select(int a, int b)
{
    // Clamped and ordered: select(5, 2) on a 4-character text gives selStart 2 and selEnd 4. The
    // caret is left to the caller.
    const int len = text.length();
    a = std::clamp(a, 0, len);
    b = std::clamp(b, 0, len);
    selStart = std::min(a, b);
    selEnd = std::max(a, b);
}

void KoEditText::deleteSelection()
{
    // The caret lands where the selection began, and the selection collapses there.
    text = Head(text, selStart) + text.substring(selEnd);
    caret = selStart;
    selEnd = selStart;
}

int KoEditText::positionAt(int x) const
{
    if (font == nullptr)
        return 0;
    int left = textOrigin(text).x;
    const int len = text.length();
    // Each character's advance is measured alone, and x lands before character i once it lies left
    // of that character's middle. Example: advances of 8 from left 10 give 0 for x = 13 and 1 for
    // x = 15.
    for (int i = 0; i < len; ++i)
    {
        const int adv = font->textWidth(juce::String::charToString(text[i]));
        if (left + adv / 2 > x)
            return i;
        left += adv;
    }
    return len;
}

void KoEditText::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    // A first press enters focus mode, or grabs focus directly, before the caret is placed.
    // focusGained selects all only for Tab, so the press keeps its own placement.
    if (!hasKeyboardFocus(false))
    {
        if (editor != nullptr)
            editor->enterFocusMode(this);
        else
        {
            setWantsKeyboardFocus(true);
            grabKeyboardFocus();
        }
    }
    if (e.getNumberOfClicks() == 2)
        selectAll();
    else
    {
        const int p = positionAt(juce::roundToInt(e.position.x));
        if (e.mods.isShiftDown())
            select(anchor, p);
        else
        {
            // A plain press clears the selection and sets the anchor that a drag or a later Shift
            // press extends from.
            selStart = selEnd = 0;
            anchor = p;
        }
        caret = p;
    }
    repaint();
}

void KoEditText::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    const int p = positionAt(juce::roundToInt(e.position.x));
    select(anchor, p);
    caret = p;
    repaint();
}

// mouseDown and mouseDrag settle the selection, so the release changes nothing.
void KoEditText::mouseUp(const juce::MouseEvent&) {}

void KoEditText::paint(juce::Graphics& g)
{
    if (font == nullptr)
        return;
    // Without a selection, or without a font for one, the base class draws the text in one font.
    if (!hasSelection() || selectedFont == nullptr)
        KoStaticText::paint(g);
    else
    {
        const auto origin = textOrigin(text);
        int x = origin.x;
        for (int i = 0; i < text.length(); ++i)
        {
            const bool selected = i >= selStart && i < selEnd;
            const juce::String ch = juce::String::charToString(text[i]);
            // Each character is drawn byte by byte of its UTF-8 form, always advanced by the
            // normal font, so selected glyphs sit where unselected ones would.
            for (const char* s = ch.toRawUTF8(); *s != 0; ++s)
            {
                (selected ? selectedFont : font)->drawGlyph(g, *s, x, origin.y);
                x += font->advance(*s);
            }
        }
    }
    if (focused)
    {
        // The caret is 2 pixels wide and as tall as the font, placed after the first caret
        // characters; caretPhase alternates its shade instead of hiding it.
        const int x = textOrigin(text).x + font->textWidth(Head(text, caret));
        g.setColour(caretPhase ? juce::Colours::lightgrey : juce::Colours::darkgrey);
        g.fillRect(x, 0, 2, font->height);
    }
}

bool KoEditText::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const juce::juce_wchar ch = key.getTextCharacter();
    const bool shift = key.getModifiers().isShiftDown();
    if (gKoLogLevel >= 3)
    {
        char name[16] = {};
        if (code == juce::KeyPress::tabKey)
            std::snprintf(name, sizeof(name), "tab");
        else if (code == juce::KeyPress::returnKey)
            std::snprintf(name, sizeof(name), "return");
        else if (code == juce::KeyPress::escapeKey)
            std::snprintf(name, sizeof(name), "escape");
        else if (code == juce::KeyPress::backspaceKey)
            std::snprintf(name, sizeof(name), "backspace");
        else if (code == juce::KeyPress::leftKey)
            std::snprintf(name, sizeof(name), "left");
        else if (code == juce::KeyPress::rightKey)
            std::snprintf(name, sizeof(name), "right");
        else if (code == juce::KeyPress::deleteKey)
            std::snprintf(name, sizeof(name), "delete");
        else
            std::snprintf(name, sizeof(name), "%lc", (wint_t)ch);
        KoLog3("KoComponents", "keyPressed: %d (%s)", code, name);
    }
    // A disabled field still takes every key, returning true, so no key goes on to another
    // handler.
    if (!isEnabled())
        return true;

    const int len = text.length();
    const bool textKey = (code >= 32 && code <= 126) || juce::CharacterFunctions::isDigit(ch) ||
                         ch == '-' || ch == '.';
    if (textKey)
    {
        // Control characters (a modifier held with a letter gives one) have
        // no glyph and no meaning in a number.
        if (IsPrintableAscii(ch))
        {
            if (hasSelection())
                deleteSelection();
            // Example: '5' typed with the caret at 1 in "12" gives "152" with the caret at 2; a
            // selection is first deleted, so the key replaces it.
            text = Head(text, caret) + juce::String::charToString(ch) + text.substring(caret);
            ++caret;
        }
    }
    else if (code == juce::KeyPress::tabKey)
    {
        // The commit comes before the move, so the value reaches the host from this field; the
        // focusLost that follows then finds the text as shown and does nothing.
        commit();
        moveKeyboardFocusToSibling(!shift);
    }
    else if (code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey)
    {
        // Escape commits exactly as Return does, then both leave focus mode.
        commit();
        if (editor != nullptr)
            editor->exitFocusMode();
    }
    else if (code == juce::KeyPress::backspaceKey)
    {
        if (hasSelection())
            deleteSelection();
        else if (caret >= 1)
        {
            text = Head(text, caret - 1) + text.substring(caret);
            --caret;
        }
    }
    else if (code == juce::KeyPress::deleteKey)
    {
        if (hasSelection())
            deleteSelection();
        else if (caret < len)
            text = Head(text, caret) + text.substring(caret + 1);
    }
    else if (code == juce::KeyPress::leftKey)
    {
        if (shift)
        {
            // With no selection, the anchor starts at the caret. Example: caret 3 gives a
            // selection of 2..3 with anchor 3; repeated presses extend it leftward.
            if (!hasSelection())
                anchor = caret;
            if (caret > 0)
                --caret;
            select(anchor, caret);
        }
        else if (hasSelection())
        {
            caret = selStart;
            selEnd = selStart;
        }
        else if (caret > 0)
            --caret;
        // The caret shows bright at once after a move.
        caretPhase = true;
    }
    else if (code == juce::KeyPress::rightKey)
    {
        if (shift)
        {
            if (!hasSelection())
                anchor = caret;
            if (caret < len)
                ++caret;
            select(anchor, caret);
        }
        else if (hasSelection())
        {
            caret = selEnd;
            selStart = selEnd;
        }
        else if (caret < len)
            ++caret;
        caretPhase = true;
    }
    repaint();
    return true;
}

void KoEditText::focusGained(FocusChangeType cause)
{
    if (gKoLogLevel >= 3)
        KoLog3("KoComponents", "focusGained cause %d this %p", (int)cause, (void*)this);
    // Only Tab selects everything, so typing replaces the whole value.
    if (cause == focusChangedByTabKey)
        selectAll();
    focused = true;
    caretPhase = true;
    repaint();
}

void KoEditText::focusLost(FocusChangeType cause)
{
    if (gKoLogLevel >= 3)
        KoLog3("KoComponents", "focusLost cause %d this %p", (int)cause, (void*)this);
    // Every loss of focus commits first. The caret, anchor and selection then go back to 0 for the
    // next entry.
    commit();
    selStart = selEnd = 0;
    caret = anchor = 0;
    focused = false;
    repaint();
}
