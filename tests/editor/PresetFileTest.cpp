#include "PresetFile.h"

#include "Ri6Def.h"
#include "util/LibAlloc.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kMax = 10 + kPresetFileNumParamMargin;

p_tag* Make(const char* name, const char* plug, int32_t version, std::vector<float> values)
{
    auto* p = static_cast<p_tag*>(LibAllocClear(sizeof(p_tag)));
    p->name = static_cast<char*>(LibAlloc(std::strlen(name) + 1));
    std::strcpy(p->name, name);
    p->plug = static_cast<char*>(LibAlloc(std::strlen(plug) + 1));
    std::strcpy(p->plug, plug);
    p->version = version;
    p->numParam = (int32_t)values.size();
    if (!values.empty())
    {
        p->values = static_cast<float*>(LibAlloc(values.size() * sizeof(float)));
        std::memcpy(p->values, values.data(), values.size() * sizeof(float));
    }
    return p;
}

// The parsed presets, owned by the fixture's result until it is destroyed.
struct Parsed
{
    explicit Parsed(const std::string& text)
    {
        ok = PresetFileParse(text.data(), text.size(), kMax, &r);
    }
    ~Parsed() { PresetFileFreeList(&r.presets); }
    // The first error's message, "" without one.
    std::string Message() const { return r.errors.empty() ? "" : r.errors[0].message; }
    std::vector<p_tag*> List() const
    {
        std::vector<p_tag*> v;
        for (auto* p = static_cast<p_tag*>(r.presets.head); p != nullptr; p = p->link)
            v.push_back(p);
        return v;
    }
    bool ok = false;
    PresetFileReadResult r;
};

std::string Header(const char* name, int numparam)
{
    return std::string("preset name = \"") + name +
           "\", plug = Brimline 6, version = 617, numparam = " + std::to_string(numparam) + "\n";
}
} // namespace

TEST(PresetFile, WriterFormatsHeaderAndSixValuesALine)
{
    p_tag* p = Make("CD, loud", "Brimline 6", 617, {1, 1, -6, 100, -0.1f, 0, 16, 3, 0, 1});
    p_tag* none = Make("Empty", "Brimline 6", 617, {});
    std::string text;
    PresetFileAppendEntry(text, p);
    PresetFileAppendEntry(text, none);
    EXPECT_EQ(text, "preset name = \"CD, loud\", plug = Brimline 6, version = 617, numparam = 10\n"
                    "1 1 -6 100 -0.1 0\n"
                    "16 3 0 1\n"
                    "preset name = \"Empty\", plug = Brimline 6, version = 617, numparam = 0\n");
    PresetFree(p);
    PresetFree(none);
}

