#include "Preset.h"

#include "LibAlloc.h"

#include <cstring>

namespace
{
char* CopyText(const char* s)
{
    if (s == nullptr)
        return nullptr;
    const size_t n = std::strlen(s) + 1;
    char* d = static_cast<char*>(LibAlloc(n));
    if (d != nullptr)
        std::memcpy(d, s, n);
    return d;
}
} // namespace

void PresetCopy(const p_tag* src, p_tag** dst)
{
    if (src == nullptr || dst == nullptr)
        return;
    auto* copy = static_cast<p_tag*>(LibAllocClear(sizeof(p_tag)));
    if (copy == nullptr)
        return;
    copy->name = CopyText(src->name);
    copy->plug = CopyText(src->plug);
    copy->version = src->version;
    copy->numParam = src->numParam > 0 ? src->numParam : 0;
    if (copy->numParam > 0)
    {
        copy->values = static_cast<float*>(LibAllocClear(sizeof(float) * copy->numParam));
        if (copy->values != nullptr && src->values != nullptr)
            std::memcpy(copy->values, src->values, sizeof(float) * copy->numParam);
    }
    PresetFree(*dst);
    *dst = copy;
}

void PresetCopyValues(const float* values, p_tag* dst)
{
    if (values == nullptr || dst == nullptr || dst->values == nullptr || dst->numParam <= 0)
        return;
    std::memcpy(dst->values, values, sizeof(float) * dst->numParam);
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
