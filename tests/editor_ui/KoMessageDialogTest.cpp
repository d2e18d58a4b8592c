// The lines of a message: sentences wrap at blanks, a path of its own stays
// whole while it fits and is otherwise cut only between two non-blanks.
#include "KoMessageDialog.h"

#include <gtest/gtest.h>

TEST(KoMessageLines, PathsStayWholeOrAreCutBetweenNonBlanks)
{
    const juce::Font font(15.0f);
    const juce::String path = "/home/someone/.local/share/Kovaro/Brimline 6/Tidewell 6 Manual.pdf";
    const float pathWidth = font.getStringWidthFloat(path);
    const juce::String text = "The user manual was not found. It is expected at:\n" + path;
    for (const float width : {pathWidth + 1.0f, pathWidth * 0.6f, pathWidth * 0.3f, 40.0f})
    {
        SCOPED_TRACE(width);
        const juce::StringArray lines = KoMessageLines(text, font, width);
        int first = 0;
        while (first < lines.size() && !lines[first].startsWithChar('/'))
            ++first;
        ASSERT_LT(first, lines.size());
        // The sentence wraps at blanks: its words rejoin with one blank.
        juce::StringArray sentence;
        for (int i = 0; i < first; ++i)
            sentence.add(lines[i]);
        EXPECT_EQ(sentence.joinIntoString(" "),
                  "The user manual was not found. It is expected at:");
        // The path's pieces rejoin without anything added or lost, no piece
        // starts or ends at a blank, and each fits unless it is one character.
        juce::String rejoined;
        for (int i = first; i < lines.size(); ++i)
        {
            const juce::String& l = lines[i];
            rejoined += l;
            EXPECT_FALSE(l.startsWithChar(' ') || l.endsWithChar(' ')) << "[" << l << "]";
            if (l.length() > 1)
            {
                EXPECT_LE(font.getStringWidthFloat(l), width) << l;
            }
        }
        EXPECT_EQ(rejoined, path);
        if (width > pathWidth)
        {
            EXPECT_EQ(lines.size() - first, 1);
        }
    }
}