// Whatever a name or value holds, what the writer writes reads back as one
// entry and writes again as the same text: quotes and line breaks in names
// would otherwise break the file for every preset after them. The plug-in
// names are cases the fuzzer found (a quote in a bare plug-in name was
// quoted once and bare the next time).
TEST(PresetFile, WriterKeepsEveryEntryReadable)
{
    struct Case
    {
        const char* name;
        const char* plug;
        const char* nameBack;
        const char* plugBack;
    };
    const Case cases[] = {
        {"say \"hi\"\nnow", "Odd, plug", "say 'hi' now", "Odd, plug"},
        {"+ \"Loud\"", "Bri = \"So", "+ 'Loud'", "Bri = 'So"},
        {"\r", " lead\r", " ", " lead "},
        {"", "", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        p_tag* p = Make(c.name, c.plug, 5, {NAN, INFINITY, -INFINITY});
        std::string text;
        PresetFileAppendEntry(text, p);
        PresetFileAppendEntry(text, p);
        PresetFree(p);
        Parsed parsed(text);
        ASSERT_TRUE(parsed.ok) << parsed.Message();
        const auto list = parsed.List();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_STREQ(list[0]->name, c.nameBack);
        EXPECT_STREQ(list[0]->plug, c.plugBack);
        ASSERT_EQ(list[1]->numParam, 3);
        EXPECT_EQ(list[1]->values[0], 0.0f);
        EXPECT_EQ(list[1]->values[1], FLT_MAX);
        EXPECT_EQ(list[1]->values[2], -FLT_MAX);
        std::string again;
        for (p_tag* q : list)
            PresetFileAppendEntry(again, q);
        EXPECT_EQ(again, text);
    }
}

// Every program reads the value the saving program holds: each is written as
// the shortest text that reads back as the same float, also through a double
// as older readers read it (7.038531e-26 needs one digit more for that).
TEST(PresetFile, RoundTripKeepsNamesAndEveryValueExactly)
{
    const std::vector<float> values = {
        1.0f,    -0.1f,         123456789.0f, 1e-7f,  -24.0f,  0.3333333f, -12.4999895f,
        2.5e12f, 7.038531e-26f, -1e-30f,      1e-45f, FLT_MAX, -0.0f,      100.000008f};
    std::string longName(300, 'x');
    std::vector<p_tag*> in = {Make("Loud, wide", "Brimline 6", 617, values),
                              Make(longName.c_str(), "Brimline 6", 617, {1, 2}),
                              Make("", "Brimline 5", 512, {})};
    std::string text;
    for (p_tag* p : in)
        PresetFileAppendEntry(text, p);
    EXPECT_NE(text.find("1 -0.1 123456792 1e-07 -24 0.3333333\n-12.4999895 2.5e+12 "
                        "7.0385307e-26 -1e-30 1e-45 3.4028235e+38\n-0 100.00001\n"),
              std::string::npos)
        << text;

    Parsed parsed(text);
    ASSERT_TRUE(parsed.ok) << parsed.Message();
    const auto out = parsed.List();
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(out[i]->name, in[i]->name);
        EXPECT_STREQ(out[i]->plug, in[i]->plug);
        EXPECT_EQ(out[i]->version, in[i]->version);
        ASSERT_EQ(out[i]->numParam, in[i]->numParam);
        for (int k = 0; k < in[i]->numParam; ++k)
            EXPECT_EQ(std::memcmp(&out[i]->values[k], &in[i]->values[k], sizeof(float)), 0)
                << k << ": " << out[i]->values[k];
    }
    // Written again, the text is the same.
    std::string again;
    for (p_tag* p : out)
        PresetFileAppendEntry(again, p);
    EXPECT_EQ(again, text);
    for (p_tag* p : in)
        PresetFree(p);
}

// Line ends of every system: a line feed, a carriage return and line feed,
// and a carriage return alone, as older Mac editors save.
TEST(PresetFile, ReaderAcceptsCommentsBlanksSpreadValuesExtraKeysAndAnyLineEnd)
{
    const std::string text =
        "; saved by hand\n"
        "\n"
        "   \t\r\n"
        "preset  version = 5 ,name = \"A\", colour = red, plug = Brimline 6, "
        "numparam = 4\r\n"
        "1\r"
        "; not a number\n"
        "2 3\r"
        "\t4 \n"
        "preset name = \"None\", plug = Brimline 6, numparam = 0, version = 1\r"
        "preset name=\"Spacy \", plug = \"Brimline 6\"  , numparam = 0\n";
    Parsed parsed(text);
    EXPECT_FALSE(parsed.ok);
    const auto list = parsed.List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0]->name, "A");
    EXPECT_EQ(list[0]->version, 5);
    ASSERT_EQ(list[0]->numParam, 4);
    EXPECT_EQ(list[0]->values[0], 1.0f);
    EXPECT_EQ(list[0]->values[1], 2.0f);
    EXPECT_EQ(list[0]->values[2], 3.0f);
    EXPECT_EQ(list[0]->values[3], 4.0f);
    EXPECT_STREQ(list[1]->name, "None");
    EXPECT_EQ(list[1]->numParam, 0);
    EXPECT_EQ(list[1]->values, nullptr);
    // The third header has its key against the '=' and fails.
    EXPECT_EQ(parsed.Message(), "expected '=', line 10");
    EXPECT_FALSE(parsed.r.marked);
}

