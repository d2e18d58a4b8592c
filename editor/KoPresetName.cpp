/*
 * Converts stored preset-name bytes into display text and back. Bytes that validate as UTF-8 are
 * decoded as UTF-8; any other bytes are read one ISO 8859-1 character per byte. Typed text has
 * quotes and control characters replaced before it is encoded as UTF-8.
 */
#include "KoPresetName.h"

#include <cstring>

bool KoIsWellFormedUtf8(const char* bytes, size_t size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < size)
    {
        const unsigned c = s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        // The lead byte fixes how many continuation bytes follow. Bytes 0x80 to 0xC1 and anything
        // above 0xF4 are rejected outright.
        int extra;
        unsigned lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
        {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0; // overlong below
            else if (c == 0xED)
                hi = 0x9F; // surrogates above
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F; // beyond U+10FFFF above
        }
        else
            return false;
        // The sequence needs extra bytes after i. For example, with size 3, i = 1 and extra = 2,
        // only 2 bytes remain, so it is truncated and rejected.
        if (size - i <= (size_t)extra)
            return false;
        // Only the second byte has a narrowed range. For example, E0 80 80 fails here because 0x80
        // is below 0xA0.
        if (s[i + 1] < lo || s[i + 1] > hi)
            return false;
        for (int k = 2; k <= extra; ++k)
            if ((s[i + (size_t)k] & 0xC0) != 0x80)
                return false;
        i += (size_t)extra + 1;
    }
    return true;
}

juce::String KoPresetNameToString(const char* bytes)
{
    if (bytes == nullptr)
        return {};
    const size_t size = std::strlen(bytes);
    if (KoIsWellFormedUtf8(bytes, size))
        return juce::String::fromUTF8(bytes, (int)size);
    // Older files: one ISO 8859-1 character per byte, which is the code
    // point itself.
    juce::String text;
    // Each byte at or above 0x80 becomes two UTF-8 bytes, so size * 2 covers the worst case.
    text.preallocateBytes(size * 2);
    for (size_t i = 0; i < size; ++i)
        text += juce::String::charToString((juce::juce_wchar)(unsigned char)bytes[i]);
    return text;
}

std::string KoPresetNameFromString(const juce::String& text)
{
    juce::String clean;
    clean.preallocateBytes(text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        juce::juce_wchar c = p.getAndAdvance();
        // Every character is replaced by exactly one character, so the name keeps its length in
        // characters.
        if (c == '"')
            c = '\'';
        else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
            c = ' ';
        clean += juce::String::charToString(c);
    }
    return clean.toStdString();
}
