/*
 * Table-driven checks of the 24 standard display types: their display and value texts, how their
 * scanners read typed text, that display text scans back to its value, that no text runs past len
 * for any value, and what NaN and infinity show. kAllTypes lets the null-scan and bounds tests go
 * over every type.
 */
#include "display/StdParamDispTypes.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct NamedType
{
    const char* name;
    ParamDispType* pdt;
};

// All 24 standard types, in the order the library builds them.
const NamedType kAllTypes[] = {
    {"eqType", &pdt_eqType},     {"width", &pdt_width},
    {"offBypOn", &pdt_offBypOn}, {"dB", &pdt_dB},
    {"negDB", &pdt_negDB},       {"Hz", &pdt_Hz},
    {"fineHz", &pdt_fineHz},     {"xfineHz", &pdt_xfineHz},
    {"scale", &pdt_scale},       {"valAsPercent", &pdt_valAsPercent},
    {"percent", &pdt_percent},   {"cents", &pdt_cents},
    {"octaves", &pdt_octaves},   {"msec", &pdt_msec},
    {"fineMsec", &pdt_fineMsec}, {"fineSec", &pdt_fineSec},
    {"sec", &pdt_sec},           {"secAsMsec", &pdt_secAsMsec},
    {"val", &pdt_val},           {"onoff", &pdt_onoff},
    {"ratio", &pdt_ratio},       {"ratio_inv", &pdt_ratio_inv},
    {"deg", &pdt_deg},           {"int", &pdt_int},
};

// kPdtTextSize bytes, the full size of a formatted text, so nothing here is cut.
std::string Disp(ParamDispType& t, float v)
{
    char s[kPdtTextSize];
    t.GetDispStr(v, s, sizeof s);
    return s;
}

std::string Val(ParamDispType& t, float v)
{
    char s[kPdtTextSize];
    t.GetValStr(v, s, sizeof s);
    return s;
}

struct DispCase
{
    ParamDispType* pdt;
    float v;
    const char* disp;
};
} // namespace

TEST(StdParamDispTypes, DisplayTexts)
{
    const DispCase cases[] = {
        {&pdt_dB, -3.5f, "-3.5 dB"},
        {&pdt_negDB, -6.0f, "-6.0 dB"},
        {&pdt_int, 7.0f, "7"},
        {&pdt_ratio, 4.0f, "4.0:1"},
        {&pdt_ratio_inv, 4.0f, "1:4.0"},
        {&pdt_onoff, 0.49f, "Off"},
        {&pdt_onoff, 0.5f, "On"},
        {&pdt_onoff, kNaN, "Off"},
        {&pdt_scale, 2.0f, "x2.00"},
        {&pdt_scale, 1.5f, "x1.50"},
        {&pdt_Hz, 999.4f, "999 Hz"},
        {&pdt_Hz, 1000.0f, "1.00 kHz"},
        {&pdt_Hz, 12000.0f, "12.0 kHz"},
        {&pdt_width, 0.0f, "mono"},
        {&pdt_width, 0.5f, "stereo"},
        {&pdt_width, 1.0f, "max"},
        {&pdt_width, 0.25f, "50%"},
        {&pdt_offBypOn, 0.0f, "Off"},
        {&pdt_offBypOn, 1.9f, "Bypass"},
        {&pdt_offBypOn, 2.0f, "On"},
        {&pdt_offBypOn, 3.0f, "Off"},
        {&pdt_offBypOn, -1.0f, "Off"},
        {&pdt_fineHz, 9.99f, "9.99 Hz"},
        {&pdt_fineHz, 9.996f, "10.0 Hz"},
        {&pdt_fineHz, 99.96f, "100 Hz"},
        {&pdt_xfineHz, 1.23456f, "1.2346 Hz"},
        {&pdt_xfineHz, 12.3456f, "12.346 Hz"},
        {&pdt_xfineHz, 123.456f, "123.46 Hz"},
        {&pdt_xfineHz, 1234.56f, "1234.6 Hz"},
        {&pdt_xfineHz, 12345.6f, "12346 Hz"},
        {&pdt_valAsPercent, 0.5f, "50 %"},
        {&pdt_percent, 50.0f, "50 %"},
        {&pdt_fineMsec, 0.5f, "0.50 ms"},
        {&pdt_fineMsec, 2.5f, "2.5 ms"},
        {&pdt_fineMsec, 25.0f, "25 ms"},
        {&pdt_msec, 50.0f, "50 ms"},
        {&pdt_secAsMsec, 0.25f, "250 ms"},
        {&pdt_sec, 1.25f, "1.2 sec"},
        {&pdt_fineSec, 1.25f, "1.250 sec"},
        {&pdt_cents, -12.5f, "-12.5 cents"},
        {&pdt_octaves, 1.0f, "1.000 oct"},
        {&pdt_deg, 90.0f, "90 deg"},
        {&pdt_val, 0.5f, "0.500"},
        {&pdt_eqType, 0.0f, "P-metric"},
        {&pdt_eqType, 7.9f, "Notch"},
        {&pdt_eqType, 10.0f, "Res HS"},
        {&pdt_eqType, -3.0f, "P-metric"},
        {&pdt_eqType, 42.0f, "Res HS"},
    };
    for (const DispCase& c : cases)
        EXPECT_EQ(Disp(*c.pdt, c.v), c.disp) << "value " << c.v;
}

