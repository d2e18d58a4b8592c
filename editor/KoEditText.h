#pragma once

#include "KoStaticText.h"

class KoEditor;
class KoProcessor;

// A typed value field: a bitmap-font text with caret, selection and a
// blinking caret, bound to one host parameter. It takes part in the editor's
// keyboard focus mode and commits what was typed, through the parameter's own
// text parsing, whenever it loses the focus and on Tab, Return and Escape.
class KoEditText : public KoStaticText, public juce::Timer
{
public:
    // Joins the editor's value texts (focus order after those before it) and
    // becomes a visible child of it; unbound until bind.
    KoEditText(KoEditor* editor, KoFontStrip* font, KoFontStrip* selectedFont);
    ~KoEditText() override;

    // Binds the text to a host parameter and shows its current value.
    void bind(KoProcessor* processor, int paramIndex);

    // Replaces the text when it differs and keeps caret and selection on it.
    virtual void setText(const juce::String& t);
    // Blinks the caret.
    void timerCallback() override;

    // Parses the text as the parameter's value and sets it (one host gesture
    // when the value changes); the text then shows the parameter's display
    // text of the value set. A text without a number sets nothing.
    void commit();
    // The character position under x, for the mouse.
    int positionAt(int x) const;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;

    KoProcessor* processor = nullptr;
    KoEditor* editor;
    int paramIndex = -1;
    int selStart = 0;
    int selEnd = 0;
    int caret = 0;
    int anchor = 0;
    int blinkMsec = 500;
    bool caretPhase = true;
    bool focused = false;
    KoFontStrip* selectedFont;

private:
    bool hasSelection() const { return selStart != selEnd; }
    void selectAll();
    void select(int a, int b);
    void deleteSelection();
    // The display text of control value c of the bound parameter.
    juce::String displayText(float c) const;
};
