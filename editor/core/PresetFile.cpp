#include "PresetFile.h"

#include "KoPluginDef.h"
#include "display/Toke.h"
#include "log/KoLog.h"
#include "util/LibAlloc.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const char kTag[] = "KoPresetMgr";

//==============================================================================
// Writing

// A number in the "C" locale whatever the host set: "%g" of the value widened
// to double. A host running with a decimal comma must not write a file that
// no reader can take back.
void AppendValue(std::string& out, float value)
{
    double v = value;
    if (std::isnan(v))
        v = 0.0;
    else if (std::isinf(v))
        v = v > 0 ? FLT_MAX : -FLT_MAX;
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::general, 6);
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

// Where a line ends: at its line feed, or at the end of the text.
size_t LineEnd(const char* text, size_t size, size_t pos)
{
    const void* nl = std::memchr(text + pos, '\n', size - pos);
    return nl != nullptr ? (size_t)(static_cast<const char*>(nl) - text) : size;
}

size_t LongestLine(const char* text, size_t size)
{
    size_t longest = 0;
    for (size_t pos = 0; pos < size;)
    {
        const size_t end = LineEnd(text, size, pos);
        if (end - pos > longest)
            longest = end - pos;
        pos = end + 1;
    }
    return longest;
}

// atoi's reading (leading blanks, a sign, digits, anything after ignored),
// with the overflow that atoi leaves undefined reported instead.
bool ReadInt(const std::string& text, long* v)
{
    errno = 0;
    char* end = nullptr;
    const long l = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
    {
        *v = 0;
        return true;
    }
    if (errno == ERANGE || l > INT_MAX || l < INT_MIN)
        return false;
    *v = l;
    return true;
}

class Parser
{
public:
    Parser(const char* text, size_t size, int32_t maxNumParam, PresetFileReadResult* r)
        : text(text), size(size), maxNumParam(maxNumParam), r(r),
          toke((int)(LongestLine(text, size) + 1), 0),
          numbers((int)(LongestLine(text, size) + 1), Toke::kStrict)
    {
    }

    void Run()
    {
        const int64_t need = (int64_t)(LongestLine(text, size) + 1);
        if (toke.bufSize < need || numbers.bufSize < need)
        {
            Fail("out of memory, line %d", lineNo + 1);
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
                Fail("unknown command '%.127s', line %d", first.c_str(), lineNo);
                haveLine = SkipToHeader();
                continue;
            }
            haveLine = Entry(p);
        }
    }

private:
    // The next line into `line`, without its line feed; false at the end.
    bool NextLine()
    {
        if (pos >= size)
            return false;
        const size_t end = LineEnd(text, size, pos);
        line.assign(text + pos, end - pos);
        pos = end + 1;
        ++lineNo;
        return true;
    }

    bool IsHeader()
    {
        const char* p = line.c_str();
        return line[0] != ';' && std::strcmp(toke.toke_string(&p), "preset") == 0;
    }

    // After a damaged entry: the next header, so that the damage costs only
    // that entry. Returns whether one was found (it waits in `line`).
    bool SkipToHeader()
    {
        while (NextLine())
            if (IsHeader())
                return true;
        return false;
    }

    // The scanners stop at a NUL byte, which would cut a name or a count
    // short without a word: a line that holds one is damaged.
    bool HasNul() const { return line.find('\0') != std::string::npos; }

    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char message[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof(message), format, args);
        va_end(args);
        r->errors.push_back({lineNo, message});
    }

    // One entry from the rest of its header line p. Returns whether a line
    // waits to be looked at (the header after it).
    bool Entry(const char* p)
    {
        if (HasNul())
        {
            Fail("NUL byte in a header, line %d", lineNo);
            return SkipToHeader();
        }
        std::string name, plug, version, numparam;
        for (;;)
        {
            toke.toke_white(&p);
            if (*p == 0)
                break;
            const std::string key = toke.toke_notin(&p, white_chars);
            toke.toke_white(&p);
            if (*p != '=')
            {
                Fail("expected '=', line %d", lineNo);
                return SkipToHeader();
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
                    Fail("unterminated string, line %d", lineNo);
                    return SkipToHeader();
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

        long count = 0;
        long ver = 0;
        if (!ReadInt(numparam, &count) || count < 0 || count > maxNumParam)
        {
            Fail("numparam %.32s out of range, line %d", numparam.c_str(), lineNo);
            return SkipToHeader();
        }
        if (!ReadInt(version, &ver))
            ver = 0;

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
            Fail("out of memory, line %d", lineNo);
            return SkipToHeader();
        }
        if (count == 0)
        {
            listEnqueue(&r->presets, rec);
            return NextLine();
        }
        return Values(rec);
    }

    bool Values(p_tag* rec)
    {
        int32_t have = 0;
        const int headerLine = lineNo;
        for (;;)
        {
            if (!NextLine())
            {
                Fail("unexpected EOF, line %d", lineNo);
                PresetFree(rec);
                return false;
            }
            if (IsHeader())
            {
                // The next entry begins: this one is short, and keeping the
                // next one whole loses nothing that the file holds.
                if (gKoLogLevel >= 2)
                    KoLog2(kTag, "preset \"%s\" has %d of %d values, line %d", rec->name, have,
                           rec->numParam, headerLine);
                rec->numParam = have;
                listEnqueue(&r->presets, rec);
                return true;
            }
            if (line[0] == ';')
                continue;
            if (!TakeValues(rec, &have))
            {
                PresetFree(rec);
                return SkipToHeader();
            }
            if (have == rec->numParam)
            {
                listEnqueue(&r->presets, rec);
                return NextLine();
            }
        }
    }

    // The numbers of one value line, until the entry has all of its own. A
    // word that is not a number ("+6", "nan", "0x10", "-0,1") damages the
    // entry: skipping it would put every later value in the wrong parameter.
    bool TakeValues(p_tag* rec, int32_t* have)
    {
        if (HasNul())
        {
            Fail("NUL byte among values, line %d", lineNo);
            return false;
        }
        const char* p = line.c_str();
        while (*have < rec->numParam)
        {
            toke.toke_white(&p);
            if (*p == 0)
                return true;
            const char* word = p;
            float v = 0.0f;
            if (!numbers.toke_float(&p, &v))
            {
                Fail("not a number '%.32s', line %d", toke.toke_string(&word), lineNo);
                return false;
            }
            rec->values[(*have)++] = v;
        }
        return true;
    }

    const char* text;
    size_t size;
    int32_t maxNumParam;
    PresetFileReadResult* r;
    Toke toke;
    Toke numbers; // strict: a number ends at white space or the end of the line
    std::string line;
    size_t pos = 0;
    int lineNo = 0;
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

bool PresetFileParse(const char* text, size_t size, int32_t maxNumParam, PresetFileReadResult* r)
{
    listInit(&r->presets);
    r->errors.clear();
    if (text == nullptr)
        size = 0;
    Parser parser(text != nullptr ? text : "", size, maxNumParam, r);
    parser.Run();
    return r->errors.empty();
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
