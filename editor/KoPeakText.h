#pragma once

#include "KoStaticText.h"

// The numeric peak readout in dB: it keeps the highest reading offered (the
// lowest when inverted, for gain reduction) until it is reset by a click on
// it, by its reset area or by the editor, and switches to the over font once
// a reading above 0 dB was taken.
class KoPeakText : public KoStaticText
{
public:
    KoPeakText(KoFontStrip* normalFont, KoFontStrip* overFont, bool invert = false,
               bool blankOnReset = false, bool blankUnlessOver = false);

    // Back to the reset reading: "-96" ("0" when inverted, nothing with
    // blankOnReset) in the normal font.
    virtual void Reset();
    // Offers a reading in dB; only a more extreme one is taken. A reading
    // that is not a finite number is never taken.
    void Process(float db);
    void mouseDown(const juce::MouseEvent& e) override;

    // "0" within 0.05 dB of 0, one decimal below 9.95 dB in size, none above.
    static juce::String FormatDb(float db);

    KoFontStrip* normalFont;
    KoFontStrip* overFont;
    bool blankOnReset;
    bool invert;
    // Show the text only while the held reading is above 0 dB.
    bool blankUnlessOver;
    float held;

private:
    void showText(const juce::String& t);
};
