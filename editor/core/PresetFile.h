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
// One damaged entry (or stray line) of a parse: the line where the damage
// was found, counted from 1, what was wrong there ("unknown command 'x',
// line 3" and the like) and how many presets it cost: 1 for a damaged entry,
// more when entries ran together, 0 for a stray note between entries.
struct PresetFileError
{
    int line;
    std::string message;
    int lost = 1;
};

// What a parse found: the presets in file order (linked through their link
// field, owned by the result), one error per damaged entry and, when the
// rest of the text is not 8-bit text at all (UTF-16), the line from which
// nothing could be read; how many presets that part held nobody can tell.
struct PresetFileReadResult
{
    ListHead presets;
    std::vector<PresetFileError> errors;
    int unreadableFrom = 0;
};

// Parses the text of a preset file. Lines may have any length and end in
// a line feed, a carriage return and line feed, or a carriage return alone
// (as older Mac editors save); a UTF-8 byte-order mark at the start is
// skipped.
//
// An entry is its header and every line up to the next header; comments and
// blank lines among them are skipped. It is damaged, and not read, unless
// its value lines hold exactly the numparam numbers its header gives and
// nothing else; numparam (and version) are whole numbers with nothing after
// them, numparam in 0..maxNumParam. Taking what is there instead would put
// values in the wrong parameters, or leave them to the defaults, without a
// word. A line of words after an entry that is complete is a stray line and
// costs only itself, unless it follows the header at once (the header was
// cut in two). With plugs, an entry whose plug-in name is none of them is
// damaged too: nothing would take it.
//
// Reading goes on at the next line that starts a "preset" header. Returns
// whether nothing was damaged.
bool PresetFileParse(const char* text, size_t size, int32_t maxNumParam, PresetFileReadResult* r,
                     const std::vector<std::string>* plugs = nullptr);

// The presets that the errors of a parse cost (see PresetFileError).
int PresetFileLostCount(const PresetFileReadResult& r);

// Converts presets of older products in place: the first converter whose
// plug-in name equals a preset's plug gets it, and a new record it returns
// takes the old one's place.
void PresetFileConvert(ListHead* presets, const KoPresetConverter* converters, int numConverters);

// Frees every preset of the list and leaves it empty.
void PresetFileFreeList(ListHead* presets);
