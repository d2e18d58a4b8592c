/*
 * Holds the most extreme finite dB reading offered, repaints only when its text or font changes,
 * and returns to the reset reading on Reset or a click.
 */
#include "KoPeakText.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr float kResetDb = -96.0f;
}

KoPeakText::KoPeakText(KoFontStrip* normal, KoFontStrip* over, bool inv, bool blankReset,
                       bool blankUnder)
    : KoStaticText(normal), normalFont(normal), overFont(over), blankOnReset(blankReset),
      invert(inv), blankUnlessOver(blankUnder), held(inv ? 0.0f : kResetDb)
{
}

juce::String KoPeakText::FormatDb(float db)
{
    const float mag = std::fabs(db);
    if (mag < 0.05f)
        return "0";
    char buf[128];
    // Example: -3.27 shows "-3.3" and -12.4 shows "-12"; 9.96 is past the cut-off, so it shows
    // "10", not "10.0".
    std::snprintf(buf, sizeof(buf), mag < 9.95f ? "%.1f" : "%.0f", (double)db);
    return buf;
}

void KoPeakText::showText(const juce::String& t)
{
    if (t == text)
        return;
    text = t;
    repaint();
}

void KoPeakText::Process(float db)
{
    // A reading equal to the held one is not taken either.
    if (!std::isfinite(db) || !(invert ? db < held : db > held))
        return;
    held = db;
    // Only Reset brings back the normal font.
    if (db > 0.0f && font != overFont)
    {
        font = overFont;
        repaint();
    }
    showText(held <= 0.0f && blankUnlessOver ? juce::String() : FormatDb(db));
}

void KoPeakText::Reset()
{
    held = invert ? 0.0f : kResetDb;
    showText(blankOnReset ? juce::String() : invert ? "0" : "-96");
    font = normalFont;
    repaint();
}

void KoPeakText::mouseDown(const juce::MouseEvent&)
{
    Reset();
}
