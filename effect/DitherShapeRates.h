#pragma once

#include <cstdint>

// The noise shapes' fixed layout, shared by the runtime and by the program
// that designs the shaping filters (tools/ditherdesign).

constexpr int kDitherShapeCount = 12;
constexpr int kDitherRateCount = 10;

// Display names in parameter order.
inline constexpr const char* kDitherShapeNames[kDitherShapeCount] = {
    "Flat",
    "44.1 kHz Shape1",
    "44.1 kHz Shape1 Ultra",
    "44.1 kHz Shape2",
    "44.1 kHz Shape2 Ultra",
    "44.1 kHz Shape3",
    "44.1 kHz Shape3 Ultra",
    "44.1 kHz Shape4",
    "44.1 kHz Shape4 Ultra",
    "44.1 kHz Shape5",
    "96 kHz",
    "96 kHz Ultra",
};

// Tabulated sample rates, ascending; every shape has coefficients for each.
inline constexpr int64_t kDitherShapeRates[kDitherRateCount] = {
    8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};

// Coefficient count per rate of every shaping shape, and of "Flat".
inline constexpr int32_t kDitherShapeTaps[kDitherRateCount] = {48, 24, 24, 24, 24,
                                                               32, 48, 64, 64, 64};
inline constexpr int32_t kDitherFlatTaps[kDitherRateCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
