#include "PresetFile.h"

#include "KoPluginDef.h"
#include "display/Toke.h"
#include "util/LibAlloc.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char kPresetFileFirstLine[] =
    "; user presets; this file is whole when its last line is \"; end of presets\"";
const char kPresetFileLastLine[] = "; end of presets";

namespace
{

//==============================================================================
// Writing

// Whether text reads back as v the way every reader reads a value: as a
// double, then narrowed to float.
bool ReadsBackAs(const char* first, const char* last, float v)
{
    double d = 0.0;
    const auto res = std::from_chars(first, last, d);
    return res.ec == std::errc() && res.ptr == last && (float)d == v;
}

// The shortest text that reads back as the value, in the "C" locale whatever
// the host set (a file written with a decimal comma no reader takes back).
// The shortest text of a float reads back as that float when it is read as
// a float; read through a double, a few (7.038531e-26) come back as their
// neighbour, and they get the digits they need.
void AppendValue(std::string& out, float value)
{
    float v = value;
    if (std::isnan(v))
        v = 0.0f;
    else if (std::isinf(v))
        v = v > 0 ? FLT_MAX : -FLT_MAX;
    char buf[48];
    auto res = std::to_chars(buf, buf + sizeof(buf), v);
    for (int digits = 8; digits <= 17 && !ReadsBackAs(buf, res.ptr, v); ++digits)
        res = std::to_chars(buf, buf + sizeof(buf), (double)v, std::chars_format::general, digits);
    out.append(buf, res.ptr);
}

// Names cannot hold a double quote (it would end the quoted value) nor a
// line break (it would end the header).
std::string Sanitized(const char* name)
{
    std::string s = name != nullptr ? name : "";
    for (char& c : s)
    {
        if (c == '"')
            c = '\'';
        else if (c == '\n' || c == '\r')
            c = ' ';
    }
    return s;
}

// A bare value runs to the next comma or line break and cannot start with a
// blank; any other plug-in name goes between quotes. Decided on the text as
// written, so that writing what was read back gives the same text.
void AppendPlug(std::string& out, const char* plug)
{
    const std::string p = Sanitized(plug);
    const bool bare =
        p.find(',') == std::string::npos && (p.empty() || (p[0] != ' ' && p[0] != '\t'));
    if (bare)
    {
        out += p;
        return;
    }
    out += '"';
    out += p;
    out += '"';
}

//==============================================================================
// Reading

// Where a line ends: at its line feed or carriage return, or at the end of
// the text.
size_t LineEnd(const char* text, size_t size, size_t pos)
{
    const void* nl = std::memchr(text + pos, '\n', size - pos);
    const size_t end = nl != nullptr ? (size_t)(static_cast<const char*>(nl) - text) : size;
    const void* cr = std::memchr(text + pos, '\r', end - pos);
    return cr != nullptr ? (size_t)(static_cast<const char*>(cr) - text) : end;
}

// Where the next line starts: after one line feed, carriage return, or the
// pair of them.
size_t NextLineStart(const char* text, size_t size, size_t end)
{
    if (end >= size)
        return size;
    if (text[end] == '\r' && end + 1 < size && text[end + 1] == '\n')
        return end + 2;
    return end + 1;
}

size_t LongestLine(const char* text, size_t size)
{
    size_t longest = 0;
    for (size_t pos = 0; pos < size;)
    {
        const size_t end = LineEnd(text, size, pos);
        if (end - pos > longest)
            longest = end - pos;
        pos = NextLineStart(text, size, end);
    }
    return longest;
}

bool Blank(const std::string& text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

// A whole number as atoi reads it (leading blanks, a sign, digits), with
// nothing but blanks after it. False for anything else, an empty text
// included, and for a number beyond int, which atoi leaves undefined.
bool ReadWholeNumber(const std::string& text, long* v)
{
    errno = 0;
    char* end = nullptr;
    const long l = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || l > INT_MAX || l < INT_MIN)
        return false;
    if (!Blank(end))
        return false;
    *v = l;
    return true;
}

// Whether text starts with a number that fits an int ("10 1 1 -6" when the
// header swallowed the first value line does, "99999999999" does not).
bool StartsWithNumber(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const long l = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && errno == 0 && l <= INT_MAX && l >= INT_MIN;
}

// How many "name =" keys a line holds, wherever they stand: the headers of
// entries that a damage swallowed ("16 3 0 1preset name = ..." when a line
// break was lost), so that the presets lost are counted, not the damages.
// Text between double quotes is a name, which may hold "name =" itself.
int NameKeys(const std::string& line)
{
    int n = 0;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        if (line[i] == '"')
            quoted = !quoted;
        if (quoted || line.compare(i, 4, "name") != 0)
            continue;
        size_t j = i + 4;
        while (j < line.size() && (line[j] == ' ' || line[j] == '\t'))
            ++j;
        if (j < line.size() && line[j] == '=')
            ++n;
    }
    return n;
}

