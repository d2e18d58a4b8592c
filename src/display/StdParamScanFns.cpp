// Scan functions of the standard display types (declared in StdParamDispTypes.h).
#include "display/KoEqTypeMap.h"
#include "display/StdParamDispTypes.h"
#include "display/Toke.h"

#include <cstring>
#include <limits>
#include <strings.h>

namespace
{
bool SameWord(const char* text, const char* word)
{
    return text != nullptr && strcasecmp(text, word) == 0;
}

// The number at the start of text, after white space; 0 without one.
float ReadNumberOrZero(const char* text)
{
    Toke toke(kPdtTextSize, 0);
    float f = 0.0f;
    return toke.toke_float(&text, &f) ? f : 0.0f;
}

// The number, times 1000 when one of unitChars follows it (after white space)
// or when it is below forceBelow; 0 without a number.
float ScanScaledBySuffix(const char* text, const char* unitChars, float forceBelow)
{
    Toke toke(kPdtTextSize, 0);
    float f = 0.0f;
    if (!toke.toke_float(&text, &f))
        return 0.0f;
    toke.toke_white(&text);
    const bool suffix = *toke.toke_in(&text, unitChars) != 0;
    return (suffix || f < forceBelow) ? f * 1000.0f : f;
}
} // namespace

float scanEqTypeVal(ParamDispType*, const char* text)
{
    for (int i = 0; i < kKoNumEqTypes; ++i)
        if (SameWord(text, koQN2EqTypeMapTab[i].name))
            return static_cast<float>(i);
    return 0.0f;
}

float ScanWidth(ParamDispType*, const char* text)
{
    if (toke_is_alpha(text))
    {
        if (SameWord(text, "stereo"))
            return 0.5f;
        return SameWord(text, "max") ? 1.0f : 0.0f;
    }
    float f = ReadNumberOrZero(text);
    f = f < 0.0f ? 0.0f : (f > 200.0f ? 200.0f : f);
    return f / 200.0f;
}

float scanOffBypOn(ParamDispType*, const char* text)
{
    if (SameWord(text, "Bypass"))
        return 1.0f;
    return SameWord(text, "On") ? 2.0f : 0.0f;
}

float ScanNeg(ParamDispType*, const char* text)
{
    const float f = ReadNumberOrZero(text);
    return f > 0.0f ? -f : f;
}

float ScanHz(ParamDispType*, const char* text)
{
    // Below 20 a typed number can only mean kHz.
    return ScanScaledBySuffix(text, "kK", 20.0f);
}

float ScanValAsPercent(ParamDispType*, const char* text)
{
    return ReadNumberOrZero(text) / 100.0f;
}

float ScanMSec(ParamDispType*, const char* text)
{
    return ScanScaledBySuffix(text, "sS", -std::numeric_limits<float>::infinity());
}

float ScanMSecAsSec(ParamDispType*, const char* text)
{
    return ReadNumberOrZero(text) / 1000.0f;
}

float ScanOnOff(ParamDispType*, const char* text)
{
    return SameWord(text, "ON") ? 1.0f : 0.0f;
}

float ScanRatioInv(ParamDispType*, const char* text)
{
    const char* colon = text != nullptr ? std::strchr(text, ':') : nullptr;
    const float f = ReadNumberOrZero(colon != nullptr ? colon + 1 : text);
    return (f > 0.0f && f < 1.0f) ? 1.0f / f : f;
}
