#pragma once

#include "DitherShapeRates.h"
#include "display/ParamDispType.h"
#include "dsp/TableXY.h"

#include <cstdint>

// The noise shapes of the dither stage: per shape, the error-feedback
// coefficients and the response curve of its noise transfer function at every
// tabulated rate. The tables are written by tools/ditherdesign.

struct DitherShape
{
    const char* name;
    int32_t numRates;
    const int64_t* rates;          // ascending
    const int32_t* taps;           // coefficient count T per rate
    const float* const* coefs;     // T coefficients per rate
    const TableCXY* const* curves; // 65-point curve per rate, dB over 0 Hz .. rate / 2
};

// The shapes in parameter order, then a null entry.
extern const DitherShape* const gDitherShapes[kDitherShapeCount + 1];

// Index of the tabulated rate used for a sample rate: the nearest one, a tie
// going to the higher; 0 for no shape.
int DitherShapeFindRate(const DitherShape* shape, float sampleRate);

// Value text of the "Noise Shape" parameter: the shape's name, "unknown" out of range.
void dispShapeName(ParamDispType* pdt, float value, char* text, int size);

// Display type of "Noise Shape"; a typed number is read as a plain number.
extern ParamDispType pdt_shapeName;
