#include "KoMessageDialog.h"

#include "KoEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kLineGap = 2;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 24;

bool IsPath(const juce::String& paragraph)
{
    return paragraph.startsWithChar('/') || paragraph.startsWith("~/");
}

float Width(const juce::Font& font, const juce::String& s)
{
    return font.getStringWidthFloat(s);
}

// A path cut to the width, each cut moved back past any blank beside it; a
// run of characters without a place to cut is cut where it must be.
void AddPathLines(juce::StringArray& out, const juce::String& path, const juce::Font& font,
                  float width)
{
    juce::String rest = path;
    while (Width(font, rest) > width && rest.length() > 1)
    {
        int fit = 1;
        while (fit < rest.length() && Width(font, rest.substring(0, fit + 1)) <= width)
            ++fit;
        int cut = fit;
        while (cut > 1 && (juce::CharacterFunctions::isWhitespace(rest[cut - 1]) ||
                           juce::CharacterFunctions::isWhitespace(rest[cut])))
            --cut;
        if (cut <= 1)
            cut = fit;
        out.add(rest.substring(0, cut));
        rest = rest.substring(cut);
    }
    out.add(rest);
}

void AddWrappedLines(juce::StringArray& out, const juce::String& paragraph, const juce::Font& font,
                     float width)
{
    juce::StringArray words;
    words.addTokens(paragraph, " ", "");
    words.removeEmptyStrings();
    juce::String line;
    for (const auto& word : words)
    {
        const juce::String joined = line.isEmpty() ? word : line + " " + word;
        if (line.isEmpty() || Width(font, joined) <= width)
        {
            line = joined;
            continue;
        }
        out.add(line);
        line = word;
    }
    // A word wider than the whole line, a long name, is cut as a path is.
    if (Width(font, line) > width)
        AddPathLines(out, line, font, width);
    else
        out.add(line);
}

// The widest a path of the message is, unwrapped.
float WidestPath(const juce::String& text, const juce::Font& font)
{
    float widest = 0.0f;
    for (const auto& p : juce::StringArray::fromLines(text))
        if (IsPath(p))
            widest = std::max(widest, Width(font, p));
    return widest;
}
} // namespace

juce::StringArray KoMessageLines(const juce::String& text, const juce::Font& font, float width)
{
    juce::StringArray out;
    for (const auto& p : juce::StringArray::fromLines(text))
    {
        if (IsPath(p))
            AddPathLines(out, p, font, width);
        else
            AddWrappedLines(out, p, font, width);
    }
    return out;
}

//==============================================================================
KoMessageComponent::KoMessageComponent(const juce::String& message,
                                       const juce::StringArray& buttonTexts, int maxTextWidth)
    : font(15.0f)
{
    // The text's usual width, or wider for a path that then fits on one line.
    const int widest = (int)std::ceil(WidestPath(message, font)) + 1;
    textWidth = std::clamp(std::max(kTextWidth, widest), kMinTextWidth,
                           std::max(kMinTextWidth, maxTextWidth));
    lines = KoMessageLines(message, font, (float)textWidth);

    for (const auto& t : buttonTexts)
    {
        auto* b = buttons.add(new juce::TextButton(t));
        b->addListener(this);
        addAndMakeVisible(b);
    }
    const int lineHeight = (int)std::ceil(font.getHeight()) + kLineGap;
    setSize(textWidth + 2 * kMargin,
            kMargin + lines.size() * lineHeight + kMargin + kButtonHeight + kMargin);
}

void KoMessageComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kKoDialogBackground));
    g.setColour(juce::Colours::white);
    g.setFont(font);
    const int lineHeight = (int)std::ceil(font.getHeight()) + kLineGap;
    int y = kMargin;
    for (const auto& line : lines)
    {
        g.drawText(line, kMargin, y, textWidth, lineHeight, juce::Justification::centredLeft,
                   false);
        y += lineHeight;
    }
}

void KoMessageComponent::resized()
{
    const int n = buttons.size();
    const int gap = 12;
    int x = getWidth() - kMargin - n * kButtonWidth - (n - 1) * gap;
    const int y = getHeight() - kMargin - kButtonHeight;
    for (auto* b : buttons)
    {
        b->setBounds(x, y, kButtonWidth, kButtonHeight);
        x += kButtonWidth + gap;
    }
}

void KoMessageComponent::buttonClicked(juce::Button* b)
{
    const int index = buttons.indexOf(static_cast<juce::TextButton*>(b));
    if (index >= 0)
        KoExitModalWindow(*this, index + 1);
}

//==============================================================================
namespace
{
// The most the text may take: the screen's width at the interface scale,
// less the window's frame and margins.
int MaxTextWidth()
{
    const float scale = KoEditor::getInterfaceScale();
    const auto* d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (d == nullptr || scale <= 0.0f)
        return KoMessageComponent::kTextWidth;
    const float desktop = juce::Desktop::getInstance().getGlobalScaleFactor();
    return (int)((float)d->userArea.getWidth() * desktop / scale) - 4 * KoMessageComponent::kMargin;
}
} // namespace

KoMessageDialog::KoMessageDialog(const juce::String& title, const juce::String& message,
                                 const juce::StringArray& buttonTexts)
    : juce::DialogWindow(title, juce::Colours::azure, true, true, KoEditor::getInterfaceScale()),
      content(new KoMessageComponent(message, buttonTexts, MaxTextWidth()))
{
    setContentOwned(content, true);
}

bool KoMessageDialog::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return juce::DialogWindow::keyPressed(key);
    exitModalState(1);
    return true;
}

void KoMessageDialog::closeButtonPressed()
{
    exitModalState(content->buttons.size());
}

void KoShowMessageAsync(const juce::String& title, const juce::String& message)
{
    KoShowDialogWindow(*new KoMessageDialog(title, message), true);
}

int KoRunMessageDialog(const juce::String& title, const juce::String& message,
                       const juce::StringArray& buttonTexts)
{
    KoMessageDialog dialog(title, message, buttonTexts);
    KoShowDialogWindow(dialog);
    const int result = dialog.runModalLoop();
    return result >= 1 ? result - 1 : buttonTexts.size() - 1;
}