// Each error of the reader: its message and line, the entries before it
// kept, the one it hit dropped with the presets it cost, and reading resumed
// at the next header. An entry whose values are not exactly the count its
// header gives is damaged: taking what is there would put values in the
// wrong parameters or leave them to the defaults.
TEST(PresetFile, MalformedEntriesGiveTheirMessageAndLineAndCostOnlyThemselves)
{
    const std::string good = Header("Two", 0) + Header("One", 2) + "1 2\n";
    const std::string after = Header("After", 1) + "5\n";
    const std::vector<std::string> plugs = {"Brimline 6"};
    struct Case
    {
        const char* what;
        std::string tail;
        const char* message;
        bool resumes; // an entry after the damage is read
        int lost = 1; // presets the damage cost
    };
    const Case cases[] = {
        {"unknown command", "presets name = \"x\"\n1 2\n", "unknown command 'presets', line 4",
         true},
        {"semicolon not first", "  ; comment\n", "unknown command ';', line 4", true, 0},
        {"no equals", "preset name \"x\"\n", "expected '=', line 4", true},
        {"unterminated", "preset name = \"x, plug = Brimline 6\n1 2 3\n",
         "unterminated string, line 4", true},
        {"NUL in a header",
         std::string("preset name = \"x\", numparam = 1\0"
                     "0\n1\n",
                     36),
         "NUL byte in a header, line 4", true},
        {"NUL among values", Header("Nul", 2) + std::string("1\0 2\n", 5),
         "NUL byte among values, line 5", true},
        {"plus sign", Header("Plus", 2) + "+6 1\n", "not a number '+6', line 5", true},
        {"two minus signs", Header("Minus", 2) + "--12 1\n", "not a number '--12', line 5", true},
        {"two points", Header("Points", 2) + "1 -0..3\n", "not a number '-0..3', line 5", true},
        {"glued text", Header("Glued", 3) + "1\n2x 3\n", "not a number '2x', line 6", true},
        {"a value missing", Header("Short", 3) + "1 2\n", "\"Short\" has 2 of 3 values, line 4",
         true},
        {"a value missing from a name holding 'name ='", Header("My name = Loud", 3) + "1 2\n",
         "\"My name = Loud\" has 2 of 3 values, line 4", true},
        {"a value too many", Header("Long", 2) + "1 2 3\n", "more than the 2 values", true},
        {"a value line twice", Header("Twice", 2) + "1 2\n1 2\n", "more than the 2 values", true},
        {"values after a count of 0", Header("None", 0) + "1\n", "more than the 0 values", true},
        {"header swallowed a value line",
         "preset name = \"Glued\", plug = Brimline 6, version = 617, numparam = 21 2\n",
         "words after numparam '21 2', line 4", true},
        {"header cut in two", "preset name = \"Cut\", plug = Brimline 6,\n version = 617\n",
         "header without numparam, line 4", true},
        // Two headers in one line: the second's keys would load the first
        // preset with the second's name and values.
        {"a key twice",
         "preset name = \"A\", plug = Brimline 6, version = 617, numparam = 1, name = \"B\", "
         "plug = Brimline 6, version = 617, numparam = 1\n1\n",
         "key 'name' twice in one header, line 4", true, 2},
        {"a header of no keys", "preset\n", "header without numparam, line 4", true},
        {"numparam without a value",
         "preset name = \"N\", plug = Brimline 6, version = 617, numparam = \n",
         "numparam without a value, line 4", true},
        {"version missing", "preset name = \"V\", plug = Brimline 6, numparam = 0\n",
         "header without version, line 4", true},
        {"version without a value",
         "preset name = \"V\", plug = Brimline 6, version = , numparam = 0\n",
         "version without a value, line 4", true},
        {"words after the version", "preset name = \"V\", version = 6 17, numparam = 0\n",
         "version '6 17' is not a number, line 4", true},
        {"entries run together", Header("Run", 2) + "1 2" + Header("Gone", 1) + "4\n",
         "not a number '2preset', line 5", true, 2},
        {"plug with a trailing blank",
         "preset name = \"Blank\", plug = Brimline 6 , version = 617, numparam = 0\n",
         "is for 'Brimline 6 ', which no preset list takes, line 4", true},
        {"plug missing", "preset name = \"NoPlug\", version = 617, numparam = 1\n1\n",
         "is for '', which no preset list takes, line 4", true},
        {"file cut in a header", "preset name = \"End\", plug = Brimline 6",
         "the file ends inside a header, line 4", false},
        {"eof in values", Header("Cut", 10) + "1 2 3 4 5 6\n", "unexpected EOF, line 5", false},
        {"eof after header", Header("Cut", 3), "unexpected EOF, line 4", false},
        // The writer ends every line: a last value line without its line end
        // may have lost digits of its last value.
        {"last value line without its line end", Header("Cut", 2) + "1 2",
         "the file ends inside the values of preset \"Cut\", line 5", false},
        {"file cut a few bytes into a header", "pre", "the file ends inside a header, line 4",
         false},
        {"file cut after the first word of a header", "preset",
         "the file ends inside a header, line 4", false},
        {"negative numparam", Header("Neg", -1), "numparam -1 out of range, line 4", true},
        {"overflowing numparam", "preset name = \"Big\", numparam = 99999999999999999999\n",
         "numparam 99999999999999999999 out of range, line 4", true},
        {"absurd numparam", Header("Huge", 100000000), "numparam 100000000 out of range, line 4",
         true},
        {"one past the margin", Header("Edge", kMax + 1), "out of range, line 4", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresetFileReadResult r;
        const std::string text = good + c.tail + (c.resumes ? after : "");
        EXPECT_FALSE(PresetFileParse(text.data(), text.size(), kMax, &r, &plugs));
        ASSERT_EQ(r.errors.size(), 1u) << (r.errors.empty() ? "" : r.errors[0].message);
        const std::string message = r.errors[0].message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        const char* line = std::strstr(c.message, ", line ");
        if (line != nullptr)
        {
            EXPECT_EQ(r.errors[0].line, std::atoi(line + 7)) << message;
        }
        EXPECT_EQ(PresetFileLostCount(r), c.lost) << message;
        std::vector<std::string> names;
        for (auto* p = static_cast<p_tag*>(r.presets.head); p != nullptr; p = p->link)
            names.push_back(p->name);
        PresetFileFreeList(&r.presets);
        EXPECT_EQ(names, c.resumes ? (std::vector<std::string>{"Two", "One", "After"})
                                   : (std::vector<std::string>{"Two", "One"}));
    }
    // The largest count the margin allows is read.
    std::string values;
    for (int i = 0; i < kMax; ++i)
        values += "1\n";
    Parsed edge(Header("Edge", kMax) + values);
    EXPECT_TRUE(edge.ok) << edge.Message();
}

// Single-byte slips anywhere in one entry (a byte lost, a byte turned into a
// blank, a line break put in), as a hand edit or a damaged copy makes them:
// no preset ever loads with its values shifted into other parameters or
// short of values, and every preset that does not load whole is counted.
// One value may change without a word (a digit lost inside a number reads
// as another number); that is all a slip may do unseen.
TEST(PresetFile, SlipsInAnEntryNeverLoadShiftedOrMissingValues)
{
    const std::vector<std::vector<float>> values = {
        {1, 1, -6, 100, -0.1f, 0, 16, 3, 0, 1},
        {0.5f, 1, -7.25f, 250, -0.3f, 1, 20, 4, 0, 1},
        {1, 0, -12, 40, -1, 1, 24, 8, 1, 0},
    };
    std::string before, entry, after;
    for (size_t i = 0; i < values.size(); ++i)
    {
        p_tag* p = Make(i == 1 ? "Loud, wide" : "Other", "Brimline 6", 617, values[i]);
        PresetFileAppendEntry(i == 0 ? before : i == 1 ? entry : after, p);
        PresetFree(p);
    }
    const std::vector<std::string> plugs = {"Brimline 6"};
    // How many of values' presets p's values could be: at most one differs.
    const auto near = [&](const p_tag* p)
    {
        int n = 0;
        for (const auto& v : values)
        {
            int differ = 0;
            for (size_t k = 0; k < v.size(); ++k)
                differ += p->values[k] != v[k];
            n += differ <= 1;
        }
        return n;
    };
    int slips = 0;
    for (size_t at = 0; at < entry.size(); ++at)
    {
        const std::string kinds[3] = {
            std::string(entry).erase(at, 1),
            std::string(entry).replace(at, 1, " "),
            std::string(entry).insert(at, "\n"),
        };
        for (const std::string& slipped : kinds)
        {
            if (slipped == entry)
                continue;
            ++slips;
            SCOPED_TRACE(slipped);
            const std::string text = before + slipped + after;
            PresetFileReadResult r;
            PresetFileParse(text.data(), text.size(), kMax, &r, &plugs);
            int loaded = 0;
            for (auto* p = static_cast<p_tag*>(r.presets.head); p != nullptr; p = p->link)
            {
                ++loaded;
                ASSERT_EQ(p->numParam, 10);
                EXPECT_GE(near(p), 1);
            }
            EXPECT_EQ(loaded + PresetFileLostCount(r), 3);
            PresetFileFreeList(&r.presets);
        }
    }
    EXPECT_GE(slips, 100);
}

// A file of this product's writer says where it ends: one cut short at any
// line or inside its last line is told from one written whole, with its
// presets read all the same; files without the writer's lines (by hand, by
// older writers) are read as before.
TEST(PresetFile, AFileOfOursCutShortIsToldFromOneWrittenWhole)
{
    const std::string a = Header("A", 2) + "1 2\n";
    const std::string b = Header("B", 1) + "3\n";
    const std::string whole = PresetFileJoin({a, b});
    ASSERT_EQ(whole, std::string(kPresetFileFirstLine) + "\n" + a + b + kPresetFileLastLine + "\n");
    const std::string noLast = whole.substr(0, whole.size() - std::strlen(kPresetFileLastLine) - 1);
    const auto crOnly = [](std::string t)
    {
        for (char& c : t)
            c = c == '\n' ? '\r' : c;
        return t;
    };
    const auto cut = [&](size_t n) { return whole.substr(0, whole.size() - n); };
    struct Case
    {
        const char* what;
        std::string text;
        bool marked, closed;
        const char* error; // "" for none
        int cutAt;         // the line a cut file of ours ends at
        std::vector<std::string> names;
        int lost = 0;
    };
    const std::vector<std::string> both = {"A", "B"};
    const Case cases[] = {
        {"whole", whole, true, true, "", 0, both},
        {"whole without its last line end", cut(1), true, true, "", 0, both},
        {"whole with old Mac line ends", crOnly(whole), true, true, "", 0, both},
        {"whole with blank lines after it", whole + "\n \t\n", true, true, "", 0, both},
        {"two whole files one after the other",
         whole + whole,
         true,
         true,
         "",
         0,
         {"A", "B", "A", "B"}},
        {"cut at an entry's end", noLast, true, false, "ends before its last line", 5, both},
        {"cut at an entry's end, old Mac line ends", crOnly(noLast), true, false,
         "ends before its last line", 5, both},
        {"cut inside its last line", cut(6), true, false, "ends before its last line", 6, both},
        {"cut after its first line",
         std::string(kPresetFileFirstLine) + "\n",
         true,
         false,
         "ends before its last line",
         1,
         {}},
        {"cut inside its first line",
         std::string(kPresetFileFirstLine).substr(0, 9),
         true,
         false,
         "ends before its last line",
         1,
         {}},
        {"cut inside an entry",
         noLast.substr(0, noLast.size() - 2),
         true,
         false,
         "unexpected EOF, line 4",
         0,
         {"A"},
         1},
        {"cut inside a value",
         noLast.substr(0, noLast.size() - 1),
         true,
         false,
         "the file ends inside the values of preset \"B\"",
         0,
         {"A"},
         1},
        {"an entry after its last line",
         whole + Header("C", 0),
         true,
         false,
         "lines follow the last line",
         0,
         {"A", "B", "C"}},
        {"by hand", a + b, false, false, "", 0, both},
        {"by hand, cut at an entry's end", a, false, false, "", 0, {"A"}},
        {"by hand, ending in a bare comment without a line end", a + b + ";", false, false, "", 0,
         both},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Parsed parsed(c.text);
        EXPECT_EQ(parsed.r.marked, c.marked);
        EXPECT_EQ(parsed.r.closed, c.closed);
        std::vector<std::string> names;
        for (const p_tag* p : parsed.List())
            names.push_back(p->name);
        EXPECT_EQ(names, c.names);
        if (*c.error == 0)
        {
            EXPECT_TRUE(parsed.ok) << parsed.Message();
            continue;
        }
        ASSERT_EQ(parsed.r.errors.size(), 1u) << parsed.Message();
        EXPECT_NE(parsed.Message().find(c.error), std::string::npos) << parsed.Message();
        EXPECT_EQ(PresetFileLostCount(parsed.r), c.lost);
        EXPECT_EQ(parsed.r.cutAt, c.cutAt);
    }
}

// A header longer than any fixed line buffer is one line: the name is whole
// and the next entry is not mistaken for a command.
TEST(PresetFile, LongLinesAreReadWhole)
{
    const std::string name(5000, 'n');
    const std::string text = Header(name.c_str(), 1) + "7\n" + Header("After", 0);
    Parsed parsed(text);
    ASSERT_TRUE(parsed.ok) << parsed.Message();
    const auto list = parsed.List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::string(list[0]->name), name);
    EXPECT_STREQ(list[1]->name, "After");

    // The message of a long bad command stays short enough to keep its line.
    Parsed bad(std::string(400, 'z') + "\n");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(std::string(bad.Message()).find(", line 1"), std::string::npos) << bad.Message();
}

