// The figures the user manual gives, read back from the PDF the build writes
// and held against the plug-in itself: the noise of every shape at the rates
// its tables name, the settings a new instance starts with, how far the
// dither goes above the ceiling and the stereo link.
#include "../effect/EffectFixture.h"
#include "DitherShapes.h"
#include "ManualPdfText.h"
#include "Ri6Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{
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
    const std::string text = ManualPdfWords();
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

namespace
{
// The ceiling of the Default preset, -0.1 dB, as a level.
const double kCeiling = std::pow(10.0, -0.1 / 20.0);
const double kFullScaleDb = 20.0 * std::log10(1.0 / kCeiling);

// The highest sample that the effect lets out with the dither on at a
// ceiling of -0.1 dB, when a square wave far above the threshold holds the
// limiter at the ceiling for a minute, in dB above the ceiling. The dither
// starts from the same state after every creation: the figure is the same
// on every run.
double DitheredExcessDb(float rate, int shape, int bits, bool mute = false)
{
    Effect fx(rate, 2);
    fx.Set(kVavoThresh, -6.0f);
    fx.Set(kVavoOutLevel, -0.1f);
    fx.Set(kVavoDitherEnable, 1.0f);
    fx.Set(kVavoDitherNumBits, (float)bits);
    fx.Set(kVavoDitherShape, (float)shape);
    fx.Set(kVavoDitherMute, mute ? 1.0f : 0.0f);
    constexpr int kBlock = 512;
    std::vector<float> left(kBlock), right(kBlock);
    float* chans[2] = {left.data(), right.data()};
    double peak = 0.0;
    const long n = (long)(rate * 60.0f);
    for (long pos = 0; pos < n; pos += kBlock)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            left[i] = std::fmod((pos + i) * 50.0 / rate, 1.0) < 0.5 ? 2.0f : -2.0f;
            right[i] = -left[i];
        }
        fx.kofx.Process(chans, chans, kBlock);
        for (int i = 0; i < kBlock; ++i)
            peak = std::max({peak, (double)std::fabs(left[i]), (double)std::fabs(right[i])});
    }
    return 20.0 * std::log10(peak / kCeiling);
}

// The most the dither's arithmetic can add to a sample, in steps of the word
// length: the triangular noise and the rounding (1.5 steps) of this sample,
// and those of earlier samples through the shape's error feedback (times the
// sum of its coefficients' magnitudes). The largest over every shape and rate.
double MostSteps(bool flatOnly)
{
    double most = 0.0;
    for (int s = 0; s < (flatOnly ? 1 : kDitherShapeCount); ++s)
        for (int r = 0; r < kDitherRateCount; ++r)
        {
            double sum = 1.0;
            for (int k = 0; k < gDitherShapes[s]->taps[r]; ++k)
                sum += std::fabs(gDitherShapes[s]->coefs[r][k]);
            most = std::max(most, 1.5 * sum);
        }
    return most;
}

// The highest level a sample can reach above a ceiling (in dB) with the
// dither adding that many steps of that word length; full scale at most.
double MostLevel(double ceilingDb, int bits, double steps)
{
    // The limiter works on the ceiling in single precision.
    const double ceiling = (double)std::pow(10.0f, (float)ceilingDb / 20.0f) * (1.0 + 0x1p-23);
    return std::min(1.0, ceiling + steps * std::ldexp(1.0, 1 - bits) * (1.0 + 1e-6));
}

// How a cell of the manual's margin table gives a figure in dB: "full scale",
// "< x", or x to the digits shown.
void ExpectCell(const std::string& cell, double db, bool roundedUp)
{
    if (cell == "full scale")
    {
        EXPECT_NEAR(db, kFullScaleDb, 1e-9);
        return;
    }
    if (cell.rfind("< ", 0) == 0)
    {
        EXPECT_LT(db, std::stod(cell.substr(2)));
        return;
    }
    const double shown = std::stod(cell);
    const double unit = std::pow(10.0, -(double)(cell.size() - cell.find('.') - 1));
    if (roundedUp)
    {
        EXPECT_GE(shown, db);
        EXPECT_LT(shown - db, unit);
    }
    else
        EXPECT_LE(std::fabs(shown - db), unit / 2.0);
}
} // namespace

