#pragma once

#include <cstdint>

// A preset: a named set of parameter values in parameter units. Factory
// presets, presets read from the user preset file, converted presets of older
// products, A/B banks, undo records and dialog entries all use this one plain
// record, so that the processor, the preset code and the dialogs can share it
// without depending on one another. Every field and the record itself come
// from LibAlloc / LibAllocClear and go back through LibFree.
struct p_tag
{
    p_tag* link;     // next record while a file is being read; null otherwise
    char* name;      // NUL-terminated bytes, owned
    char* plug;      // name of the plug-in the preset belongs to, owned
    int32_t version; // product version of the writer, in hundredths
    int32_t numParam;
    float* values; // numParam values, owned; null when there are none
};

// Replaces *dst with a deep copy of src (name, plug, version, count and
// values; link null). The copy is made before the old record is freed, so
// src may be *dst itself. A negative count copies as 0 (and no values). Returns false, and
// leaves *dst as it was, when src is null or memory runs out.
bool PresetCopy(const p_tag* src, p_tag** dst);
// Copies dst->numParam values into dst->values; the rest of dst is unchanged.
void PresetCopyValues(const float* values, p_tag* dst);
// A LibAlloc copy of a name (null copies as the empty text); null when memory
// runs out.
char* PresetCopyText(const char* text);
// Frees name, plug, values and the record; null is ignored.
void PresetFree(p_tag* preset);
