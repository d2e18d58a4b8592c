/*
 * Drives the KoMaxiC container and its VavoRe effect through the Effect fixture. It checks the
 * parameter table and that parameter views reach the limiter and dither through their set
 * callbacks. It also checks which contexts CreateEffect accepts, with the latency and log lines it
 * gives, and covers the dispatcher's meter and shape-response opcodes. Meter reads an opcode into
 * a sentinel-filled record, and Block pushes a whole signal through in one block. Log lines are
 * captured with LogCapture once gKoLogLevel is set, then counted with CountLines.
 */
#include "EffectFixture.h"

#include "BlPeakLimit.h"
#include "DitherShapes.h"
#include "LogCapture.h"
#include "LogLines.h"
#include "MaxiDither.h"
#include "display/StdParamDispTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace
{
// The expected row of one parameter: the effect's own name, range, default and callback, then the
// view's display name, display type and flags.
struct Row
{
    const char* name;
    float min;
    float max;
    float def;
    FxParam::SetFn setFn;
    const char* dispName;
    ParamDispType* pdt;
    uint32_t flags;
};

// One row per parameter index in kVavo order; shape 1 is the default noise shape.
const Row kRows[kVavoNumParams] = {
    {"enable", 0, 1, 1, VavoRe::SetMaxiEnable, "Enable", &pdt_onoff, 4},
    {"limit enable", 0, 1, 1, VavoRe::SetLimitEnable, "Limiter Enable", &pdt_onoff, 20},
    {"thresh", -36, 0, -6, VavoRe::SetThresh, "Threshold", &pdt_dB, 0},
    {"release", 1, 1000, 50, VavoRe::SetRelease, "Release", &pdt_msec, 1},
    {"outLevel", -36, -0.01f, -3, VavoRe::SetOutLevel, "Output Level", &pdt_dB, 0},
    {"dith enable", 0, 1, 1, VavoRe::SetDitherEnable, "Dither Enable", &pdt_onoff, 4},
    {"dith numBits", 4, 24, 16, VavoRe::SetDitherNumBits, "Bits", &pdt_int, 4},
    {"dith shape", 0, 11, 1, VavoRe::SetDitherShape, "Noise Shape", &pdt_shapeName, 4},
    {"dith mute", 0, 1, 0, VavoRe::SetDitherMuteDither, "Mute Dither", &pdt_onoff, 4},
    {"auto release", 0, 1, 0, VavoRe::SetAutoRelease, "Auto Release", &pdt_onoff, 4},
};

// The view's text for v; matching it with TypeText at min, default and max is how each view's
// display type is checked.
std::string Text(const FxUIParam* view, float v)
{
    char buf[64];
    view->MapParamToDisplayText(v, buf, sizeof buf);
    return buf;
}

std::string TypeText(ParamDispType* pdt, float v)
{
    char buf[64];
    pdt->GetDispStr(v, buf, sizeof buf);
    return buf;
}

MaxiVUResult Meter(KoMaxiC& kofx, int opcode)
{
    // 1, 1 and 7 are sentinels, so a field the opcode leaves alone shows up as one of them; every
    // meter opcode must return 0.
    MaxiVUResult r{1.0f, 1.0f, 7};
    EXPECT_EQ(kofx.Dispatcher(opcode, 0, 0, &r, nullptr, 0.0f), 0);
    return r;
}

// Runs one block of the two channels through the container.
void Block(Effect& e, Chans x)
{
    // The block size is the signal's length, so the whole signal goes through one Process call.
    e.Run(x, x[0].size());
}
} // namespace

