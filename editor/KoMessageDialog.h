#pragma once

#include "KoDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The lines a message shows in a width: each paragraph (a line of the text)
// wrapped at the blanks between its words, a file's path among them (from a
// word that starts with '/' or "~/" to where the path ends, see PathEnd in
// the source) taken as one word with its blanks, so that a name with a space
// in it still reads as one path. A path or word wider than the width is cut
// only between two characters that are not blanks.
juce::StringArray KoMessageLines(const juce::String& text, const juce::Font& font, float width);

// The message's text and its buttons, the first of which answers Return and
// the last Escape. Its width fits the longest path of the message (within
// maxWidth) and at least minWidth; its height fits the lines.
class KoMessageComponent : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int kMargin = 16;
    static constexpr int kMinTextWidth = 320;
    static constexpr int kTextWidth = 440;

    // maxTextWidth: the most the text may take, in the dialog's units.
    KoMessageComponent(const juce::String& message, const juce::StringArray& buttonTexts,
                       int maxTextWidth);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // The nth button ends the window's modal state with n + 1.
    void buttonClicked(juce::Button* b) override;

    juce::Font font;
    juce::StringArray lines;
    juce::OwnedArray<juce::TextButton> buttons;

private:
    int textWidth = 0;
};

// A message in the framework's own window, at the interface scale like every
// other dialog: the title on its title bar, the text, and its buttons.
// Return is the first button, Escape and the close button the last.
class KoMessageDialog : public juce::DialogWindow
{
public:
    KoMessageDialog(const juce::String& title, const juce::String& message,
                    const juce::StringArray& buttonTexts = {"OK"});
    KoMessageComponent& getMessageComponent() { return *content; }
    bool keyPressed(const juce::KeyPress& key) override;
    void closeButtonPressed() override;

private:
    KoMessageComponent* content; // owned by the window
};

// Shows a message with an OK button and returns at once: the window deletes
// itself when closed, and needs nothing of whoever asked for it (the editor
// may close first).
void KoShowMessageAsync(const juce::String& title, const juce::String& message);

// Asks a question and waits for the answer in a modal loop: the index of the
// button pressed, or the last one's for Escape and the close button.
int KoRunMessageDialog(const juce::String& title, const juce::String& message,
                       const juce::StringArray& buttonTexts);
