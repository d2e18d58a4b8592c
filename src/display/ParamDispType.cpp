#include "display/ParamDispType.h"

#include "display/Toke.h"
#include "util/Kofx_strncpy.h"

#include <cstdio>

// Assigns a fresh object, so every field is reset, not just those passed.
void ParamDispType::Init(const char* unitsText, ParamDispFn unitsFunc, const char* formatText,
                         ParamDispFn valFunc, ParamDispFn dispFunc, ParamScanFn scanFunc)
{
    *this = ParamDispType(unitsText, unitsFunc, formatText, valFunc, dispFunc, scanFunc);
}

void ParamDispType::GetUnitsStr(float v, char* dst, int len)
{
    if (unitsFn != nullptr)
        unitsFn(this, v, dst, len);
    else
        PdtCopyText(dst, units, len);
}

// Without a custom function the stored printf format gets the value as a double.
void ParamDispType::GetValStr(float v, char* dst, int len)
{
    if (valFn != nullptr)
        valFn(this, v, dst, len);
    else
        PdtFormatVal(dst, len, format, v);
}

void ParamDispType::GetDispStr(float v, char* dst, int len)
{
    if (dispFn != nullptr)
    {
        dispFn(this, v, dst, len);
        return;
    }
    // A zero or negative length leaves dst untouched, not even a terminator.
    if (len <= 0)
        return;
    char val[kPdtTextSize];
    char unit[kPdtTextSize];
    // Both parts go to local buffers first; an empty units text gives the value alone, with no
    // trailing space.
    GetValStr(v, val, kPdtTextSize);
    GetUnitsStr(v, unit, kPdtTextSize);
    // Joined straight into dst: both parts may be near full length, and the
    // sum must still be cut at len rather than overrun a shared area.
    if (unit[0] != 0)
        std::snprintf(dst, static_cast<size_t>(len), "%s %s", val, unit);
    else
        std::snprintf(dst, static_cast<size_t>(len), "%s", val);
}

float ParamDispType::ScanVal(const char* text)
{
    if (scanFn != nullptr)
        return scanFn(this, text);
    // With no custom scanner, null text and text in which toke_float finds no number both scan as
    // 0.
    if (text == nullptr)
        return 0.0f;
    Toke toke(kPdtTextSize, 0);
    toke.toke_notin(&text, "+-0123456789.");
    float v = 0.0f;
    return toke.toke_float(&text, &v) ? v : 0.0f;
}

void Pdt_strncpy(char* dst, const char* src, int n)
{
    Kofx_strncpy(dst, src, n);
}

void PdtCopyText(char* dst, const char* text, int len)
{
    if (len <= 0 || dst == nullptr)
        return;
    // A null text writes an empty string; snprintf cuts at len and always terminates.
    std::snprintf(dst, static_cast<size_t>(len), "%s", text != nullptr ? text : "");
}

void PdtFormatVal(char* dst, int len, const char* format, double v)
{
    if (len <= 0 || dst == nullptr)
        return;
    // Formatted into a kPdtTextSize area, then cut to len by PdtCopyText; a null format gives an
    // empty string.
    char area[kPdtTextSize];
    std::snprintf(area, sizeof area, format != nullptr ? format : "", v);
    PdtCopyText(dst, area, len);
}
