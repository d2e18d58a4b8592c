#pragma once

#include "Preset.h"
#include "util/KoList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct KoPresetConverter;

// The text of the user preset file: one entry per preset, a header line
//     preset name = "Loud", plug = Brimline 6, version = 617, numparam = 10
// followed by the values ("%g", six to a line). Formatting and parsing work
// on memory only; reading and writing the file itself is PresetFileIO.

// The largest numparam a file may give beyond the product's own count. A
// larger one is an error rather than a huge allocation.
constexpr int32_t kPresetFileNumParamMargin = 256;

//==============================================================================
// Appends the entry of one preset, exactly as the file holds it. Bytes that
// would make the entry unreadable are replaced (a double quote in the name
// by a single one, line breaks by blanks; a plug-in name that a bare value
// cannot hold is quoted), and values without a number form are written as
// numbers (NaN as 0, infinities as the largest float).
void PresetFileAppendEntry(std::string& out, const p_tag* preset);

//==============================================================================
// One damaged entry (or stray line) of a parse: its first line, counted from
// 1, and what was wrong there ("unknown command 'x', line 3" and the like).
struct PresetFileError
{
    int line;
    std::string message;
};

// What a parse found: the presets in file order (linked through their link
// field, owned by the result) and one error per damaged entry.
struct PresetFileReadResult
{
    ListHead presets;
    std::vector<PresetFileError> errors;
};

// Parses the text of a preset file. Lines may have any length; a UTF-8
// byte-order mark at the start is skipped. numparam must lie in
// 0..maxNumParam, and every word on a value line must be a number. A damaged
// entry, or a line outside any entry, costs only itself: reading goes on at
// the next line that starts a "preset" header. A "preset" header where
// values are still expected ends that entry short (its numParam is the count
// it really has). Returns whether nothing was damaged.
bool PresetFileParse(const char* text, size_t size, int32_t maxNumParam, PresetFileReadResult* r);

// Converts presets of older products in place: the first converter whose
// plug-in name equals a preset's plug gets it, and a new record it returns
// takes the old one's place.
void PresetFileConvert(ListHead* presets, const KoPresetConverter* converters, int numConverters);

// Frees every preset of the list and leaves it empty.
void PresetFileFreeList(ListHead* presets);