TEST(KoMaxiC, ParameterTableRowByRow)
{
    Effect e(48000.0f, 2);
    ASSERT_EQ(e.kofx.GetNumParam(), kVavoNumParams);
    // One index past the last gives no view.
    EXPECT_EQ(e.kofx.GetParamPtr(kVavoNumParams), nullptr);
    EXPECT_EQ(e.kofx.GetEnableParamIndex(), 0);
    // The latency follows the limiter switch, as LimiterEnableSetsTheLatencyAtOnce shows.
    EXPECT_FALSE(e.kofx.IsLatencyConstant());
    for (int i = 0; i < kVavoNumParams; ++i)
    {
        const Row& r = kRows[i];
        SCOPED_TRACE(r.dispName);
        FxUIParam* view = e.kofx.GetParamPtr(i);
        EXPECT_STREQ(view->GetDispName(), r.dispName);
        EXPECT_EQ(view->GetMin(), r.min);
        EXPECT_EQ(view->GetMax(), r.max);
        EXPECT_EQ(view->GetDefault(), r.def);
        EXPECT_EQ(view->GetValue(), r.def);
        EXPECT_EQ(view->GetFlags(), r.flags);
        // The display type, by the texts it gives across the range.
        for (float v : {r.min, r.def, r.max})
            EXPECT_EQ(Text(view, v), TypeText(r.pdt, v)) << v;

        // Each view wraps the effect's own parameter record, and that record names the effect as
        // its owner.
        const FxParam* p = view->GetParamPtr();
        ASSERT_EQ(p, e.fx()->GetParam(i));
        EXPECT_STREQ(p->name, r.name);
        EXPECT_EQ(p->min, r.min);
        EXPECT_EQ(p->max, r.max);
        EXPECT_EQ(p->def, r.def);
        EXPECT_EQ(p->setFn, r.setFn);
        EXPECT_EQ(p->owner, e.fx());
    }
    EXPECT_EQ(Text(e.kofx.GetParamPtr(kVavoDitherShape), 11.0f), "96 kHz Ultra");
    EXPECT_EQ(Text(e.kofx.GetParamPtr(kVavoEnable), 0.0f), "Off");
}

TEST(KoMaxiC, DefaultsReachLimiterAndDitherThroughTheCallbacks)
{
    Effect e(48000.0f, 2);
    const BlPeakLimit* lim = e.fx()->GetLimiter();
    // The -6 dB threshold and -3 dB output level arrive as linear gains, about 0.501 and 0.708.
    EXPECT_FLOAT_EQ(lim->threshold, std::pow(10.0f, -6.0f / 20.0f));
    EXPECT_FLOAT_EQ(lim->ceiling, std::pow(10.0f, -3.0f / 20.0f));
    EXPECT_EQ(lim->releaseMs, 50.0f);
    // With a release of 50 ms the coefficient is 1 - 1.5/50 = 0.97, compared exactly as the float
    // of the double.
    EXPECT_EQ(lim->releaseCoef, (float)(1.0 - 1.5 / 50.0));
    EXPECT_EQ(lim->autoRelease, 0);
    EXPECT_EQ(e.fx()->IsEffectOn(), 1);
    EXPECT_EQ(e.fx()->IsLimiterOn(), 1);

    // And a change through a view reaches them at the next block.
    e.Set(kVavoThresh, -12.0f);
    e.Set(kVavoRelease, 200.0f);
    e.Set(kVavoAutoRelease, 1.0f);
    Block(e, Silence(2, 64));
    EXPECT_FLOAT_EQ(lim->threshold, std::pow(10.0f, -12.0f / 20.0f));
    EXPECT_EQ(lim->releaseMs, 200.0f);
    EXPECT_EQ(lim->autoRelease, 1);
}

TEST(KoMaxiC, DitherDefaultsAndChangesThroughTheCallbacks)
{
    Effect e(44100.0f, 2);
    // The dither record is the effect's own; its settings show in its output:
    // at 16 bits on the 16-bit grid, muted exactly the rounded input.
    e.Set(kVavoLimitEnable, 0.0f);
    Chans x = Silence(2, 256);
    for (auto& ch : x)
        for (auto& v : ch)
            v = 0.3f;
    Chans y = e.Run(x, 256);
    EXPECT_TRUE(OnSixteenBitGrid(y, 0, 256));
    // More than three distinct values from a constant input means noise is being added.
    EXPECT_GT(std::set<float>(y[0].begin(), y[0].end()).size(), 3u) << "dither noise";

    e.Set(kVavoDitherMute, 1.0f);
    y = e.Run(x, 256);
    // Muted at 16 bits: 0.3 × 32768 = 9830.4, rounded to 9830 steps.
    EXPECT_EQ(y[0][200], 9830.0f / 32768.0f);

    e.Set(kVavoDitherNumBits, 8.0f);
    y = e.Run(x, 256);
    // At 8 bits the grid is 1/128, and 0.3 × 128 = 38.4 gives 38.
    EXPECT_EQ(y[0][200], 38.0f / 128.0f);

    e.Set(kVavoDitherEnable, 0.0f);
    y = e.Run(x, 256);
    EXPECT_EQ(y[0][200], 0.3f);
}