TEST(PresetFile, OlderProductsPresetsAreConverted)
{
    const std::string text =
        "preset name = \"Old4\", plug = Brimline, version = 400, numparam = 10\n"
        "1 1 -3 50 -0.3 1\n16 2 1 1\n"
        "preset name = \"Old5\", plug = Brimline 5, version = 510, numparam = 8\n"
        "1 0 -9 200 -1 1\n20 4\n"
        "preset name = \"Other\", plug = Someone Else, version = 1, numparam = 1\n"
        "5\n";
    Parsed parsed(text);
    ASSERT_TRUE(parsed.ok);
    PresetFileConvert(&parsed.r.presets, gKoRi6Def.converters, gKoRi6Def.numConverters);
    const auto list = parsed.List();
    ASSERT_EQ(list.size(), 3u);
    const float old4[10] = {1, 1, -3, 50, -0.3f, 1, 16, 2, 1, 0};
    const float old5[10] = {1, 0, -9, 200, -1, 1, 20, 4, 0, 0};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_STREQ(list[(size_t)i]->plug, "Brimline 6");
        EXPECT_EQ(list[(size_t)i]->version, 617);
        ASSERT_EQ(list[(size_t)i]->numParam, 10);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(list[(size_t)i]->values[k], (i == 0 ? old4 : old5)[k]) << i << " " << k;
    }
    EXPECT_STREQ(list[0]->name, "Old4");
    EXPECT_STREQ(list[2]->plug, "Someone Else");
}
