// Preset names between stored bytes and the text users see and type.
#include "KoPresetName.h"

#include <gtest/gtest.h>

namespace
{
juce::String Chars(std::initializer_list<juce::juce_wchar> codes)
{
    juce::String s;
    for (auto c : codes)
        s += juce::String::charToString(c);
    return s;
}
} // namespace

TEST(PresetName, StoredBytesAreUtf8WhenWellFormedElseLatin1)
{
    const struct
    {
        const char* bytes;
        juce::String want;
    } cases[] = {
        {"Loud", "Loud"},
        {"Caf\xC3\xA9", Chars({'C', 'a', 'f', 0xE9})}, // UTF-8
        {"Caf\xE9", Chars({'C', 'a', 'f', 0xE9})},     // an older file's ISO 8859-1
        {"\xF0\x9F\x8E\xA7 Mix", Chars({0x1F3A7, ' ', 'M', 'i', 'x'})}, // four bytes
        {"\xC0\xAF", Chars({0xC0, 0xAF})},                              // overlong: not UTF-8
        {"\xED\xA0\x80", Chars({0xED, 0xA0, 0x80})},                    // a surrogate
        {"\xF4\x90\x80\x80", Chars({0xF4, 0x90, 0x80, 0x80})},          // beyond U+10FFFF
        {"A\xC3", Chars({'A', 0xC3})},                                  // cut short
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KoPresetNameToString(c.bytes), c.want) << c.bytes;
    EXPECT_EQ(KoPresetNameToString(nullptr), "");
}

TEST(PresetName, EnteredNamesLoseWhatTheFileCannotHold)
{
    const struct
    {
        juce::String typed;
        std::string want;
    } cases[] = {
        {"Say \"when\"", "Say 'when'"},
        {"Two\nlines\r", "Two lines "},
        {"Tab\there", "Tab here"},
        {Chars({'x', 0x7F, 0x85, 0x2028, 'y'}), "x   y"},
        {Chars({'C', 'a', 'f', 0xE9}), "Caf\xC3\xA9"},
        {"Loud, wide", "Loud, wide"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KoPresetNameFromString(c.typed), c.want) << c.typed;
}

// Each edit shows the stored name and stores what was shown: a name keeps
// its bytes however often it is renamed, and an old Latin-1 name becomes
// UTF-8 once.
TEST(PresetName, RenamingTwiceChangesNothing)
{
    for (const char* stored : {"Caf\xC3\xA9", "Caf\xE9", "\xF0\x9F\x8E\xA7"})
    {
        std::string bytes = stored;
        for (int i = 0; i < 2; ++i)
            bytes = KoPresetNameFromString(KoPresetNameToString(bytes.c_str()));
        EXPECT_TRUE(KoIsWellFormedUtf8(bytes.data(), bytes.size()));
        EXPECT_EQ(KoPresetNameToString(bytes.c_str()), KoPresetNameToString(stored));
    }
    EXPECT_EQ(KoPresetNameFromString(KoPresetNameToString("Caf\xC3\xA9")), "Caf\xC3\xA9");
}
