/*
 * Builds the library's standard display types as globals through the constant constructor and
 * defines the display functions their rows name. Each row gives, in order, a units text, a units
 * function, a printf format, a value function, a whole-display function and a scan function. A
 * value function replaces only the number's text. A display function writes the whole text, which
 * is why dispHzVal and dispFineMsec add their own units. Every display function ends in
 * PdtCopyText or PdtFormatVal, which bound the text by len.
 */
#include "display/StdParamDispTypes.h"

#include "display/KoEqTypeMap.h"

#include <cstdio>

// clang-format off
ParamDispType pdt_eqType      ("",      nullptr, "",       dispEqTypeVal,       nullptr,       scanEqTypeVal);
ParamDispType pdt_width       ("",      nullptr, "%.0f",   dispWidth,           nullptr,       ScanWidth);
ParamDispType pdt_offBypOn    ("",      nullptr, "",       DispOffBypOn,        nullptr,       scanOffBypOn);
ParamDispType pdt_dB          ("dB",    nullptr, "%.1f",   nullptr,             nullptr,       nullptr);
ParamDispType pdt_negDB       ("dB",    nullptr, "%.1f",   nullptr,             nullptr,       ScanNeg);
ParamDispType pdt_Hz          ("Hz",    nullptr, "%.0f",   nullptr,             dispHzVal,     ScanHz);
ParamDispType pdt_fineHz      ("Hz",    nullptr, "%.3f",   dispFineHzVal,       nullptr,       nullptr);
ParamDispType pdt_xfineHz     ("Hz",    nullptr, "%.3f",   dispXFineHzVal,      nullptr,       nullptr);
ParamDispType pdt_scale       ("x",     nullptr, "%.2f",   nullptr,             dispScaleDisp, nullptr);
ParamDispType pdt_valAsPercent("%",     nullptr, "%.0f",   dispValAsPercentVal, nullptr,       ScanValAsPercent);
ParamDispType pdt_percent     ("%",     nullptr, "%.0f",   nullptr,             nullptr,       nullptr);
ParamDispType pdt_cents       ("cents", nullptr, "%.1f",   nullptr,             nullptr,       nullptr);
ParamDispType pdt_octaves     ("oct",   nullptr, "%.3f",   nullptr,             nullptr,       nullptr);
ParamDispType pdt_msec        ("ms",    nullptr, "%.0f",   nullptr,             nullptr,       ScanMSec);
ParamDispType pdt_fineMsec    ("ms",    nullptr, "%.0f",   nullptr,             dispFineMsec,  ScanMSec);
ParamDispType pdt_fineSec     ("sec",   nullptr, "%.3f",   nullptr,             nullptr,       nullptr);
ParamDispType pdt_sec         ("sec",   nullptr, "%.1f",   nullptr,             nullptr,       nullptr);
ParamDispType pdt_secAsMsec   ("ms",    nullptr, "%.0f",   dispSecAsMsecVal,    nullptr,       ScanMSecAsSec);
ParamDispType pdt_val         ("",      nullptr, "%.3f",   nullptr,             nullptr,       nullptr);
ParamDispType pdt_onoff       ("",      nullptr, "",       dispOnOff,           nullptr,       ScanOnOff);
// The ratio formats carry their own ":1" or "1:", so 4 shows as "4.0:1" or "1:4.0".
ParamDispType pdt_ratio       ("",      nullptr, "%.1f:1", nullptr,             nullptr,       nullptr);
ParamDispType pdt_ratio_inv   ("",      nullptr, "1:%.1f", nullptr,             nullptr,       ScanRatioInv);
ParamDispType pdt_deg         ("deg",   nullptr, "%.0f",   nullptr,             nullptr,       nullptr);
ParamDispType pdt_int         ("",      nullptr, "%.0f",   nullptr,             nullptr,       nullptr);
// clang-format on

void dispEqTypeVal(ParamDispType*, float v, char* dst, int len)
{
    // Clamped while still a float: NaN and values beyond int are no row number.
    int row = 0;
    // Values at or past the last row show the last name, and -1 gives row 0; e.g. 2.7 gives row 2
    // when kKoNumEqTypes is above 3.
    if (v >= static_cast<float>(kKoNumEqTypes - 1))
        row = kKoNumEqTypes - 1;
    else if (v > 0.0f)
        row = static_cast<int>(v);
    PdtCopyText(dst, KoEqMapParamToEqName(row), len);
}