class Parser
{
public:
    Parser(const char* text, size_t size, int32_t maxNumParam, PresetFileReadResult* r,
           const std::vector<std::string>* plugs)
        : text(text), size(size), maxNumParam(maxNumParam), r(r), plugs(plugs),
          toke((int)(LongestLine(text, size) + 1), 0),
          numbers((int)(LongestLine(text, size) + 1), Toke::kStrict),
          nulTotal((size_t)std::count(text, text + size, '\0'))
    {
    }

    void Run()
    {
        const int64_t need = (int64_t)(LongestLine(text, size) + 1);
        if (toke.bufSize < need || numbers.bufSize < need)
        {
            Fail(lineNo + 1, "out of memory, line %d", lineNo + 1);
            return;
        }
        // Editors on Windows start UTF-8 files with a byte-order mark.
        if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
            pos = 3;
        bool haveLine = NextLine();
        while (haveLine)
        {
            if (line[0] == ';')
            {
                haveLine = NextLine();
                continue;
            }
            const char* p = line.c_str();
            const std::string first = toke.toke_string(&p);
            if (first.empty())
            {
                haveLine = NextLine();
                continue;
            }
            if (first != "preset")
            {
                haveLine = Stray(first);
                continue;
            }
            haveLine = Entry(p);
        }
        if (r->marked && !r->closed && !cutSeen && !stopped)
        {
            // Our writer's file that does not end with its last line: what
            // followed where it ends may be missing.
            if (closedBefore)
            {
                Fail(lineNo, "lines follow the last line \"%s\", line %d", kPresetFileLastLine,
                     lineNo);
            }
            else
            {
                Fail(lineNo, "the file ends before its last line \"%s\" (cut short?), line %d",
                     kPresetFileLastLine, lineNo);
                r->cutAt = lineNo;
            }
            r->errors.back().lost = 0;
        }
    }

private:
    // The next line into `line`, without its line end; false at the end of
    // the text, and where the rest of it is not 8-bit text.
    bool NextLine()
    {
        if (pos >= size || stopped)
            return false;
        const size_t end = LineEnd(text, size, pos);
        line.assign(text + pos, end - pos);
        ++lineNo;
        ended = end < size;
        if (HasNul())
        {
            // UTF-16 (a text editor's "Unicode") holds a NUL in every other
            // byte: nothing from here on can be read, nor counted.
            const size_t rest = size - pos;
            if ((nulTotal - nulBefore) * 4 > rest)
            {
                stopped = true;
                r->unreadableFrom = lineNo;
                Fail(lineNo, "not 8-bit text (UTF-16?) from here on, line %d", lineNo);
                r->errors.back().lost = 0;
                return false;
            }
            nulBefore += (size_t)std::count(line.begin(), line.end(), '\0');
        }
        pos = NextLineStart(text, size, end);
        NoteMarks();
        return true;
    }

    // Whether the file holds the first or last line of our writer, and
    // whether the last one is still the last line but for blanks.
    void NoteMarks()
    {
        const size_t content = line.find_last_not_of(" \t");
        if (content == std::string::npos)
            return;
        const std::string text = line.substr(0, content + 1);
        const bool last = text == kPresetFileLastLine;
        if (last || text == kPresetFileFirstLine)
            r->marked = true;
        // A file of ours cut inside its first line is that piece of it
        // alone. One cut later holds the whole first line, so a piece of
        // either line elsewhere (a hand-made file ending in a bare ";")
        // marks nothing.
        else if (!ended && lineNo == 1 &&
                 std::strncmp(kPresetFileFirstLine, text.c_str(), text.size()) == 0)
            r->marked = true;
        closedBefore = closedBefore || r->closed;
        r->closed = last;
    }

    bool IsHeader()
    {
        const char* p = line.c_str();
        return line[0] != ';' && std::strcmp(toke.toke_string(&p), "preset") == 0;
    }