TEST(KoMaxiC, CreateEffectTakesSupportedContextsOnly)
{
    struct Case
    {
        float rate;
        int in;
        int out;
        bool ok;
    };
    // Only the exact 192000 passes, not 192000.5. More than two inputs or outputs fails, as does
    // none at all, while mono at 44100 passes.
    const Case cases[] = {
        {192000.0f, 2, 2, true}, {192000.5f, 2, 2, false}, {48000.0f, 3, 2, false},
        {48000.0f, 2, 3, false}, {48000.0f, 0, 0, false},  {44100.0f, 1, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rate) + " " + std::to_string(c.in) + "/" +
                     std::to_string(c.out));
        LogCapture log;
        // Set before creation so that the log lines counted below are captured.
        gKoLogLevel = 3;
        KoMaxiC kofx;
        EXPECT_EQ(kofx.CreateEffect(MakeTestContext(kofx, c.rate, c.in, c.out)), c.ok);
        EXPECT_EQ(kofx.GetFx() != nullptr, c.ok);
        // A context remains even when the effect is refused.
        EXPECT_NE(kofx.GetContext(), nullptr);
        EXPECT_EQ(CountLines(log.lines, "CreateEffect"), 1);
        // Only an accepted effect reports its latency.
        EXPECT_EQ(CountLines(log.lines, "UpdateLatency"), c.ok ? 1 : 0);
        if (c.ok)
        {
            EXPECT_EQ(kofx.GetFx()->GetNumInChan(), c.in);
        }
    }

    LogCapture log;
    gKoLogLevel = 3;
    Effect mono(44100.0f, 1);
    // Mono at 44100 has the limiter's 132 samples, logged once, with exactly one Reset.
    EXPECT_EQ(mono.kofx.GetLatency(), 132);
    EXPECT_EQ(CountLines(log.lines, "UpdateLatency: 132 samples"), 1);
    EXPECT_EQ(CountLines(log.lines, "Reset()"), 1);
}

TEST(KoMaxiC, LimiterEnableSetsTheLatencyAtOnce)
{
    LogCapture log;
    gKoLogLevel = 3;
    Effect e(48000.0f, 2);
    EXPECT_EQ(e.kofx.GetLatency(), 144);
    e.Set(kVavoLimitEnable, 0.0f);
    // Turning the limiter off drops the latency to 0 at once, with no block processed, and logs it
    // once.
    EXPECT_EQ(e.kofx.GetLatency(), 0);
    EXPECT_EQ(CountLines(log.lines, "UpdateLatency: 0 samples"), 1);
    e.Set(kVavoLimitEnable, 1.0f);
    EXPECT_EQ(e.kofx.GetLatency(), 144);

    // Without an effect the view still reports, and nothing is touched.
    e.kofx.DeleteEffect();
    e.Set(kVavoLimitEnable, 0.0f);
    EXPECT_EQ(e.kofx.GetLatency(), 0);
    EXPECT_EQ(CountLines(log.lines, "UpdateLatency: 0 samples"), 2);
}

