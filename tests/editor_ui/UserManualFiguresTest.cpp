// The figures the user manual gives, read back from the PDF the build writes
// and held against the plug-in itself: the noise of every shape at the rates
// its tables name, and the settings a new instance starts with.
#include "DitherShapes.h"
#include "ManualPdfText.h"
#include "Ri6Processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{
// pdftotext writes groff's minus sign as U+2212.
std::string PlainMinus(std::string s)
{
    const std::string minus = "\xe2\x88\x92";
    for (size_t at; (at = s.find(minus)) != std::string::npos;)
        s.replace(at, minus.size(), "-");
    return s;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(PlainMinus(text.substr(start, end - start)));
    return lines;
}

int ShapeIndex(const std::string& name)
{
    for (int i = 0; i < kDitherShapeCount; ++i)
        if (name == kDitherShapeNames[i])
            return i;
    return -1;
}

// One table of noise figures: "At <rate> kHz" and the frequencies over its
// columns, then one row of whole dB per shape.
struct NoiseTable
{
    double rate = 0.0;
    std::vector<double> hz;
    std::map<int, std::vector<double>> rows; // by shape index
};

std::vector<NoiseTable> NoiseTables(const std::vector<std::string>& lines)
{
    const std::regex head(R"(^\s*At ([0-9.]+) kHz((\s+[0-9.]+ k?Hz)+)\s*$)");
    const std::regex column(R"(([0-9.]+) (k?)Hz)");
    const std::regex row(R"(^\s*(\S.*?)((\s+[-+]?[0-9]+)+)\s*$)");
    const std::regex number(R"([-+]?[0-9]+)");
    std::vector<NoiseTable> tables;
    NoiseTable* open = nullptr;
    for (const auto& line : lines)
    {
        std::smatch m;
        if (std::regex_match(line, m, head))
        {
            tables.emplace_back();
            open = &tables.back();
            open->rate = std::stod(m[1]) * 1000.0;
            const std::string cols = m[2];
            for (std::sregex_iterator it(cols.begin(), cols.end(), column), end; it != end; ++it)
                open->hz.push_back(std::stod((*it)[1]) * ((*it)[2] == "k" ? 1000.0 : 1.0));
        }
        else if (open != nullptr && std::regex_match(line, m, row) && ShapeIndex(m[1]) > 0)
        {
            std::vector<double>& values = open->rows[ShapeIndex(m[1])];
            const std::string nums = m[2];
            for (std::sregex_iterator it(nums.begin(), nums.end(), number), end; it != end; ++it)
                values.push_back(std::stod(it->str()));
        }
        else if (open != nullptr && !open->rows.empty())
            open = nullptr; // the table has ended
    }
    return tables;
}

// The level, in dB against plain TPDF dither, of the noise that the shape's
// error feedback leaves at f: |1 - sum b[k] e^(-i w (k+1))| for the
// coefficients the dither loads at that rate.
double NoiseDb(int shape, double rate, double f)
{
    const DitherShape* s = gDitherShapes[shape];
    const int r = DitherShapeFindRate(s, (float)rate);
    std::complex<double> h = 1.0;
    for (int k = 0; k < s->taps[r]; ++k)
        h -= double(s->coefs[r][k]) * std::polar(1.0, -2.0 * M_PI * f * double(k + 1) / rate);
    return 20.0 * std::log10(std::abs(h));
}

// How the manual gives a control's setting: on or off, a number in the
// control's unit, or a shape's name.
enum class Said
{
    kSwitch,
    kNumber,
    kShape
};
} // namespace

TEST(UserManualFigures, NoiseOfEveryShapeIsTheFiltersToTheWholeDecibel)
{
    const auto tables = NoiseTables(Lines(ManualPdfText("-layout")));
    std::vector<double> rates;
    for (const auto& t : tables)
        rates.push_back(t.rate);
    // The rates sessions run at most; 48 kHz is where the 96 kHz shapes
    // stop being flat.
    ASSERT_EQ(rates, (std::vector<double>{44100.0, 48000.0, 96000.0}));
    for (const auto& t : tables)
    {
        SCOPED_TRACE(t.rate);
        ASSERT_FALSE(t.hz.empty());
        EXPECT_EQ(t.hz.back(), t.rate / 2.0) << "the last column is the top of the band";
        EXPECT_EQ(t.rows.size(), size_t(kDitherShapeCount - 1)) << "every shape but Flat";
        for (const auto& [shape, values] : t.rows)
        {
            ASSERT_EQ(values.size(), t.hz.size()) << kDitherShapeNames[shape];
            for (size_t c = 0; c < values.size(); ++c)
                EXPECT_NEAR(values[c], NoiseDb(shape, t.rate, t.hz[c]), 0.5 + 1e-9)
                    << kDitherShapeNames[shape] << " at " << t.hz[c] << " Hz";
        }
    }
}

TEST(UserManualFigures, DefaultsAreThoseANewInstanceStartsWith)
{
    const std::string text = PlainMinus(
        juce::StringArray::fromTokens(juce::String::fromUTF8(ManualPdfText().c_str()), true)
            .joinIntoString(" ")
            .toStdString());
    const std::string lead = "which a new instance starts with, sets: ";
    const size_t from = text.find(lead);
    ASSERT_NE(from, std::string::npos) << "the manual lists the defaults in one sentence";
    // A new instance is not bypassed: Enable is on.
    const size_t to = text.find("and the plug-in not bypassed", from);
    ASSERT_NE(to, std::string::npos);
    const std::string list = text.substr(from + lead.size(), to - from - lead.size());

    Ri6Processor proc;
    const struct
    {
        const char* control;
        int param;
        Said kind;
    } controls[] = {
        {"LIMITER ACTIVE", 1, Said::kSwitch}, {"THRESHOLD", 2, Said::kNumber},
        {"CEILING", 4, Said::kNumber},        {"RELEASE", 3, Said::kNumber},
        {"AUTO", 9, Said::kSwitch},           {"DITHER ACTIVE", 5, Said::kSwitch},
        {"BITS", 6, Said::kNumber},           {"NOISE SHAPE", 7, Said::kShape},
        {"MUTE", 8, Said::kSwitch},
    };
    for (const auto& c : controls)
    {
        SCOPED_TRACE(c.control);
        const size_t at = list.find(std::string(c.control) + " ");
        ASSERT_NE(at, std::string::npos);
        const std::string said = list.substr(at + std::string(c.control).size() + 1);
        const float value = proc.getParamValue(c.param);
        switch (c.kind)
        {
            case Said::kSwitch:
                EXPECT_EQ(said.substr(0, said.find_first_of(" ,")), value != 0.0f ? "on" : "off");
                break;
            case Said::kNumber:
                EXPECT_NEAR(std::stod(said), value, 1e-4);
                break;
            case Said::kShape:
                EXPECT_EQ(said.rfind(kDitherShapeNames[(int)value], 0), 0u) << said;
                break;
        }
    }
    EXPECT_EQ(proc.getParamValue(0), 1.0f) << "Enable";
}
