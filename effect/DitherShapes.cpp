#include "DitherShapes.h"

#include "util/Kofx_strncpy.h"

ParamDispType pdt_shapeName(nullptr, nullptr, nullptr, dispShapeName, nullptr, nullptr);

int DitherShapeFindRate(const DitherShape* shape, float sampleRate)
{
    if (shape == nullptr)
        return 0;
    for (int i = 0; i < shape->numRates; ++i)
    {
        const float rate = static_cast<float>(shape->rates[i]);
        if (rate == sampleRate)
            return i;
        if (rate > sampleRate)
        {
            if (i == 0)
                return 0;
            const float up = rate - sampleRate;
            const float down = sampleRate - static_cast<float>(shape->rates[i - 1]);
            return up > down ? i - 1 : i;
        }
    }
    return shape->numRates - 1;
}

void dispShapeName(ParamDispType*, float value, char* text, int size)
{
    // Tested on the float so that a NaN or a huge value never reaches the
    // integer conversion: truncation gives 0..11 exactly for -1 < value < 12.
    const bool known = value > -1.0f && value < static_cast<float>(kDitherShapeCount);
    Kofx_strncpy(text, known ? gDitherShapes[static_cast<int>(value)]->name : "unknown", size);
}
