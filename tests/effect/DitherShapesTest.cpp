/*
 * Checks the tables of noise-shaping dither designs: the rate lookup, the shape names, the layout
 * of each shape's per-rate coefficients and stored response curves, and that every design is
 * minimum phase. The helpers in the anonymous namespace work from the coefficients alone. They
 * recompute each curve with the filter's response formula and test its zeros with a Schur-Cohn
 * step-down. The stored tables are therefore checked against independent arithmetic rather than
 * against themselves.
 */
#include "DitherShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace
{
// Indices into the ten-entry rate table that TableLayout lists, standing for 44100 Hz and 96000
// Hz.
constexpr int k44k = 4;
constexpr int k96k = 7;

// Copies the taps[rate] coefficients of one shape; rate is an index into the rate table, not a
// frequency.
const std::vector<float> Coefs(int shape, int rate)
{
    const DitherShape* s = gDitherShapes[shape];
    return {s->coefs[rate], s->coefs[rate] + s->taps[rate]};
}

// 20 log10 |1 - sum b[k] e^{-i 2 pi x (k+1) / rate}| at x = j rate / 128.
double CurveFormula(const std::vector<float>& b, int j)
{
    // The rate cancels out of the exponent, so j = 0 is 0 Hz and j = 64 is half the rate; an
    // all-zero b gives |h| = 1, that is 0 dB.
    std::complex<double> h = 1.0;
    for (size_t k = 0; k < b.size(); ++k)
        h -= double(b[k]) * std::polar(1.0, -2.0 * M_PI * j * double(k + 1) / 128.0);
    return 20.0 * std::log10(std::abs(h));
}

// All zeros of 1 - sum b[k] z^-(k+1) lie strictly inside the circle of this
// radius (Schur-Cohn step-down on the scaled polynomial).
bool ZerosWithin(const std::vector<float>& b, double radius)
{
    // Dividing b[k-1] by radius^k moves each zero z to z/radius, so lying inside the radius
    // becomes lying inside the unit circle; a[0] stays 1.
    std::vector<double> a(b.size() + 1, 1.0);
    for (size_t k = 1; k < a.size(); ++k)
        a[k] = -double(b[k - 1]) * std::pow(radius, -double(k));
    // Each pass takes the last coefficient as the reflection coefficient and steps down one order;
    // the unsigned p ends the loop after p = 1. An empty b gives a.size() of 1, skips the loop and
    // passes.
    for (size_t p = a.size() - 1; p >= 1; --p)
    {
        const double kp = a[p];
        // Written as a negation so that a NaN coefficient fails too.
        if (!(std::fabs(kp) < 1.0))
            return false;
        std::vector<double> down(p, 1.0);
        for (size_t i = 1; i < p; ++i)
            down[i] = (a[i] - kp * a[p - i]) / (1.0 - kp * kp);
        a.swap(down);
    }
    return true;
}

std::vector<float> CurveLevels(const TableCXY* c)
{
    std::vector<float> y;
    for (int64_t j = 0; j < c->count; ++j)
        y.push_back(c->entries[j].y);
    return y;
}
} // namespace

