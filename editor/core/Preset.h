#pragma once

#include <cstdint>

// One preset: a named set of parameter values in parameter units. Factory
// presets, presets read from the user preset file, converted presets of older
// products, A/B banks and undo records all use this one plain record. The
// record and everything it points to come from LibAlloc and go back with
// LibFree.
struct p_tag
{
    p_tag* link;     // next record while a file is being read; null otherwise
    char* name;      // preset name, NUL-terminated, owned
    char* plug;      // name of the plug-in the preset belongs to, owned
    int32_t version; // product version of the writer in hundredths
    int32_t numParam;
    float* values; // numParam values, owned
};

// A deep copy of src replaces the record *dst points to (which is freed, if
// any); the copy is made first, so src may be *dst itself. The copy's link is
// null.
void PresetCopy(const p_tag* src, p_tag** dst);

// Copies dst->numParam values into dst->values; nothing else changes.
void PresetCopyValues(const float* values, p_tag* dst);

// Frees the name, the owner name, the values and then the record; null is
// ignored.
void PresetFree(p_tag* preset);