    // Skips to the next header, adding the "name =" keys of the lines
    // skipped to *names. Returns whether a header waits in `line`.
    bool SkipToHeader(int* names)
    {
        while (NextLine())
        {
            if (IsHeader())
                return true;
            *names += NameKeys(line);
        }
        return false;
    }

    // The scanners stop at a NUL byte, which would cut a name or a count
    // short without a word: a line that holds one is damaged.
    bool HasNul() const { return line.find('\0') != std::string::npos; }

    void Fail(int at, const char* format, ...) __attribute__((format(printf, 3, 4)))
    {
        char message[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof(message), format, args);
        va_end(args);
        r->errors.push_back({at, message, 1});
    }

    // After the error of a damaged entry: the rest of it up to the next
    // header goes with it. names holds the "name =" keys seen so far in it.
    bool Damaged(int names)
    {
        const size_t error = r->errors.size() - 1;
        const bool haveLine = SkipToHeader(&names);
        r->errors[error].lost = std::max(1, names);
        return haveLine;
    }

    // A line outside any entry, and what follows it up to the next header:
    // a note costs no preset, a header with a mistyped "preset" costs one.
    bool Stray(const std::string& first)
    {
        // The start of a header that ends the file ("pre"): what was left of
        // an entry whose writer was cut off.
        const char* rest = line.c_str() + line.find(first) + first.size();
        if (!ended && first.size() < 6 &&
            std::strncmp(first.c_str(), "preset", first.size()) == 0 &&
            std::strspn(rest, " \t") == std::strlen(rest))
        {
            Fail(lineNo, "the file ends inside a header, line %d", lineNo);
            cutSeen = true;
            return false;
        }
        Fail(lineNo, "unknown command '%.127s', line %d", first.c_str(), lineNo);
        const size_t error = r->errors.size() - 1;
        int names = NameKeys(line);
        const bool haveLine = SkipToHeader(&names);
        r->errors[error].lost = names;
        return haveLine;
    }

    bool PlugTaken(const std::string& plug) const
    {
        return plugs == nullptr || std::find(plugs->begin(), plugs->end(), plug) != plugs->end();
    }

    // One entry from the rest of its header line p. Returns whether a line
    // waits to be looked at (the header after it).
    bool Entry(const char* p)
    {
        const int names = NameKeys(line);
        if (HasNul())
        {
            Fail(lineNo, "NUL byte in a header, line %d", lineNo);
            return Damaged(names);
        }
        std::string name, plug, version, numparam;
        std::vector<std::string> keys;
        for (;;)
        {
            toke.toke_white(&p);
            if (*p == 0)
                break;
            const std::string key = toke.toke_notin(&p, white_chars);
            // Two headers run into one line (the line break between them
            // lost) would load one preset with the other's keys.
            if (std::find(keys.begin(), keys.end(), key) != keys.end())
            {
                Fail(lineNo, "key '%.32s' twice in one header, line %d", key.c_str(), lineNo);
                return Damaged(names);
            }
            keys.push_back(key);
            toke.toke_white(&p);
            if (*p != '=')
            {
                Fail(lineNo, "expected '=', line %d", lineNo);
                return Damaged(names);
            }
            ++p;
            toke.toke_white(&p);
            std::string value;
            if (*p == '"')
            {
                ++p;
                value = toke.toke_notin(&p, "\"");
                if (*p != '"')
                {
                    Fail(lineNo, "unterminated string, line %d", lineNo);
                    return Damaged(names);
                }
                ++p;
            }
            else
            {
                value = toke.toke_notin(&p, ",\r\n");
            }
            if (*p == ',')
                ++p;
            if (key == "name")
                name = value;
            else if (key == "plug")
                plug = value;
            else if (key == "version")
                version = value;
            else if (key == "numparam")
                numparam = value;
        }

        // Every header the writer writes ends its line: one that ends the
        // file is what was left of a cut one.
        if (!ended)
        {
            Fail(lineNo, "the file ends inside a header, line %d", lineNo);
            cutSeen = true;
            return Damaged(names);
        }
        // Without a count the values cannot be told from the next entry's
        // words, and every writer gives the version.
        const auto missing = [&](const char* key, const std::string& value)
        {
            const bool given = std::find(keys.begin(), keys.end(), key) != keys.end();
            if (given && !Blank(value))
                return false;
            Fail(lineNo, given ? "%s without a value, line %d" : "header without %s, line %d", key,
                 lineNo);
            return true;
        };
        long count = 0;
        long ver = 0;
        if (missing("numparam", numparam))
            return Damaged(names);
        if (!ReadWholeNumber(numparam, &count))
        {
            // "numparam = 101 1 -6 100 -0.1 0": the line break after the
            // header is lost, and the count with it.
            if (StartsWithNumber(numparam))
                Fail(lineNo, "words after numparam '%.32s', line %d", numparam.c_str(), lineNo);
            else
                Fail(lineNo, "numparam %.32s out of range, line %d", numparam.c_str(), lineNo);
            return Damaged(names);
        }
        if (count < 0 || count > maxNumParam)
        {
            Fail(lineNo, "numparam %.32s out of range, line %d", numparam.c_str(), lineNo);
            return Damaged(names);
        }
        if (missing("version", version))
            return Damaged(names);
        if (!ReadWholeNumber(version, &ver))
        {
            Fail(lineNo, "version '%.32s' is not a number, line %d", version.c_str(), lineNo);
            return Damaged(names);
        }
        if (!PlugTaken(plug))
        {
            Fail(lineNo, "preset \"%.64s\" is for '%.64s', which no preset list takes, line %d",
                 name.c_str(), plug.c_str(), lineNo);
            return Damaged(names);
        }

        auto* rec = static_cast<p_tag*>(LibAllocClear(sizeof(p_tag)));
        if (rec != nullptr)
        {
            rec->name = PresetCopyText(name.c_str());
            rec->plug = PresetCopyText(plug.c_str());
            rec->version = (int32_t)ver;
            rec->numParam = (int32_t)count;
            if (count > 0)
                rec->values = static_cast<float*>(LibAllocClear((size_t)count * sizeof(float)));
        }
        if (rec == nullptr || rec->name == nullptr || rec->plug == nullptr ||
            (count > 0 && rec->values == nullptr))
        {
            PresetFree(rec);
            Fail(lineNo, "out of memory, line %d", lineNo);
            return Damaged(names);
        }
        return Values(rec, names);
    }