TEST(KoMaxiC, MeterOpcodesReadAndResetTheEffectsMeters)
{
    Effect e(48000.0f, 2);
    e.Set(kVavoDitherEnable, 0.0f);
    Chans x = Silence(2, 512);
    // Peaks of 0.5 and -0.25 read -6.0206 and -12.0412 dB; dither is off, so nothing else adds to
    // the levels.
    x[0][10] = 0.5f;
    x[1][20] = -0.25f;
    Block(e, x);

    MaxiVUResult in = Meter(e.kofx, kMaxiInputVU);
    EXPECT_EQ(in.valid, 1);
    EXPECT_NEAR(in.left, -6.0206f, 1e-3);
    EXPECT_NEAR(in.right, -12.0412f, 1e-3);
    // 0.5 sits just below the threshold of about 0.501, so it passes with the +3 dB make-up and no
    // gain reduction; the 144-sample delay puts it at sample 154, still inside the block.
    MaxiVUResult out = Meter(e.kofx, kMaxiOutputVU);
    EXPECT_EQ(out.valid, 1);
    EXPECT_NEAR(out.left, -3.0206f, 1e-3); // the make-up gain, 144 samples later
    MaxiVUResult gr = Meter(e.kofx, kMaxiGainReductionVU);
    EXPECT_EQ(gr.valid, 1);
    EXPECT_EQ(gr.left, 0.0f);

    // Read again with nothing processed in between.
    in = Meter(e.kofx, kMaxiInputVU);
    // Reading resets the meter: with nothing new the input is invalid at the -144 dB floor and the
    // gain reduction is invalid at 0.
    EXPECT_EQ(in.valid, 0);
    EXPECT_EQ(in.left, -144.0f);
    gr = Meter(e.kofx, kMaxiGainReductionVU);
    EXPECT_EQ(gr.valid, 0);
    EXPECT_EQ(gr.left, 0.0f);

    // Silence is a valid -144 dB; a loud block shows its gain reduction.
    Block(e, Silence(2, 512));
    in = Meter(e.kofx, kMaxiInputVU);
    EXPECT_EQ(in.valid, 1);
    EXPECT_EQ(in.right, -144.0f);
    // A full-scale sine lies 6 dB over the threshold, so more than 5 dB of reduction shows, equal
    // on both sides.
    Block(e, Sine(2, 48000.0f, 1000.0, 1.0, 1024));
    gr = Meter(e.kofx, kMaxiGainReductionVU);
    EXPECT_EQ(gr.valid, 1);
    EXPECT_LT(gr.left, -5.0f);
    EXPECT_EQ(gr.left, gr.right);
}

TEST(KoMaxiC, MonoMetersShowTheSameOnBothSides)
{
    Effect e(44100.0f, 1);
    Chans x = Silence(1, 256);
    x[0][3] = 0.125f;
    Block(e, x);
    const MaxiVUResult in = Meter(e.kofx, kMaxiInputVU);
    EXPECT_EQ(in.valid, 1);
    // 20 log10 0.125 = -18.0618, and the single channel is copied to the right side.
    EXPECT_NEAR(in.left, -18.0618f, 1e-3);
    EXPECT_EQ(in.left, in.right);
}

TEST(KoMaxiC, OpcodesWithoutAnEffectAnswerNothingMeasured)
{
    KoMaxiC kofx;
    for (int op : {kMaxiOutputVU, kMaxiInputVU, kMaxiGainReductionVU})
    {
        SCOPED_TRACE(op);
        const MaxiVUResult r = Meter(kofx, op);
        // With no effect the meters read as invalid, at -144 dB for levels and 0 for gain
        // reduction, and a null record still returns 0.
        EXPECT_EQ(r.valid, 0);
        EXPECT_EQ(r.left, op == kMaxiGainReductionVU ? 0.0f : -144.0f);
        EXPECT_EQ(r.left, r.right);
        EXPECT_EQ(kofx.Dispatcher(op, 0, 0, nullptr, nullptr, 0.0f), 0);
    }
    float level = 5.0f;
    const float freq = 1000.0f;
    // The shape response also answers 0 without an effect.
    EXPECT_EQ(kofx.Dispatcher(kMaxiShapeResponse, 1, 0, (void*)&freq, &level, 44100.0f), 0);
}