TEST(StdParamDispTypes, ValueTextHasNoUnits)
{
    EXPECT_EQ(Val(pdt_dB, -3.5f), "-3.5");
    EXPECT_EQ(Val(pdt_valAsPercent, 0.5f), "50");
    EXPECT_EQ(Val(pdt_secAsMsec, 0.25f), "250");
}

namespace
{
struct ScanCase
{
    ParamDispType* pdt;
    const char* text;
    float value;
};
} // namespace

// Scanning reads the units a user may type: k or K multiplies Hz by 1000, an s or S after the
// number means seconds for msec (ms does not), and names match whatever their case.
TEST(StdParamDispTypes, ScanTexts)
{
    const ScanCase cases[] = {
        {&pdt_Hz, "2.5 k", 2500.0f},
        {&pdt_Hz, "15", 15000.0f}, // below 20 a number can only mean kHz
        {&pdt_Hz, "440", 440.0f},
        {&pdt_Hz, "1 kHz", 1000.0f},
        {&pdt_Hz, "30K", 30000.0f},
        {&pdt_Hz, "kHz", 0.0f},
        {&pdt_msec, "1.5 s", 1500.0f},
        {&pdt_msec, "1.5S", 1500.0f},
        {&pdt_msec, "250", 250.0f},
        {&pdt_msec, "250 ms", 250.0f},
        {&pdt_msec, "", 0.0f},
        {&pdt_negDB, "-3", -3.0f},
        {&pdt_negDB, "3", -3.0f},
        {&pdt_negDB, "dB", 0.0f},
        {&pdt_width, "Stereo", 0.5f},
        {&pdt_width, "MAX", 1.0f},
        {&pdt_width, "mono", 0.0f},
        {&pdt_width, "wide", 0.0f},
        {&pdt_width, "50%", 0.25f},
        {&pdt_width, "300", 1.0f},
        {&pdt_width, "-5", 0.0f},
        {&pdt_offBypOn, "off", 0.0f},
        {&pdt_offBypOn, "BYPASS", 1.0f},
        {&pdt_offBypOn, "on", 2.0f},
        {&pdt_offBypOn, "maybe", 0.0f},
        {&pdt_onoff, "oN", 1.0f},
        {&pdt_onoff, "On ", 0.0f},
        {&pdt_onoff, "Off", 0.0f},
        {&pdt_valAsPercent, "50", 0.5f},
        {&pdt_secAsMsec, "250", 0.25f},
        {&pdt_ratio_inv, "1:4", 4.0f},
        {&pdt_ratio_inv, "0.25", 4.0f},
        {&pdt_ratio_inv, "2", 2.0f},
        {&pdt_ratio_inv, "1:", 0.0f},
        {&pdt_eqType, "notch", 7.0f},
        {&pdt_eqType, "Res HS", 10.0f},
        {&pdt_eqType, "Res", 0.0f},
        {&pdt_dB, "Level: -4.5", -4.5f},
        {&pdt_dB, "+3", 0.0f},
    };
    for (const ScanCase& c : cases)
        EXPECT_FLOAT_EQ(c.pdt->ScanVal(c.text), c.value) << c.text;
}

