/*
 * Deep-copies, fills and frees preset records, with every string, value array and record going
 * through LibAlloc and LibFree. PresetCopy builds a complete new record before it frees the old
 * one.
 */
#include "Preset.h"

#include "log/KoLog.h"
#include "util/LibAlloc.h"

#include <cstring>

namespace
{
// A null string stays null; ok turns false when memory runs out.
char* CopyText(const char* text, bool& ok)
{
    if (text == nullptr)
        return nullptr;
    const size_t len = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(LibAlloc(len));
    if (copy == nullptr)
    {
        ok = false;
        return nullptr;
    }
    std::memcpy(copy, text, len);
    return copy;
}

// A negative numParam counts as 0, so allocation sizes and copy lengths built from it never go
// negative.
int32_t CountOf(const p_tag* preset)
{
    return preset->numParam > 0 ? preset->numParam : 0;
}
} // namespace

char* PresetCopyText(const char* text)
{
    bool ok = true;
    // Mapping null to "" means a null result can only mean the allocation failed.
    return CopyText(text != nullptr ? text : "", ok);
}

bool PresetCopy(const p_tag* src, p_tag** dst)
{
    if (src == nullptr || dst == nullptr)
    {
        if (gKoLogLevel >= 2)
            KoLog2("Preset", "PresetCopy: src %p dst %p", (const void*)src, (void*)dst);
        return false;
    }
    auto* copy = static_cast<p_tag*>(LibAllocClear(sizeof(p_tag)));
    if (copy == nullptr)
    {
        if (gKoLogLevel >= 2)
            KoLog2("Preset", "PresetCopy: no memory for a preset record");
        return false;
    }
    const int32_t count = CountOf(src);
    // One flag covers all three allocations, so a single check afterwards frees whatever part of
    // the cleared record was built.
    bool ok = true;
    copy->name = CopyText(src->name, ok);
    copy->plug = CopyText(src->plug, ok);
    copy->version = src->version;
    copy->numParam = count;
    if (count > 0)
    {
        copy->values = static_cast<float*>(LibAllocClear((size_t)count * sizeof(float)));
        ok = ok && copy->values != nullptr;
    }
    if (!ok)
    {
        if (gKoLogLevel >= 2)
            KoLog2("Preset", "PresetCopy: no memory for preset \"%s\" (%d values)",
                   src->name ? src->name : "", count);
        PresetFree(copy);
        return false;
    }
    // A source with a count but no values gives zeros. For example, numParam 3 with values null
    // copies as three 0.0f values.
    if (src->values != nullptr && copy->values != nullptr)
        std::memcpy(copy->values, src->values, (size_t)count * sizeof(float));

    // Freeing *dst only after the copy is finished keeps src readable when it is *dst itself.
    PresetFree(*dst);
    *dst = copy;
    return true;
}

void PresetCopyValues(const float* values, p_tag* dst)
{
    if (values == nullptr || dst == nullptr || dst->values == nullptr)
        return;
    const int32_t count = CountOf(dst);
    // memmove allows the source to overlap dst->values. The caller must supply at least
    // dst->numParam values.
    if (count > 0)
        std::memmove(dst->values, values, (size_t)count * sizeof(float));
}

void PresetFree(p_tag* preset)
{
    if (preset == nullptr)
        return;
    LibFree(preset->name);
    LibFree(preset->plug);
    LibFree(preset->values);
    LibFree(preset);
}