TEST(KoMaxiC, OtherOpcodesGoToTheBaseAndTouchNothing)
{
    Effect e(48000.0f, 2);
    for (int op : {99, 104})
    {
        // Opcodes 99 and 104 return 0 and leave both the record and the level as they were.
        MaxiVUResult r{1.0f, 2.0f, 3};
        float level = 5.0f;
        EXPECT_EQ(e.kofx.Dispatcher(op, 1, 1, &r, &level, 44100.0f), 0);
        EXPECT_EQ(r.left, 1.0f);
        EXPECT_EQ(r.right, 2.0f);
        EXPECT_EQ(r.valid, 3);
        EXPECT_EQ(level, 5.0f);
    }
}

// Opcode 103 gives the selected shape's curve at the tabulated rate nearest
// the one asked for: at the curve's own points, exactly its table. Between
// tabulated rates the dither runs the nearest one's filter at the rate asked,
// so the curve's points lie at frequencies scaled by the ratio of the rates.
TEST(KoMaxiC, ShapeResponseIsTheSelectedShapesTable)
{
    Effect e(48000.0f, 2);
    struct RateCase
    {
        float asked;
        int tabulated; // index into the rate table
    };
    // 44100 and 96000 are tabulated and map with a ratio of 1, while 50000 and 64000 both use
    // index 5 (48000), at ratios of about 1.042 and 1.333.
    const RateCase rates[] = {{44100.0f, 4}, {96000.0f, 7}, {50000.0f, 5}, {64000.0f, 5}};
    for (int s = 0; s < kDitherShapeCount; ++s)
    {
        // The shape is chosen through its view; the effect runs at 48000, but the rate asked for
        // is the dispatcher's last argument.
        e.Set(kVavoDitherShape, (float)s);
        for (const RateCase& rc : rates)
        {
            SCOPED_TRACE(std::to_string(s) + " at " + std::to_string(rc.asked));
            const TableCXY* curve = gDitherShapes[s]->curves[rc.tabulated];
            const float ratio = rc.asked / (float)gDitherShapes[s]->rates[rc.tabulated];
            const long n = (long)curve->count;
            // Levels start at 99 so that any point left unwritten fails.
            std::vector<float> freqs(n), levels(n, 99.0f);
            for (long k = 0; k < n; ++k)
                freqs[k] = curve->entries[k].x * ratio;
            EXPECT_EQ(
                e.kofx.Dispatcher(kMaxiShapeResponse, n, 0, freqs.data(), levels.data(), rc.asked),
                0);
            for (long k = 0; k < n; ++k)
                ASSERT_NEAR(levels[k], curve->entries[k].y, ratio == 1.0f ? 0.0f : 1e-3f)
                    << "point " << k;
        }
    }

    // "Flat" is 0 dB everywhere; beyond half the rate the last point holds.
    e.Set(kVavoDitherShape, 0.0f);
    // 30000 Hz lies beyond half of 44100.
    float freqs[3] = {0.0f, 5000.0f, 30000.0f};
    float levels[3] = {9.0f, 9.0f, 9.0f};
    e.kofx.Dispatcher(kMaxiShapeResponse, 3, 0, freqs, levels, 44100.0f);
    EXPECT_EQ(levels[0], 0.0f);
    EXPECT_EQ(levels[2], 0.0f);
    e.Set(kVavoDitherShape, 1.0f);
    e.kofx.Dispatcher(kMaxiShapeResponse, 3, 0, freqs, levels, 44100.0f);
    const TableCXY* c = gDitherShapes[1]->curves[4];
    // Above half the rate the level is the curve's last stored point, here shape 1's at 44100.
    EXPECT_EQ(levels[2], c->entries[c->count - 1].y);

    // No points, or no arrays: nothing written.
    levels[0] = 9.0f;
    // Counts of 0 and -5, and null frequency or level arrays, all leave levels[0] at 9.
    for (long count : {0L, -5L})
        e.kofx.Dispatcher(kMaxiShapeResponse, count, 0, freqs, levels, 44100.0f);
    e.kofx.Dispatcher(kMaxiShapeResponse, 3, 0, nullptr, levels, 44100.0f);
    e.kofx.Dispatcher(kMaxiShapeResponse, 3, 0, freqs, nullptr, 44100.0f);
    EXPECT_EQ(levels[0], 9.0f);
}