TEST(StdParamDispTypes, ScanFunctionsReadNullAsNothing)
{
    for (const NamedType& t : kAllTypes)
        EXPECT_EQ(t.pdt->ScanVal(nullptr), 0.0f) << t.name;
}

// Each display text must scan back to its value, within the few units of last place
// EXPECT_FLOAT_EQ allows.
TEST(StdParamDispTypes, DisplayTextScansBackToTheValue)
{
    const struct
    {
        ParamDispType* pdt;
        float v;
    } cases[] = {
        {&pdt_eqType, 7.0f},       {&pdt_width, 0.25f},    {&pdt_width, 0.5f},
        {&pdt_width, 1.0f},        {&pdt_offBypOn, 1.0f},  {&pdt_offBypOn, 2.0f},
        {&pdt_dB, -3.5f},          {&pdt_negDB, -6.0f},    {&pdt_Hz, 440.0f},
        {&pdt_Hz, 1000.0f},        {&pdt_Hz, 12000.0f},    {&pdt_scale, 1.5f},
        {&pdt_valAsPercent, 0.5f}, {&pdt_msec, 50.0f},     {&pdt_fineMsec, 0.5f},
        {&pdt_secAsMsec, 0.25f},   {&pdt_onoff, 1.0f},     {&pdt_onoff, 0.0f},
        {&pdt_ratio, 4.0f},        {&pdt_ratio_inv, 4.0f}, {&pdt_int, 16.0f},
        {&pdt_deg, -90.0f},        {&pdt_sec, 2.5f},       {&pdt_cents, -12.5f},
    };
    for (const auto& c : cases)
    {
        const std::string text = Disp(*c.pdt, c.v);
        EXPECT_FLOAT_EQ(c.pdt->ScanVal(text.c_str()), c.v) << text;
    }
}

TEST(StdParamDispTypes, EveryTypeTerminatesWithinLenForAnyValue)
{
    // Finite, huge, NaN, infinite and fractional values, so every branch of every type is cut at
    // len.
    const float values[] = {0.0f,  0.5f,   1.0f, 2.0f,  -3.5f, 999.4f, 12000.0f,
                            1e30f, -1e30f, kNaN, -kNaN, kInf,  -kInf,  7.9f};
    constexpr char kGuard = '#';
    for (const NamedType& t : kAllTypes)
        for (float v : values)
        {
            const std::string full = Disp(*t.pdt, v);
            // Every type must show some text even for NaN and infinity.
            EXPECT_FALSE(full.empty()) << t.name << " " << v;
            for (int len : {-1, 0, 1, 2, 3, 4, 7})
            {
                char area[16];
                std::memset(area, kGuard, sizeof area);
                // Only 16 bytes: with len at most 7, any byte written past len lands on a guard.
                t.pdt->GetDispStr(v, area, len);
                for (int i = len < 0 ? 0 : len; i < static_cast<int>(sizeof area); ++i)
                    ASSERT_EQ(area[i], kGuard) << t.name << " " << v << " len " << len;
                if (len > 0)
                {
                    // A cut text is the full text's first len - 1 characters.
                    EXPECT_EQ(std::string(area), full.substr(0, len - 1))
                        << t.name << " " << v << " len " << len;
                }
            }
        }
}

// NaN counts as index 0 for the EQ type and as Off for offBypOn; infinity clamps to the last EQ
// type, is out of range for offBypOn and above the switch for onoff.
TEST(StdParamDispTypes, NonFiniteValuesGiveSaneTexts)
{
    const DispCase cases[] = {
        {&pdt_eqType, kNaN, "P-metric"},  {&pdt_eqType, kInf, "Res HS"},
        {&pdt_eqType, -kInf, "P-metric"}, {&pdt_offBypOn, kNaN, "Off"},
        {&pdt_offBypOn, kInf, "Off"},     {&pdt_onoff, kInf, "On"},
        {&pdt_dB, -kInf, "-inf dB"},      {&pdt_Hz, kInf, "inf kHz"},
        {&pdt_width, kNaN, "nan%"},       {&pdt_int, kNaN, "nan"},
    };
    for (const DispCase& c : cases)
        EXPECT_EQ(Disp(*c.pdt, c.v), c.disp) << c.v;
}
