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
// followed by the values (six to a line), between a first and a last comment
// line. Formatting and parsing work on memory only; reading and writing the
// file itself is PresetFileIO.

// The largest numparam a file may give beyond the product's own count. A
// larger one is an error rather than a huge allocation.
constexpr int32_t kPresetFileNumParamMargin = 256;

// The first and the last line of every file this product writes. Readers
// skip them as comments; the last one, always written last, says that the
// file is whole, so that a file cut short (by a crash, a full disk, a sync
// tool) is never taken for one whose last presets were removed. A file with
// neither was written by hand or by an older writer.
extern const char kPresetFileFirstLine[];
extern const char kPresetFileLastLine[];

//==============================================================================
// The text of a whole file: the first line, the entries in order (as
// PresetFileAppendEntry writes them), the last line.
std::string PresetFileJoin(const std::vector<std::string>& entries);

// Appends the entry of one preset, exactly as the file holds it. Bytes that
// would make the entry unreadable are replaced (a double quote in the name
// by a single one, line breaks by blanks; a plug-in name that a bare value
// cannot hold is quoted), and values without a number form are written as
// numbers (NaN as 0, infinities as the largest float). Each value is the
// shortest text that reads back as the same float, so that every program
// reads the value the saving program holds.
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
//
// A file that holds the first or the last line of PresetFileJoin (marked)
// was written by this product's writer, which ends it with the last line
// (closed: nothing but blank lines after it). A marked file that is not
// closed is damaged: cut short (an error says so, and cutAt is the line it
// ends at), or added to after its end.
struct PresetFileReadResult
{
    ListHead presets;
    std::vector<PresetFileError> errors;
    int unreadableFrom = 0;
    bool marked = false;
    bool closed = false;
    int cutAt = 0;
};

// Parses the text of a preset file. Lines may have any length and end in
// a line feed, a carriage return and line feed, or a carriage return alone
// (as older Mac editors save); a UTF-8 byte-order mark at the start is
// skipped.
//
// An entry is its header and every line up to the next header; comments and
// blank lines among them are skipped. It is damaged, and not read, unless
// its header gives numparam and version, each once and as a whole number
// with nothing after it (numparam in 0..maxNumParam), gives no key twice,
// and its value lines hold exactly numparam numbers and nothing else.
// Taking what is there instead would load one preset with another's values,
// put values in the wrong parameters, or leave them to the defaults, without
// a word. A line of words after an entry that is complete is a stray line and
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
