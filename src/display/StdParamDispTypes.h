#pragma once

#include "display/ParamDispType.h"

// The library's standard display types. They are constant-initialised, so
// they exist before any code of the process runs, and are read-only
// afterwards: any thread may use them without a lock.

extern ParamDispType pdt_eqType;       // equaliser type names
extern ParamDispType pdt_width;        // 0 mono, 0.5 stereo, 1 max, else percent of 200
extern ParamDispType pdt_offBypOn;     // 0 Off, 1 Bypass, 2 On
extern ParamDispType pdt_dB;           // -3.5 dB
extern ParamDispType pdt_negDB;        // typed 6 reads -6
extern ParamDispType pdt_Hz;           // 440 Hz, 1.00 kHz, 12.0 kHz
extern ParamDispType pdt_fineHz;       // 2 to 0 decimals by size
extern ParamDispType pdt_xfineHz;      // 4 to 0 decimals by size
extern ParamDispType pdt_scale;        // x1.50
extern ParamDispType pdt_valAsPercent; // 0..1 shown as 0..100 %
extern ParamDispType pdt_percent;      // 0..100 %
extern ParamDispType pdt_cents;
extern ParamDispType pdt_octaves;
extern ParamDispType pdt_msec;     // typed 1.5 s reads 1500
extern ParamDispType pdt_fineMsec; // 2 to 0 decimals by size
extern ParamDispType pdt_fineSec;
extern ParamDispType pdt_sec;
extern ParamDispType pdt_secAsMsec; // seconds shown and typed as ms
extern ParamDispType pdt_val;
extern ParamDispType pdt_onoff;     // below 0.5 Off, else On
extern ParamDispType pdt_ratio;     // 4.0:1
extern ParamDispType pdt_ratio_inv; // 1:4.0
extern ParamDispType pdt_deg;
extern ParamDispType pdt_int;

//==============================================================================
// Display functions (bounded: at most len - 1 characters and a terminator,
// nothing for len <= 0). Non-finite values give printf's "nan"/"inf" texts or
// the type's fallback word; they are never converted to an integer.
void dispEqTypeVal(ParamDispType* pdt, float v, char* dst, int len);
void dispWidth(ParamDispType* pdt, float v, char* dst, int len);
void DispOffBypOn(ParamDispType* pdt, float v, char* dst, int len);
void dispHzVal(ParamDispType* pdt, float v, char* dst, int len);
void dispFineHzVal(ParamDispType* pdt, float v, char* dst, int len);
void dispXFineHzVal(ParamDispType* pdt, float v, char* dst, int len);
void dispScaleDisp(ParamDispType* pdt, float v, char* dst, int len);
void dispValAsPercentVal(ParamDispType* pdt, float v, char* dst, int len);
void dispFineMsec(ParamDispType* pdt, float v, char* dst, int len);
void dispSecAsMsecVal(ParamDispType* pdt, float v, char* dst, int len);
void dispOnOff(ParamDispType* pdt, float v, char* dst, int len);

//==============================================================================
// Scan functions: 0 when nothing could be read. "The number" is what
// Toke::toke_float reads at the start of the text, after white space.
float scanEqTypeVal(ParamDispType* pdt, const char* text);
float ScanWidth(ParamDispType* pdt, const char* text);
float scanOffBypOn(ParamDispType* pdt, const char* text);
float ScanNeg(ParamDispType* pdt, const char* text);
float ScanHz(ParamDispType* pdt, const char* text);
float ScanValAsPercent(ParamDispType* pdt, const char* text);
float ScanMSec(ParamDispType* pdt, const char* text);
float ScanMSecAsSec(ParamDispType* pdt, const char* text);
float ScanOnOff(ParamDispType* pdt, const char* text);
float ScanRatioInv(ParamDispType* pdt, const char* text);
