#pragma once

// Display types: how parameter values become text and typed text becomes
// values, with the standard types (pdt_*) and the tokenizer (Toke) they and
// the preset reader cut text with.

// How a parameter value is shown as text and read back from typed text: a
// units text, a printf format taking one double, and optional functions that
// replace the default units text, value text, whole display text or scan.
// The strings are never owned or copied, so they must outlive the type.

struct ParamDispType;

// Writes at most len - 1 characters and a terminator into dst; nothing for len <= 0.
using ParamDispFn = void (*)(ParamDispType* pdt, float value, char* dst, int len);
// Returns the value read from text, 0 when nothing could be read.
using ParamScanFn = float (*)(ParamDispType* pdt, const char* text);

// Every formatted text goes through an area of this size, so no text is
// longer than kPdtTextSize - 1 characters.
constexpr int kPdtTextSize = 128;

struct ParamDispType
{
    ParamDispFn unitsFn = nullptr;
    ParamDispFn valFn = nullptr;
    ParamDispFn dispFn = nullptr;
    ParamScanFn scanFn = nullptr;
    void* userPtr = nullptr;
    const char* units = "";
    const char* format = "";

    // An empty type (no units, no format, no functions); Init gives it its texts.
    ParamDispType() = default;
    // constexpr so that the library's standard types are built before any
    // other code of the process runs, whatever the order of its initialisers.
    constexpr ParamDispType(const char* unitsText, ParamDispFn unitsFunc, const char* formatText,
                            ParamDispFn valFunc, ParamDispFn dispFunc, ParamScanFn scanFunc)
        : unitsFn(unitsFunc), valFn(valFunc), dispFn(dispFunc), scanFn(scanFunc),
          units(unitsText != nullptr ? unitsText : ""),
          format(formatText != nullptr ? formatText : "")
    {
    }
    // Null strings become ""; userPtr is cleared.
    void Init(const char* unitsText, ParamDispFn unitsFunc, const char* formatText,
              ParamDispFn valFunc, ParamDispFn dispFunc, ParamScanFn scanFunc);

    // The units text of v ("dB"), without the value.
    void GetUnitsStr(float v, char* dst, int len);
    // The value text of v ("-3.5"), without the units.
    void GetValStr(float v, char* dst, int len);
    // The whole display text of v: the value text, a blank and the units when there are any.
    void GetDispStr(float v, char* dst, int len);
    // The value of a typed text; the default reads the first number in it.
    float ScanVal(const char* text);

    void SetUserPtr(void* p) { userPtr = p; }
    void* GetUserPtr() const { return userPtr; }
};

// Bounded copy with the same contract as Kofx_strncpy (parameter display names use it).
void Pdt_strncpy(char* dst, const char* src, int n);

// Formats one double with format through a kPdtTextSize area, then copies the
// result into dst bounded by len. For display functions of this library and
// of products that build their own types.
void PdtFormatVal(char* dst, int len, const char* format, double v);
// Copies text into dst: at most len - 1 characters and a terminator; nothing for len <= 0.
void PdtCopyText(char* dst, const char* text, int len);