    // The value lines of rec up to the next header, which must hold exactly
    // rec->numParam numbers.
    bool Values(p_tag* rec, int names)
    {
        const int headerLine = lineNo;
        int32_t have = 0;
        bool first = true;       // no line of the entry read yet
        bool valuesEnded = true; // the last value line had its line end
        for (;;)
        {
            if (!NextLine())
            {
                if (have < rec->numParam)
                {
                    Fail(lineNo, "unexpected EOF, line %d", lineNo);
                    cutSeen = true;
                    PresetFree(rec);
                    r->errors.back().lost = std::max(1, names);
                    return false;
                }
                // The writer ends every value line: without its line end the
                // last value may have lost digits ("10" cut to "1").
                if (!valuesEnded)
                {
                    Fail(lineNo, "the file ends inside the values of preset \"%.64s\", line %d",
                         rec->name, lineNo);
                    cutSeen = true;
                    PresetFree(rec);
                    r->errors.back().lost = std::max(1, names);
                    return false;
                }
                listEnqueue(&r->presets, rec);
                return false;
            }
            if (IsHeader())
            {
                if (have < rec->numParam)
                {
                    Fail(headerLine, "preset \"%.64s\" has %d of %d values, line %d", rec->name,
                         (int)have, (int)rec->numParam, headerLine);
                    PresetFree(rec);
                    r->errors.back().lost = std::max(1, names);
                    return true;
                }
                listEnqueue(&r->presets, rec);
                return true;
            }
            const char* p = line.c_str();
            if (line[0] == ';' || *toke.toke_string(&p) == 0)
                continue;
            p = line.c_str();
            if (have == rec->numParam && !first)
            {
                // Complete: a line of words is a stray note; a line that
                // starts like a number ("16 3 0 1" once more, "1x") belongs
                // to this entry, which then holds too many values.
                const char* q = p;
                toke.toke_white(&q);
                if (std::strchr("0123456789-+.", *q) == nullptr)
                {
                    listEnqueue(&r->presets, rec);
                    return Stray(toke.toke_string(&p));
                }
            }
            first = false;
            names += NameKeys(line);
            if (!TakeValues(rec, &have))
            {
                PresetFree(rec);
                return Damaged(names);
            }
            valuesEnded = ended;
        }
    }

