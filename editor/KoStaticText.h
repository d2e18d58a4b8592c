#pragma once

#include "KoFontStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One line of text drawn with a bitmap font, justified in the component's
// box; its tooltip is shown by the editor's shared tooltip window.
class KoStaticText : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit KoStaticText(KoFontStrip* font);

    // 0 left, 1 centre, 2 right; both store the value and repaint.
    void setHJust(int j);
    // 0 top, 1 centre, 2 bottom.
    void setVJust(int j);

    // The text as drawn: the whole text, or with ellipsis set and too little
    // room, its leading characters followed by "...".
    juce::String displayedText() const;
    // Where the displayed text starts in the box.
    juce::Point<int> textOrigin(const juce::String& shown) const;

    void paint(juce::Graphics& g) override;

    KoFontStrip* font;
    juce::String text;
    int hJust = 1;
    int vJust = 1;
    // Cut a too-wide text and end it with "..."; off, it is drawn in full and
    // clipped at the edge.
    bool ellipsis = false;
};

// Draws the bytes of text with font from (x, y) on.
void KoDrawFontText(juce::Graphics& g, const KoFontStrip& font, const juce::String& text, int x,
                    int y);