TEST(DitherShapes, FindRatePicksTheNearestTabulatedRate)
{
    // Midpoints show that ties go to the higher rate: 46050 lies halfway between 44100 and 48000
    // and picks 5, while 46049 picks 4; 68100, halfway between 48000 and 88200, picks 6. Rates
    // outside the table clamp to 0 or 9.
    const struct
    {
        float rate;
        int index;
    } cases[] = {
        {44100.0f, 4}, {50000.0f, 5}, {68100.0f, 6},  {4000.0f, 0},   {200000.0f, 9}, {88200.0f, 6},
        {64000.0f, 5}, {8000.0f, 0},  {192000.0f, 9}, {46050.0f, 5},  {11025.0f, 1},  {22050.0f, 2},
        {32000.0f, 3}, {48000.0f, 5}, {96000.0f, 7},  {176400.0f, 8}, {0.0f, 0},      {46049.0f, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DitherShapeFindRate(gDitherShapes[3], c.rate), c.index) << c.rate;
    EXPECT_EQ(DitherShapeFindRate(nullptr, 44100.0f), 0);
}

TEST(DitherShapes, NameTexts)
{
    // -0.5 and 11.99 still name shapes 0 and 11, while -1, 12, NaN and ±1e20 give "unknown"; a
    // size of 5 leaves four characters and the terminator.
    const struct
    {
        float value;
        int size;
        const char* text;
    } cases[] = {
        {-1.0f, 64, "unknown"},
        {12.0f, 64, "unknown"},
        {0.4f, 64, "Flat"},
        {11.0f, 64, "96 kHz Ultra"},
        {1.0f, 64, "44.1 kHz Shape1"},
        {-0.5f, 64, "Flat"},
        {11.99f, 64, "96 kHz Ultra"},
        {std::nanf(""), 64, "unknown"},
        {1e20f, 64, "unknown"},
        {-1e20f, 64, "unknown"},
        {8.0f, 5, "44.1"},
    };
    for (const auto& c : cases)
    {
        char text[64];
        // Prefilling with 'x' makes a missing terminator or an overrun show up in the string
        // compare.
        std::fill(std::begin(text), std::end(text), 'x');
        dispShapeName(&pdt_shapeName, c.value, text, c.size);
        EXPECT_STREQ(text, c.text) << c.value;
    }
    char text[32];
    pdt_shapeName.GetDispStr(10.0f, text, sizeof text);
    EXPECT_STREQ(text, "96 kHz");
    EXPECT_FLOAT_EQ(pdt_shapeName.ScanVal("7"), 7.0f);
}

TEST(DitherShapes, TableLayout)
{
    const int64_t rates[] = {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
    const int taps[] = {48, 24, 24, 24, 24, 32, 48, 64, 64, 64};
    // Rates (bits) at which a shape does not shape the noise.
    const unsigned unshaped[kDitherShapeCount] = {0x3FF, 0, 0, 0, 0, 0, 0, 0, 0, 0x7, 0xF, 0xF};
    for (int s = 0; s < kDitherShapeCount; ++s)
    {
        const DitherShape* shape = gDitherShapes[s];
        ASSERT_NE(shape, nullptr);
        EXPECT_STREQ(shape->name, kDitherShapeNames[s]);
        ASSERT_EQ(shape->numRates, 10);
        for (int r = 0; r < 10; ++r)
        {
            EXPECT_EQ(shape->rates[r], rates[r]);
            // Shape 0 has a single tap at every rate; every other shape uses the same tap count
            // per rate.
            EXPECT_EQ(shape->taps[r], s == 0 ? 1 : taps[r]) << s << " " << r;
            const std::vector<float> b = Coefs(s, r);
            const bool allZero = std::all_of(b.begin(), b.end(), [](float v) { return v == 0.0f; });
            EXPECT_EQ(allZero, (unshaped[s] >> r & 1) != 0) << shape->name << " at " << rates[r];
        }
    }
    // The shape array ends with a null entry after the last shape.
    EXPECT_EQ(gDitherShapes[kDitherShapeCount], nullptr);
}

TEST(DitherShapes, StoredCurvesFollowTheCoefficients)
{
    for (int s = 0; s < kDitherShapeCount; ++s)
    {
        for (int r = 0; r < 10; ++r)
        {
            const TableCXY* c = gDitherShapes[s]->curves[r];
            // 65 points, j = 0 to 64, running from 0 Hz to half the rate.
            ASSERT_EQ(c->count, 65);
            const std::vector<float> b = Coefs(s, r);
            const double rate = double(gDitherShapes[s]->rates[r]);
            for (int j = 0; j < 65; ++j)
            {
                // Compared exactly: the stored x must equal the float of j·rate/128 computed in
                // double.
                EXPECT_EQ(c->entries[j].x, float(j * rate / 128.0));
                EXPECT_NEAR(c->entries[j].y, CurveFormula(b, j), 1e-4) << s << " " << r << " " << j;
            }
            // The lookup the editor's plot uses lands on the points.
            EXPECT_FLOAT_EQ(TableCXYEval(c, c->entries[32].x), c->entries[32].y);
        }
    }
}

// The five figures of every shape at 44100 Hz: 0 Hz, 11025 Hz, 22050 Hz,
// lowest, highest.
TEST(DitherShapes, CurvesMeetTheirFiguresAt44100)
{
    // Rows follow shape order, and shape 0 is 0 dB throughout; each figure is allowed 0.5 dB.
    const double figures[kDitherShapeCount][5] = {
        {0, 0, 0, 0, 0},
        {-10.5, -3.9, 13.6, -10.5, 16.5},
        {-11.5, -5.1, 20.1, -11.5, 23.4},
        {-4.3, -7.1, 18.0, -14.8, 18.0},
        {-7.7, -8.8, 23.1, -18.8, 23.1},
        {3.4, -7.3, 13.8, -7.4, 13.8},
        {-1.8, -11.5, 31.4, -11.8, 31.4},
        {-9.2, -4.1, 24.4, -25.8, 24.4},
        {-11.2, -6.3, 31.8, -28.1, 31.8},
        {-5.1, -5.2, 18.8, -5.3, 18.8},
        {-0.1, -0.1, 1.2, -0.1, 1.2},
        {-0.1, -0.1, 2.3, -0.1, 2.3},
    };
    for (int s = 0; s < kDitherShapeCount; ++s)
    {
        const std::vector<float> y = CurveLevels(gDitherShapes[s]->curves[k44k]);
        // Points 0, 32 and 64 fall at 0, rate/4 and rate/2.
        const double got[5] = {y[0], y[32], y[64], *std::min_element(y.begin(), y.end()),
                               *std::max_element(y.begin(), y.end())};
        for (int f = 0; f < 5; ++f)
            EXPECT_NEAR(got[f], figures[s][f], 0.5) << gDitherShapes[s]->name << " figure " << f;
    }
    // Shapes 10 and 11 stay within about 2 dB at 44100, so their 0 Hz and half-rate levels are
    // also pinned at 96000.
    const double at96k[2][2] = {{-9.6, 10.4}, {-19.2, 20.8}};
    for (int s = 10; s < 12; ++s)
    {
        const std::vector<float> y = CurveLevels(gDitherShapes[s]->curves[k96k]);
        EXPECT_NEAR(y[0], at96k[s - 10][0], 0.5) << gDitherShapes[s]->name;
        EXPECT_NEAR(y[64], at96k[s - 10][1], 0.5) << gDitherShapes[s]->name;
    }
}

// Minimum phase keeps the feedback loop stable and its noise the least a
// monic filter can give; the designs keep their zeros well inside.
TEST(DitherShapes, EveryDesignIsMinimumPhase)
{
    for (int s = 0; s < kDitherShapeCount; ++s)
    {
        for (int r = 0; r < 10; ++r)
        {
            const std::vector<float> b = Coefs(s, r);
            EXPECT_TRUE(ZerosWithin(b, 1.0)) << gDitherShapes[s]->name << " rate " << r;
            // 0.921 is the margin that every design keeps beyond mere stability.
            EXPECT_TRUE(ZerosWithin(b, 0.921)) << gDitherShapes[s]->name << " rate " << r;
        }
    }
    // The check itself: a zero at 1.05 fails, at 0.9 passes.
    EXPECT_FALSE(ZerosWithin({1.05f}, 1.0));
    EXPECT_TRUE(ZerosWithin({0.9f}, 1.0));
    // At radius 0.85 the coefficient scales to -0.9/0.85 = -1.0588, outside the unit circle, so
    // the same zero fails the tighter check.
    EXPECT_FALSE(ZerosWithin({0.9f}, 0.85));
}
