#include "TableWriter.h"

#include "DitherShapeRates.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Shortest text that reads back as the same float, with a float suffix.
std::string FloatText(float v)
{
    char buf[48];
    for (int digits = 6; digits <= 9; ++digits)
    {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v)
            break;
    }
    std::string s = buf;
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s + "f";
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// Items eight to a line, indented.
std::string Rows(const std::vector<std::string>& items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i)
    {
        out += (i % 8 == 0 ? "    " : " ") + items[i] + ",";
        if (i % 8 == 7 || i + 1 == items.size())
            out += "\n";
    }
    return out;
}
} // namespace

std::string WriteShapeTables(const std::vector<ShapeDesign>& designs)
{
    std::string out =
        "// Written by tools/ditherdesign (the noise-shaping filter design); do not edit.\n"
        "// Regenerate with: ditherdesign tools/ditherdesign/generated/DitherShapeTables.cpp\n"
        "// The test ditherdesign_reproduces checks that this file is what it writes.\n"
        "#include \"DitherShapes.h\"\n\nnamespace\n{\n";
    for (size_t s = 0; s < designs.size(); ++s)
    {
        for (size_t r = 0; r < designs[s].rates.size(); ++r)
        {
            const RateDesign& d = designs[s].rates[r];
            const long long rate = (long long)kDitherShapeRates[r];
            out += Printf("\n// \"%s\" at %lld Hz: T = %zu, zeros within radius %.4f\n",
                          kDitherShapeNames[s], rate, d.b.size(), d.zeroRadius);
            std::vector<std::string> items;
            for (float v : d.b)
                items.push_back(FloatText(v));
            out += Printf("const float kCoefs%zu_%zu[%zu] = {\n", s, r, d.b.size()) + Rows(items) +
                   "};\n";
            items.clear();
            for (size_t j = 0; j < d.curve.size(); ++j)
            {
                const float x = float(double(j) * double(rate) / 128.0);
                items.push_back("{" + FloatText(x) + ", " + FloatText(float(d.curve[j])) + "}");
            }
            out += Printf("TableXYEntry kCurvePoints%zu_%zu[%zu] = {\n", s, r, d.curve.size());
            for (size_t i = 0; i < items.size(); i += 4)
            {
                out += "    ";
                for (size_t k = i; k < items.size() && k < i + 4; ++k)
                    out += items[k] + (k + 1 < i + 4 && k + 1 < items.size() ? ", " : ",");
                out += "\n";
            }
            out += "};\n";
            out += Printf("const TableCXY kCurve%zu_%zu = {kCurvePoints%zu_%zu, %zu};\n", s, r, s,
                          r, d.curve.size());
        }
        std::vector<std::string> coefs, curves;
        for (size_t r = 0; r < designs[s].rates.size(); ++r)
        {
            coefs.push_back(Printf("kCoefs%zu_%zu", s, r));
            curves.push_back(Printf("&kCurve%zu_%zu", s, r));
        }
        out += Printf("\nconst float* const kCoefs%zu[kDitherRateCount] = {\n", s) + Rows(coefs) +
               "};\n";
        out += Printf("const TableCXY* const kCurves%zu[kDitherRateCount] = {\n", s) +
               Rows(curves) + "};\n";
        out += Printf("const DitherShape kShape%zu = {kDitherShapeNames[%zu], kDitherRateCount, "
                      "kDitherShapeRates,\n    %s, kCoefs%zu, kCurves%zu};\n",
                      s, s, s == 0 ? "kDitherFlatTaps" : "kDitherShapeTaps", s, s);
    }
    out += "} // namespace\n\nconst DitherShape* const gDitherShapes[kDitherShapeCount + 1] = {\n";
    std::vector<std::string> shapes;
    for (size_t s = 0; s < designs.size(); ++s)
        shapes.push_back(Printf("&kShape%zu", s));
    shapes.push_back("nullptr");
    out += Rows(shapes) + "};\n";
    return out;
}
