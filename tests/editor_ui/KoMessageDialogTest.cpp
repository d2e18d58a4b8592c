// The lines of a message: sentences wrap at blanks, never inside a word; a
// path, whatever blanks its names hold, is one piece that stays whole while
// it fits and is otherwise cut only between two non-blanks.
#include "KoMessageDialog.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The messages' font; made in each test, as JUCE's font cache must not
// outlive the test program's JUCE.
juce::Font MessageFont()
{
    return juce::Font(15.0f);
}

float Width(const juce::String& s)
{
    return MessageFont().getStringWidthFloat(s);
}

juce::String WithoutBlanks(const juce::String& s)
{
    return s.removeCharacters(" ");
}

// Every line fits, unless it is one character that cannot be cut.
void ExpectFits(const juce::StringArray& lines, float width)
{
    for (const auto& l : lines)
        if (l.length() > 1)
        {
            EXPECT_LE(Width(l), width) << l;
        }
}
} // namespace

TEST(KoMessageLines, PathsStayWholeOrAreCutBetweenNonBlanks)
{
    const juce::String path = "/home/someone/.local/share/Kovaro/Brimline 6/Tidewell 6 Manual.pdf";
    const juce::String sentence = "The user manual was not found. It is expected at:";
    const float pathWidth = Width(path);
    const juce::String text = sentence + "\n" + path;
    for (const float width : {pathWidth + 1.0f, pathWidth * 0.6f, pathWidth * 0.3f, 40.0f})
    {
        SCOPED_TRACE(width);
        const juce::StringArray lines = KoMessageLines(text, MessageFont(), width);
        ExpectFits(lines, width);
        int first = 0;
        while (first < lines.size() && !lines[first].startsWithChar('/'))
            ++first;
        ASSERT_LT(first, lines.size());
        juce::StringArray words;
        for (int i = 0; i < first; ++i)
            words.add(lines[i]);
        // A width that holds every word wraps the sentence at its blanks
        // only; a narrower one must cut the words it cannot hold, losing
        // nothing.
        if (width >= Width("expected"))
        {
            EXPECT_EQ(words.joinIntoString(" "), sentence);
        }
        EXPECT_EQ(WithoutBlanks(words.joinIntoString("")), WithoutBlanks(sentence));
        // The path's pieces rejoin without anything added or lost, and no
        // piece starts or ends at a blank.
        juce::String rejoined;
        for (int i = first; i < lines.size(); ++i)
        {
            const juce::String& l = lines[i];
            rejoined += l;
            EXPECT_FALSE(l.startsWithChar(' ') || l.endsWithChar(' ')) << "[" << l << "]";
        }
        EXPECT_EQ(rejoined, path);
        if (width > pathWidth)
        {
            EXPECT_EQ(lines.size() - first, 1);
        }
    }
}

// A path inside a sentence, or starting it, is one piece with the blanks of
// its names, and the sentence around it wraps at its own blanks: at the
// dialog's usual width, at the most 200 % leaves on a screen 1280 pixels
// wide, and narrower than the path. The path ends where the file it names
// ends (on disk, or for a file not there, at its file type).
TEST(KoMessageLines, SentencesAroundAPathWrapAtTheirBlanks)
{
    const juce::File folder = juce::File(juce::String(TestHomeDir())).getChildFile("My Presets");
    ASSERT_TRUE(folder.createDirectory());
    const juce::File there = folder.getChildFile("Brimline 6 Presets.txt");
    ASSERT_TRUE(there.replaceWithText("x"));
    const juce::File lock = folder.getChildFile("Brimline 6 Presets.txt.lock"); // not on disk
    const struct
    {
        juce::String text, path;
    } cases[] = {
        {there.getFullPathName() + " is the user preset file, its lock file or one of its "
                                   "backups; nothing was exported. Choose another file.",
         there.getFullPathName()},
        {lock.getFullPathName() + " is the user preset file, its lock file or one of its "
                                  "backups; nothing was exported. Choose another file.",
         lock.getFullPathName()},
        {"cannot write " + folder.getChildFile("Out 2.txt").getFullPathName() +
             ": Permission denied",
         folder.getChildFile("Out 2.txt").getFullPathName() + ":"},
        {"The preferences could not be saved to " + there.getFullPathName() +
             ". They apply until the plug-in is closed.",
         there.getFullPathName() + "."},
    };
    for (const auto& c : cases)
        for (const float width : {440.0f, 576.0f, Width(c.path) * 0.6f})
        {
            SCOPED_TRACE(testing::Message() << c.text << " at " << width);
            const juce::StringArray lines = KoMessageLines(c.text, MessageFont(), width);
            ExpectFits(lines, width);
            EXPECT_EQ(WithoutBlanks(lines.joinIntoString("")), WithoutBlanks(c.text));
            // The words around the path are whole words of the text.
            const juce::String around = c.text.replace(c.path, "\n");
            juce::StringArray words;
            for (const auto& l : lines)
                words.addTokens(l.replace(c.path, " "), " ", "");
            words.removeEmptyStrings();
            for (const auto& w : juce::StringArray::fromTokens(around, " \n", ""))
                if (w.isNotEmpty() && !c.path.contains(w))
                {
                    EXPECT_TRUE(words.contains(w)) << "[" << w << "] broken";
                }
            if (Width(c.path) <= width)
            {
                EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                        [&](const juce::String& l) { return l.contains(c.path); }))
                    << lines.joinIntoString("|");
                EXPECT_EQ(lines.joinIntoString(" "), c.text);
            }
        }
}

// The message's window is as wide as its longest path needs within the
// screen, not as wide as a sentence that starts with a path.
TEST(KoMessageLines, TheWindowFitsThePathNotTheSentence)
{
    const juce::File there = juce::File(juce::String(TestHomeDir()))
                                 .getChildFile("Brimline 6")
                                 .getChildFile("Brimline 6 Presets.txt");
    ASSERT_TRUE(there.create().wasOk());
    const juce::String path = there.getFullPathName();
    const juce::String text = path + " is the user preset file, its lock file or one of its "
                                     "backups; nothing was exported. Choose another file.";
    const KoMessageComponent message(text, {"OK"}, 1280);
    const float widest = std::max((float)KoMessageComponent::kTextWidth, Width(path) + 1.0f);
    EXPECT_LE(message.getWidth(), (int)widest + 2 * KoMessageComponent::kMargin + 1);
    EXPECT_GE(message.lines.size(), 2);
}