// Only the exact values 0, 0.5 and 1 get names. Any other value is shown as v * 200 percent, so
// 0.25 gives "50%" and 0.51 gives "102%"; "%%" writes the sign.
void dispWidth(ParamDispType*, float v, char* dst, int len)
{
    if (v == 0.0f)
        PdtCopyText(dst, "mono", len);
    else if (v == 0.5f)
        PdtCopyText(dst, "stereo", len);
    else if (v == 1.0f)
        PdtCopyText(dst, "max", len);
    else
        PdtFormatVal(dst, len, "%.0f%%", static_cast<double>(v) * 200.0);
}

void DispOffBypOn(ParamDispType*, float v, char* dst, int len)
{
    // Only 1 <= v < 3 truncates to a named state; testing the float first keeps
    // NaN and huge values away from the int conversion.
    const int state = (v >= 1.0f && v < 3.0f) ? static_cast<int>(v) : 0;
    // e.g. 1.7 truncates to 1 and shows Bypass, 2.9 truncates to 2 and shows On, and 3 or NaN show
    // Off.
    PdtCopyText(dst, state == 1 ? "Bypass" : (state == 2 ? "On" : "Off"), len);
}

void dispHzVal(ParamDispType*, float v, char* dst, int len)
{
    const double hz = v;
    // 440 gives "440 Hz", 1500 gives "1.50 kHz" and 12000 gives "12.0 kHz"; negative values take
    // the first branch.
    if (hz < 1000.0)
        PdtFormatVal(dst, len, "%.0f Hz", hz);
    else if (hz < 10000.0)
        PdtFormatVal(dst, len, "%.2f kHz", hz / 1000.0);
    else
        PdtFormatVal(dst, len, "%.1f kHz", hz / 1000.0);
}

void dispFineHzVal(ParamDispType*, float v, char* dst, int len)
{
    const double hz = v;
    // Thresholds sit where rounding would carry into one more digit.
    const char* fmt = hz < 9.995 ? "%.2f" : (hz < 99.95 ? "%.1f" : "%.0f");
    // e.g. 9.994 gives "9.99", while 9.996 would round to "10.00" and so takes %.1f, giving
    // "10.0".
    PdtFormatVal(dst, len, fmt, hz);
}

void dispXFineHzVal(ParamDispType*, float v, char* dst, int len)
{
    const double hz = v;
    const char* fmt = "%.0f";
    // Each bound keeps the text at five digits: 9.99994 gives "9.9999", 9.99996 gives "10.000",
    // 1234.56 gives "1234.6" and 12345.6 gives "12346".
    if (hz < 9.99995)
        fmt = "%.4f";
    else if (hz < 99.9995)
        fmt = "%.3f";
    else if (hz < 999.995)
        fmt = "%.2f";
    else if (hz < 9999.95)
        fmt = "%.1f";
    PdtFormatVal(dst, len, fmt, hz);
}

void dispScaleDisp(ParamDispType* pdt, float v, char* dst, int len)
{
    char fmt[kPdtTextSize];
    // For pdt_scale the joined format is "x%.2f", so 1.5 shows as "x1.50"; snprintf returns the
    // full length, or a negative value on error.
    const int n = std::snprintf(fmt, sizeof fmt, "%s%s", pdt->units, pdt->format);
    // A joined format cut short could end inside a conversion; the bare format is safe.
    PdtFormatVal(dst, len, (n >= 0 && n < kPdtTextSize) ? fmt : pdt->format, v);
}

void dispValAsPercentVal(ParamDispType* pdt, float v, char* dst, int len)
{
    // 0.25 with the type's %.0f gives "25"; the units text supplies the percent.
    PdtFormatVal(dst, len, pdt->format, static_cast<double>(v) * 100.0);
}

void dispFineMsec(ParamDispType*, float v, char* dst, int len)
{
    // 0.5 gives "0.50 ms", 5 gives "5.0 ms" and 50 gives "50 ms", with the ms written here.
    const char* fmt = v < 1.0f ? "%.2f ms" : (v < 10.0f ? "%.1f ms" : "%.0f ms");
    PdtFormatVal(dst, len, fmt, v);
}

void dispSecAsMsecVal(ParamDispType* pdt, float v, char* dst, int len)
{
    // 0.25 s shows as "250"; ScanMSecAsSec divides typed text back by 1000.
    PdtFormatVal(dst, len, pdt->format, static_cast<double>(v) * 1000.0);
}

void dispOnOff(ParamDispType*, float v, char* dst, int len)
{
    // NaN fails the comparison and shows Off.
    PdtCopyText(dst, v >= 0.5f ? "On" : "Off", len);
}
