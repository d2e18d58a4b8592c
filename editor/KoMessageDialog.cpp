#include "KoMessageDialog.h"

#include "KoEditor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kLineGap = 2;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 24;

bool StartsPath(const juce::String& s)
{
    return s.startsWithChar('/') || s.startsWith("~/");
}

float Width(const juce::Font& font, const juce::String& s)
{
    return font.getStringWidthFloat(s);
}

// A path cut to the width, each cut moved back past any blank beside it; a
// run of characters without a place to cut is cut where it must be. The
// last piece is left to the caller, which may go on after it on that line.
juce::String AddPathLines(juce::StringArray& out, const juce::String& path, const juce::Font& font,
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
    return rest;
}

// What a line of text is made of: words, and paths, which hold their
// blanks and are cut only where they must be.
struct Unit
{
    juce::String text;
    bool path;
};

// A path names its file without a mark where it ends, and names may hold
// blanks ("Brimline 6"). It runs from its first word to the last word
// that, with any stop after it left out, names something that exists on
// disk; for a file not there (yet), to the first word that ends in a file
// type (".txt"); failing both, it is its first word.
int PathEnd(const juce::String& text, const juce::Array<juce::Range<int>>& words, int first)
{
    const auto bare = [&](int last)
    {
        return text.substring(words[first].getStart(), words[last].getEnd())
            .trimCharactersAtEnd(".,;:");
    };
    for (int last = words.size() - 1; last >= first; --last)
        if (const juce::String p = bare(last); p.length() > 1 && juce::File(p).exists())
            return last;
    for (int last = first; last < words.size(); ++last)
    {
        const juce::String name = bare(last).fromLastOccurrenceOf("/", false, false);
        const juce::String type = name.fromLastOccurrenceOf(".", false, false);
        if (name.containsChar('.') && type.length() >= 1 && type.length() <= 4 &&
            type.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") &&
            !type.containsOnly("0123456789"))
            return last;
    }
    return first;
}

std::vector<Unit> Units(const juce::String& paragraph)
{
    juce::Array<juce::Range<int>> words;
    for (int i = 0; i < paragraph.length();)
    {
        if (paragraph[i] == ' ')
        {
            ++i;
            continue;
        }
        int end = i;
        while (end < paragraph.length() && paragraph[end] != ' ')
            ++end;
        words.add({i, end});
        i = end;
    }
    std::vector<Unit> units;
    for (int w = 0; w < words.size(); ++w)
    {
        const juce::String word = paragraph.substring(words[w].getStart(), words[w].getEnd());
        if (!StartsPath(word))
        {
            units.push_back({word, false});
            continue;
        }
        const int last = PathEnd(paragraph, words, w);
        units.push_back({paragraph.substring(words[w].getStart(), words[last].getEnd()), true});
        w = last;
    }
    return units;
}

// A paragraph wrapped at the blanks between its units; a unit wider than the
// whole line (a long path or name) is cut as a path is.
void AddWrappedLines(juce::StringArray& out, const juce::String& paragraph, const juce::Font& font,
                     float width)
{
    juce::String line;
    for (const Unit& unit : Units(paragraph))
    {
        const juce::String joined = line.isEmpty() ? unit.text : line + " " + unit.text;
        if (Width(font, joined) <= width)
        {
            line = joined;
            continue;
        }
        if (line.isNotEmpty())
            out.add(line);
        line = AddPathLines(out, unit.text, font, width);
    }
    out.add(line);
}

// The widest a path of the message is, uncut.
float WidestPath(const juce::String& text, const juce::Font& font)
{
    float widest = 0.0f;
    for (const auto& p : juce::StringArray::fromLines(text))
        for (const Unit& unit : Units(p))
            if (unit.path)
                widest = std::max(widest, Width(font, unit.text));
    return widest;
}
} // namespace

juce::StringArray KoMessageLines(const juce::String& text, const juce::Font& font, float width)
{
    juce::StringArray out;
    for (const auto& p : juce::StringArray::fromLines(text))
        AddWrappedLines(out, p, font, width);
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
    const int result = KoRunDialogWindow(dialog);
    return result >= 1 ? result - 1 : buttonTexts.size() - 1;
}
