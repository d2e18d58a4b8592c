#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Preset names are stored as NUL-terminated bytes. The dialogs write UTF-8;
// files of older products hold ISO 8859-1. These two turn the bytes into the
// text a user sees and edits and back, so that a name survives any number
// of edits unchanged.

// The text of a stored name: its bytes decoded as UTF-8 when they are well
// formed UTF-8, else each byte taken as one ISO 8859-1 character. Null gives
// the empty text.
juce::String KoPresetNameToString(const char* bytes);

// The bytes to store for a name the user typed: UTF-8, with every character
// that the user preset file cannot hold inside a name, or that shows as
// nothing, replaced as it is entered: a double quote (it would end the
// quoted name) by an apostrophe, control characters (line breaks, tabs and
// the like) by a blank.
std::string KoPresetNameFromString(const juce::String& text);

// Whether bytes .. bytes + size are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
bool KoIsWellFormedUtf8(const char* bytes, size_t size);
