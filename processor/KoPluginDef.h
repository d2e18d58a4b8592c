#pragma once

#include <cstdint>

struct p_tag;

// A factory preset: its menu name and one value per effect parameter, in
// parameter order and parameter units.
struct KoFactoryPreset
{
    char name[80];
    const float* values;
};

// Turns a preset of an older product into one of this product; the caller
// owns the new record and frees the old one.
struct KoPresetConverter
{
    const char* plugName; // the older product's name, as its presets carry it
    p_tag* (*convert)(p_tag* old);
};

// Everything the framework needs to know about a product.
struct KoPluginDef
{
    const char* name; // processor, folder and file-name prefix, preset owner
    const KoFactoryPreset* factoryPresets;
    int32_t numFactoryPresets;
    int32_t numParams;        // values per preset
    int32_t enableParamIndex; // below 0: the product has no bypass parameter
    int32_t productVersion;   // in hundredths
    const KoPresetConverter* converters;
    int32_t numConverters;
};

// The product's definition record, defined by the product once; every part of
// the framework reads the product through it.
extern const KoPluginDef& gKoPluginDef;
