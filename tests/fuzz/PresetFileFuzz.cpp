// libFuzzer target for the user preset file's reader: whatever the bytes, the
// reader neither crashes nor reads out of bounds, and what it read writes
// out as a whole file (with the writer's first and last lines) that reads
// back to the same presets without error.
#include "PresetFile.h"
#include "Ri6Def.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kMaxNumParam = 10 + kPresetFileNumParamMargin;

std::string Write(const ListHead& list, int* count)
{
    std::vector<std::string> entries;
    for (auto* p = static_cast<const p_tag*>(list.head); p != nullptr; p = p->link)
    {
        entries.emplace_back();
        PresetFileAppendEntry(entries.back(), p);
    }
    *count = (int)entries.size();
    return PresetFileJoin(entries);
}

[[noreturn]] void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s; written text:\n%s\n", what, text.c_str());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The names the editor's reader takes: this product's and the converters'.
    static const std::vector<std::string> plugs = {"Brimline 6", "Brimline", "Brimline 5"};
    PresetFileReadResult first;
    PresetFileParse(reinterpret_cast<const char*>(data), size, kMaxNumParam, &first, &plugs);
    PresetFileConvert(&first.presets, gKoRi6Def.converters, gKoRi6Def.numConverters);
    int count = 0;
    const std::string text = Write(first.presets, &count);
    PresetFileFreeList(&first.presets);

    PresetFileReadResult second;
    if (!PresetFileParse(text.data(), text.size(), kMaxNumParam, &second, &plugs))
        Fail(second.errors[0].message.c_str(), text);
    if (!second.marked || !second.closed)
        Fail("a file written whole does not read as whole", text);
    int again = 0;
    const std::string rewritten = Write(second.presets, &again);
    PresetFileFreeList(&second.presets);
    if (again != count)
        Fail("a different number of presets read back", text);
    if (rewritten != text)
        Fail("the presets read back write differently", text);
    return 0;
}
