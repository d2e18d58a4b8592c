#include "TableWriter.h"

#include "DitherShapeRates.h"
#include "NoiseFilter.h"

#include <algorithm>
#include <cstdint>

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
// A curve's points, x = j * rate / 128, and its TableCXY.
std::string CurveTable(const std::string& name, int64_t rate, const std::vector<double>& curve)
{
    std::string out = Printf("TableXYEntry %sPoints[%zu] = {\n", name.c_str(), curve.size());
    for (size_t j = 0; j < curve.size(); ++j)
    {
        const float x = float(double(j) * double(rate) / 128.0);
        out += (j % 4 == 0 ? "    " : " ") +
               ("{" + FloatText(x) + ", " + FloatText(float(curve[j])) + "},");
        if (j % 4 == 3 || j + 1 == curve.size())
            out += "\n";
    }
    return out + "};\n" +
           Printf("const TableCXY %s = {%sPoints, %zu};\n", name.c_str(), name.c_str(),
                  curve.size());
}
} // namespace

std::string WriteShapeTables(const std::vector<ShapeDesign>& designs)
{
    std::string out =
        "// Written by tools/ditherdesign (the noise-shaping filter design); do not edit.\n"
        "// Regenerate with: ditherdesign tools/ditherdesign/generated/DitherShapeTables.cpp\n"
        "// The test ditherdesign_reproduces checks that this file is what it writes.\n"
        "#include \"DitherShapes.h\"\n\nnamespace\n{\n";

    // Rates without shaping share one run of zero coefficients and one flat
    // curve per rate.
    size_t longest = 0;
    for (const auto& design : designs)
    {
        for (const auto& d : design.rates)
            longest = std::max(longest, d.b.size());
    }
    out += Printf("\n// No feedback: the coefficients of every rate without shaping.\n"
                  "const float kNoShaping[%zu] = {};\n",
                  longest);
    for (size_t r = 0; r < size_t(kDitherRateCount); ++r)
        out += CurveTable(Printf("kFlatCurve%zu", r), kDitherShapeRates[r],
                          std::vector<double>(size_t(kCurvePoints), 0.0));

    for (size_t s = 0; s < designs.size(); ++s)
    {
        std::vector<std::string> coefs, curves;
        for (size_t r = 0; r < designs[s].rates.size(); ++r)
        {
            const RateDesign& d = designs[s].rates[r];
            if (std::all_of(d.b.begin(), d.b.end(), [](float v) { return v == 0.0f; }))
            {
                coefs.push_back("kNoShaping");
                curves.push_back(Printf("&kFlatCurve%zu", r));
                continue;
            }
            const std::string name = Printf("%zu_%zu", s, r);
            out += Printf("\n// \"%s\" at %lld Hz: T = %zu, zeros within radius %.4f\n",
                          kDitherShapeNames[s], (long long)kDitherShapeRates[r], d.b.size(),
                          d.zeroRadius);
            std::vector<std::string> items;
            for (float v : d.b)
                items.push_back(FloatText(v));
            out += "const float kCoefs" + name + Printf("[%zu] = {\n", d.b.size()) + Rows(items) +
                   "};\n";
            out += CurveTable("kCurve" + name, kDitherShapeRates[r], d.curve);
            coefs.push_back("kCoefs" + name);
            curves.push_back("&kCurve" + name);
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