    // The numbers of one value line. A word that is not a number ("+6",
    // "nan", "0x10", "-0,1", "--12", "-0..3") damages the entry: skipping it
    // or reading what it starts with would put a wrong value in, or every
    // later value in the wrong parameter.
    bool TakeValues(p_tag* rec, int32_t* have)
    {
        if (HasNul())
        {
            Fail(lineNo, "NUL byte among values, line %d", lineNo);
            return false;
        }
        const char* p = line.c_str();
        for (;;)
        {
            toke.toke_white(&p);
            if (*p == 0)
                return true;
            const char* start = p;
            float v = 0.0f;
            const bool number = numbers.toke_float(&p, &v);
            const std::string word(start, (size_t)(p - start));
            if (!number || word.compare(0, 2, "--") == 0 ||
                std::count(word.begin(), word.end(), '.') > 1)
            {
                Fail(lineNo, "not a number '%.32s', line %d", toke.toke_string(&start), lineNo);
                return false;
            }
            if (*have == rec->numParam)
            {
                Fail(lineNo, "more than the %d values of preset \"%.64s\", line %d",
                     (int)rec->numParam, rec->name, lineNo);
                return false;
            }
            rec->values[(*have)++] = v;
        }
    }

    const char* text;
    size_t size;
    int32_t maxNumParam;
    PresetFileReadResult* r;
    const std::vector<std::string>* plugs;
    Toke toke;
    Toke numbers; // strict: a number ends at white space or the end of the line
    std::string line;
    size_t pos = 0;
    int lineNo = 0;
    bool ended = false;        // the line in `line` had its line end
    bool stopped = false;      // the rest of the text is not 8-bit text
    bool cutSeen = false;      // the text ends inside an entry
    bool closedBefore = false; // our writer's last line stood before other lines
    size_t nulTotal = 0;       // NUL bytes in the text
    size_t nulBefore = 0;      // NUL bytes in the lines read
};
} // namespace

void PresetFileAppendEntry(std::string& out, const p_tag* preset)
{
    const int32_t count = preset->numParam > 0 && preset->values != nullptr ? preset->numParam : 0;
    out += "preset name = \"";
    out += Sanitized(preset->name);
    out += "\", plug = ";
    AppendPlug(out, preset->plug);
    char tail[64];
    std::snprintf(tail, sizeof(tail), ", version = %d, numparam = %d\n", (int)preset->version,
                  (int)count);
    out += tail;
    for (int32_t i = 0; i < count; ++i)
    {
        AppendValue(out, preset->values[i]);
        out += (i % 6 == 5 || i == count - 1) ? '\n' : ' ';
    }
}

std::string PresetFileJoin(const std::vector<std::string>& entries)
{
    size_t size = sizeof(kPresetFileFirstLine) + sizeof(kPresetFileLastLine);
    for (const auto& e : entries)
        size += e.size();
    std::string text;
    text.reserve(size);
    text += kPresetFileFirstLine;
    text += '\n';
    for (const auto& e : entries)
        text += e;
    text += kPresetFileLastLine;
    text += '\n';
    return text;
}

bool PresetFileParse(const char* text, size_t size, int32_t maxNumParam, PresetFileReadResult* r,
                     const std::vector<std::string>* plugs)
{
    listInit(&r->presets);
    r->errors.clear();
    r->unreadableFrom = 0;
    r->marked = false;
    r->closed = false;
    r->cutAt = 0;
    if (text == nullptr)
        size = 0;
    Parser parser(text != nullptr ? text : "", size, maxNumParam, r, plugs);
    parser.Run();
    return r->errors.empty();
}

int PresetFileLostCount(const PresetFileReadResult& r)
{
    int lost = 0;
    for (const PresetFileError& e : r.errors)
        lost += e.lost;
    return lost;
}

void PresetFileConvert(ListHead* presets, const KoPresetConverter* converters, int numConverters)
{
    for (auto* rec = static_cast<p_tag*>(presets->head); rec != nullptr;)
    {
        p_tag* next = rec->link;
        for (int i = 0; i < numConverters; ++i)
        {
            const char* from = converters[i].plugName;
            if (from == nullptr || rec->plug == nullptr || std::strcmp(from, rec->plug) != 0)
                continue;
            // Only the first converter of a name is tried.
            p_tag* converted =
                converters[i].convert != nullptr ? converters[i].convert(rec) : nullptr;
            if (converted != nullptr && listReplace(presets, rec, converted))
                PresetFree(rec);
            else if (converted != nullptr)
                PresetFree(converted);
            break;
        }
        rec = next;
    }
}

void PresetFileFreeList(ListHead* presets)
{
    while (void* node = listDequeue(presets))
        PresetFree(static_cast<p_tag*>(node));
}