TEST(UserManualFigures, DitherMarginOverTheCeilingIsWhatTheDitherDoesAndCanDo)
{
    const auto lines = Lines(ManualPdfText("-layout"));
    const std::regex head(
        R"(^\s*Bits\s+Flat, measured\s+Strongest shape, measured\s+At most, any shape\s*$)");
    const std::regex row(R"(^\s*([0-9]+)\s+(.*\S)\s*$)");
    const std::regex cell(R"(< [0-9.]+|[0-9]+\.[0-9]+|full scale)");
    std::vector<std::pair<int, std::vector<std::string>>> rows;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (!std::regex_match(lines[i], head))
            continue;
        std::smatch m;
        for (++i; i < lines.size() && std::regex_match(lines[i], m, row); ++i)
        {
            const std::string cells = m[2];
            std::vector<std::string> found;
            for (std::sregex_iterator it(cells.begin(), cells.end(), cell), end; it != end; ++it)
                found.push_back(it->str());
            rows.emplace_back(std::stoi(m[1]), found);
        }
        break;
    }
    ASSERT_FALSE(rows.empty()) << "the manual gives the dither's margin over the ceiling";

    const double flatSteps = MostSteps(true);
    const double anySteps = MostSteps(false);
    for (const auto& [bits, cells] : rows)
    {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        ASSERT_EQ(cells.size(), 3u);
        // Measured at the rates the 44.1 kHz shapes are made for, every shape.
        double flat = -1e9, strongest = -1e9;
        int strongestShape = -1;
        float strongestRate = 0.0f;
        for (const float rate : {44100.0f, 48000.0f})
            for (int s = 0; s < kDitherShapeCount; ++s)
            {
                const double db = DitheredExcessDb(rate, s, bits);
                if (s == 0)
                    flat = std::max(flat, db);
                if (db > strongest)
                {
                    strongest = db;
                    strongestShape = s;
                    strongestRate = rate;
                }
            }
        const double most = 20.0 * std::log10(MostLevel(-0.1, bits, anySteps) / kCeiling);
        EXPECT_LE(flat, 20.0 * std::log10(MostLevel(-0.1, bits, flatSteps) / kCeiling) + 1e-12);
        EXPECT_LE(strongest, most + 1e-12);
        ExpectCell(cells[0], flat, false);
        ExpectCell(cells[1], strongest, false);
        ExpectCell(cells[2], most, true);
        if (bits == 16)
        {
            EXPECT_EQ(kDitherShapeNames[strongestShape], std::string("44.1 kHz Shape4 Ultra"));
            EXPECT_EQ(strongestRate, 44100.0f);
        }
    }

    // MUTE: plain rounding, half a step at most.
    EXPECT_LE(DitheredExcessDb(44100.0f, 8, 16, true),
              20.0 * std::log10(MostLevel(-0.1, 16, 0.5) / kCeiling));

    // What the text makes of it: the steps, and how far to lower the ceiling.
    const std::string text = ManualPdfWords();
    EXPECT_NE(text.find("MUTE on too, plain rounding adds at most half a step"), std::string::npos);
    EXPECT_NE(text.find("by up to 1.5 steps of the word length with Flat, and by up to " +
                        std::to_string((int)std::ceil(anySteps)) + " steps"),
              std::string::npos);
    EXPECT_NE(text.find("The strongest shape there is 44.1 kHz Shape4 Ultra at 44.1 kHz."),
              std::string::npos);
    // At 16 bits a ceiling of -0.12 dB keeps every sample at or below -0.1 dBFS.
    EXPECT_NE(text.find("a ceiling of -0.12 dB keeps every sample at or below -0.1 dBFS"),
              std::string::npos);
    EXPECT_LE(MostLevel(-0.12, 16, anySteps), kCeiling);
    // At 20 and 24 bits, 0.01 dB.
    EXPECT_NE(text.find("At 20 and 24 bits 0.01 dB is enough."), std::string::npos);
    EXPECT_LE(MostLevel(-0.11, 20, anySteps), kCeiling);
    // Fewer bits: the lowering, rounded up, for Flat and for any shape.
    auto lowering = [&](int bits, double steps, int digits)
    {
        const double ceiling =
            MostLevel(-0.1, bits, 0.0) - steps * std::ldexp(1.0, 1 - bits) * (1.0 + 1e-6);
        const double scale = std::pow(10.0, digits);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.*f", digits,
                      std::ceil(20.0 * std::log10(kCeiling / ceiling) * scale) / scale);
        return std::string(buf);
    };
    const std::string fewer =
        "at 12 bits lower the ceiling by " + lowering(12, flatSteps, 2) + " dB with Flat and by " +
        lowering(12, anySteps, 2) + " dB for any shape, at 8 bits by " + lowering(8, flatSteps, 2) +
        " dB with Flat and by " + lowering(8, anySteps, 1) + " dB for any shape.";
    EXPECT_NE(text.find(fewer), std::string::npos) << fewer;
}

TEST(UserManualFigures, StereoLinkAsTheManualGivesIt)
{
    // The example of the manual: the Default settings, the left channel
    // peaking at 0 dBFS and the right one at -26 dBFS.
    Ri6Processor proc;
    proc.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buf(2, 512);
    juce::MidiBuffer midi;
    float out[2] = {0.0f, 0.0f};
    for (int block = 0; block < 94; ++block) // about a second
    {
        for (int i = 0; i < 512; ++i)
        {
            const double s = std::sin(2.0 * M_PI * 1000.0 * (block * 512 + i) / 48000.0);
            buf.setSample(0, i, (float)s);
            buf.setSample(1, i, (float)(std::pow(10.0, -26.0 / 20.0) * s));
        }
        proc.processBlock(buf, midi);
        if (block >= 47) // the second half
            for (int c = 0; c < 2; ++c)
                out[c] = std::max(out[c], buf.getMagnitude(c, 0, 512));
    }
    const double left = 20.0 * std::log10(out[0]);
    const double right = 20.0 * std::log10(out[1]);
    EXPECT_NEAR(left, -0.1, 0.01);
    // The right channel loses as much as the left: both carry one gain.
    const double makeup = -0.1 - -6.0;
    const double leftGain = left - (0.0 + makeup);
    const double rightGain = right - (-26.0 + makeup);
    EXPECT_NEAR(rightGain, leftGain, 0.01);

    const std::string text = ManualPdfWords();
    EXPECT_NE(text.find("In stereo the limiter is linked: it takes one gain for both channels"),
              std::string::npos);
    const std::string said =
        juce::String::formatted(
            "with the left channel peaking at 0 dBFS and the right one at -26 dBFS, the Default "
            "settings take %.0f dB off the left channel and off the right one too, which leaves "
            "it at %.1f dBFS instead of %.1f dBFS.",
            -leftGain, right, -26.0 + makeup)
            .toStdString();
    EXPECT_NE(text.find(said), std::string::npos) << said;
}
