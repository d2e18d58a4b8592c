#include "eq/Eq2.h"
#include "EqTestCoeff.h"
#include "LogCapture.h"
#include "eq/Eq1.h"
#include "eq/EqDesign1.h"
#include "eq/EqDesign2.h"
#include "eq/EqSection2.h"
#include "util/LibAlloc.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint64_t kInterp = 64;

Eq2Param Params(float freq, float q, float gainDb)
{
    return {48000.0f, freq, q, gainDb, 1.0f};
}

bool SameParams(const Eq2Param& a, const Eq2Param& b)
{
    return a.sampleRate == b.sampleRate && a.freq == b.freq && a.q == b.q && a.gainDb == b.gainDb &&
           a.outGain == b.outGain;
}

// A stereo parametric band, set at once to 1 kHz, Q 1, 0 dB, with changes of
// kInterp samples, and a signal to run through it.
struct Eq2Band : testing::Test
{
    Eq2* eq = nullptr;
    const Eq2Param start = Params(1000.0f, 1.0f, 0.0f);
    unsigned seed = 1;

    void SetUp() override
    {
        eq = Eq2New(kEq2Parametric, 2);
        ASSERT_NE(eq, nullptr);
        Eq2SetParam(eq, &start, 0);
        Eq2SetInterp(eq, kInterp);
    }
    void TearDown() override { Eq2Delete(eq); }

    std::vector<float> Signal(uint64_t n)
    {
        std::vector<float> x(n);
        for (auto& v : x)
        {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<float>(seed >> 9) / static_cast<float>(1u << 23) - 0.5f;
        }
        return x;
    }

    // Runs n samples of the same signal on both channels, in place; returns
    // what Eq2Proc returned and the left channel.
    int Run(uint64_t n, std::vector<float>* left = nullptr)
    {
        std::vector<float> l = Signal(n);
        std::vector<float> r = l;
        float* ch[2] = {l.data(), r.data()};
        const int running = Eq2Proc(eq, ch, ch, n);
        EXPECT_EQ(l, r);
        if (left)
            *left = l;
        return running;
    }
};
} // namespace

TEST_F(Eq2Band, SmallChangesSweepAndLargeOnesCrossfade)
{
    const struct
    {
        Eq2Param to;
        bool xfade;
    } cases[] = {
        {Params(1900.0f, 1.0f, 0.0f), false},   {Params(2100.0f, 1.0f, 0.0f), true},
        {Params(500.0f, 1.0f, 0.0f), false},    {Params(490.0f, 1.0f, 0.0f), true},
        {Params(1000.0f, 1.0f, 12.0f), false},  {Params(1000.0f, 1.0f, 12.5f), true},
        {Params(1000.0f, 1.0f, -12.0f), false}, {Params(1000.0f, 1.5f, 0.0f), false},
        {Params(1000.0f, 1.6f, 0.0f), true},    {Params(1000.0f, 0.4f, 0.0f), true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Eq2NeedsXFade(&start, &c.to), c.xfade) << c.to.freq << " " << c.to.gainDb;
        Eq2SetParam(eq, &c.to, 1);
        EXPECT_EQ((eq->flags & kEqXfadeRunning) != 0, c.xfade) << c.to.freq << " " << c.to.gainDb;
        EXPECT_EQ(eq->interpRemaining, kInterp);
        EXPECT_EQ(Run(kInterp), 0);
        Eq2SetParam(eq, &start, 0);
    }
    // A frequency of 0 (parameters never set) never asks for a crossfade; a
    // new type always does.
    const Eq2Param unset = Params(0.0f, 1.0f, 0.0f);
    const Eq2Param far = Params(8000.0f, 9.0f, 30.0f);
    EXPECT_FALSE(Eq2NeedsXFade(&unset, &far));
    EXPECT_FALSE(Eq2NeedsXFade(&far, &unset));
    Eq2SetType(eq, kEq2LowShelf, 1);
    EXPECT_TRUE(eq->flags & kEqXfadeRunning);
}

TEST_F(Eq2Band, SweepEndsExactlyOnItsTarget)
{
    const Eq2Param to = Params(1500.0f, 1.3f, 7.5f);
    Eq2SetParam(eq, &to, 1);
    ASSERT_FALSE(eq->flags & kEqXfadeRunning);
    EXPECT_TRUE(SameParams(Eq2GetNextParam(eq), to));
    EXPECT_TRUE(SameParams(eq->curParams, start));
    // Blocks that do not divide the change.
    EXPECT_EQ(Run(7), 1);
    EXPECT_EQ(Run(50), 1);
    EXPECT_EQ(Run(13), 0);
    EXPECT_TRUE(EqSameCoeff(eq->cur, Eq2MapParam(kEq2Parametric, to)));
    EXPECT_TRUE(SameParams(eq->curParams, to));
    EXPECT_EQ(eq->interpRemaining, 0u);
}

TEST_F(Eq2Band, CrossfadeHandsOverToTheNewSectionsState)
{
    // After the crossfade the band sounds exactly like the new section that
    // has run on the same signal since the crossfade began.
    const Eq2Param to = Params(6000.0f, 1.0f, -9.0f);
    Eq2SetParam(eq, &to, 1);
    ASSERT_TRUE(eq->flags & kEqXfadeRunning);
    const unsigned seedAtStart = seed;
    std::vector<float> got;
    EXPECT_EQ(Run(kInterp + 100, &got), 0);

    seed = seedAtStart;
    std::vector<float> x = Signal(kInterp + 100);
    const Eq2Coeff k = Eq2MapParam(kEq2Parametric, to);
    double state[2] = {0.0, 0.0};
    Eq2ProcNoInterp(x.data(), x.data(), x.size(), &k, state);
    for (uint64_t i = kInterp; i < x.size(); ++i)
        ASSERT_EQ(got[i], x[i]) << i;
    EXPECT_TRUE(EqSameCoeff(eq->cur, k));
}

TEST_F(Eq2Band, BypassWithInterpolationTakesEffectWhenTheCrossfadeEnds)
{
    const Eq2Param boost = Params(1000.0f, 1.0f, 12.0f);
    Eq2SetParam(eq, &boost, 0);
    Eq2SetBypass(eq, 1, 1);
    EXPECT_TRUE(eq->flags & kEqXfadeRunning);
    EXPECT_EQ(Eq2IsBypassed(eq), 0);
    EXPECT_EQ(Run(kInterp - 1), 1);
    EXPECT_EQ(Eq2IsBypassed(eq), 0);
    EXPECT_EQ(Run(1), 0);
    EXPECT_EQ(Eq2IsBypassed(eq), 1);
    EXPECT_TRUE(EqSameCoeff(eq->cur, gEq2BypassCoeff));
    // Bypassed, the signal passes bit for bit.
    const unsigned before = seed;
    std::vector<float> got;
    Run(100, &got);
    seed = before;
    EXPECT_EQ(got, Signal(100));

    // New parameters while bypassed are kept for later, and the band stays
    // bypassed through the change.
    const Eq2Param cut = Params(1100.0f, 1.0f, -3.0f);
    Eq2SetParam(eq, &cut, 1);
    EXPECT_EQ(Run(kInterp), 0);
    EXPECT_EQ(Eq2IsBypassed(eq), 1);
    EXPECT_TRUE(EqSameCoeff(eq->cur, gEq2BypassCoeff));

    // Off: at once in the flags, then a change back to the design.
    Eq2SetBypass(eq, 0, 1);
    EXPECT_EQ(Eq2IsBypassed(eq), 0);
    EXPECT_EQ(Run(kInterp), 0);
    EXPECT_TRUE(EqSameCoeff(eq->cur, Eq2MapParam(kEq2Parametric, cut)));
}

TEST_F(Eq2Band, RequestsDuringAStartedChangeWaitAndOnlyTheLastIsKept)
{
    const Eq2Param a = Params(1200.0f, 1.0f, 3.0f);
    const Eq2Param b = Params(1400.0f, 1.0f, 4.0f);
    const Eq2Param c = Params(1600.0f, 1.0f, 5.0f);
    const Eq2Param d = Params(1800.0f, 1.0f, 6.0f);
    Eq2SetParam(eq, &a, 1);
    // Not started yet: a request simply takes the change's place.
    EXPECT_EQ(Eq2IsReadyForUpdate(eq), 1);
    Eq2SetParam(eq, &b, 1);
    EXPECT_TRUE(SameParams(eq->nextParams, b));
    EXPECT_EQ(Run(10), 1);
    EXPECT_EQ(Eq2IsReadyForUpdate(eq), 0);

    Eq2SetParam(eq, &a, 1);
    Eq2SetParam(eq, &c, 1);
    Eq2SetParam(eq, &d, 1);
    Eq2SetType(eq, kEq2LowShelfRes, 1);
    EXPECT_EQ(eq->paramPending, 1);
    EXPECT_TRUE(SameParams(eq->cachedParams, d));
    EXPECT_EQ(eq->typePending, 1);
    EXPECT_TRUE(SameParams(Eq2GetNextParam(eq), b));
    EXPECT_EQ(Eq2GetNextType(eq), kEq2Parametric);

    // The running change ends where it was going; the waiting requests start
    // together with the next block.
    EXPECT_EQ(Run(kInterp - 10), 0);
    EXPECT_TRUE(EqSameCoeff(eq->cur, Eq2MapParam(kEq2Parametric, b)));
    EXPECT_EQ(eq->paramPending, 1);
    EXPECT_EQ(Run(1), 1);
    EXPECT_EQ(eq->paramPending, 0);
    EXPECT_EQ(eq->typePending, 0);
    EXPECT_TRUE(SameParams(Eq2GetNextParam(eq), d));
    EXPECT_EQ(Eq2GetNextType(eq), kEq2LowShelfRes);
    EXPECT_EQ(Run(kInterp), 0);
    EXPECT_TRUE(EqSameCoeff(eq->cur, Eq2MapParam(kEq2LowShelfRes, d)));
}

TEST_F(Eq2Band, ImmediateRequestEndsARunningChange)
{
    const Eq2Param a = Params(1200.0f, 1.0f, 3.0f);
    const Eq2Param b = Params(700.0f, 2.0f, -6.0f);
    Eq2SetParam(eq, &a, 1);
    EXPECT_EQ(Run(10), 1);
    Eq2SetParam(eq, &b, 0);
    EXPECT_EQ(eq->interpRemaining, 0u);
    EXPECT_EQ(Run(kInterp), 0);
    EXPECT_TRUE(EqSameCoeff(eq->cur, Eq2MapParam(kEq2Parametric, b)));
    EXPECT_TRUE(SameParams(eq->curParams, b));
}

TEST_F(Eq2Band, CompleteAndResetFinishTheChangeAndTheWaitingRequests)
{
    const Eq2Param a = Params(1200.0f, 1.0f, 3.0f);
    const Eq2Param d = Params(9000.0f, 1.0f, 3.0f);
    for (bool reset : {false, true})
    {
        Eq2SetParam(eq, &a, 1);
        Run(10);
        Eq2SetParam(eq, &d, 1);
        ASSERT_EQ(eq->paramPending, 1);
        if (reset)
            Eq2Reset(eq);
        else
            Eq2CompleteInterp(eq);
        EXPECT_EQ(eq->interpRemaining, 0u);
        EXPECT_EQ(eq->paramPending, 0);
        EXPECT_TRUE(EqSameCoeff(eq->cur, Eq2MapParam(kEq2Parametric, d)));
        EXPECT_TRUE(SameParams(eq->curParams, d));
        EXPECT_EQ(eq->state[0] == 0.0 && eq->state[3] == 0.0, reset);
        Eq2SetParam(eq, &start, 0);
    }
}

TEST_F(Eq2Band, WithoutAnInterpolationLengthEveryChangeIsImmediate)
{
    Eq2SetInterp(eq, 0);
    const Eq2Param a = Params(5000.0f, 3.0f, -20.0f);
    Eq2SetParamType(eq, &a, kEq2Notch, 1);
    EXPECT_EQ(eq->interpRemaining, 0u);
    EXPECT_TRUE(EqSameCoeff(eq->cur, Eq2MapParam(kEq2Notch, a)));
    Eq2SetBypass(eq, 1, 1);
    EXPECT_EQ(Eq2IsBypassed(eq), 1);
    EXPECT_EQ(Run(10), 0);
}

TEST_F(Eq2Band, ReplacingAStartedChangeIsLogged)
{
    LogCapture log(kKoLogSource);
    gKoLogLevel = 4;
    const Eq2Param a = Params(1200.0f, 1.0f, 3.0f);
    Eq2SetParamType(eq, &a, kEq2Parametric, 1);
    Eq2SetParamType(eq, &start, kEq2Parametric, 1); // not started: silent
    Run(10);
    Eq2SetParamType(eq, &a, kEq2Parametric, 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "EqObjInterp unexpected interpCount 54");
    // The request took the change's place at once.
    EXPECT_EQ(eq->interpRemaining, kInterp);
    Run(10);
    gKoLogLevel = 3;
    Eq2SetParamType(eq, &start, kEq2Parametric, 1);
    EXPECT_EQ(log.lines.size(), 1u);
}

namespace
{
// Twelve channels: inputs of 0.5, outputs filled with 9 to show what was written.
struct TwelveChans
{
    std::vector<std::vector<float>> in =
        std::vector<std::vector<float>>(12, std::vector<float>(32, 0.5f));
    std::vector<std::vector<float>> out =
        std::vector<std::vector<float>>(12, std::vector<float>(32, 9.0f));
    float* ip[12];
    float* op[12];
    TwelveChans()
    {
        for (int c = 0; c < 12; ++c)
        {
            ip[c] = in[c].data();
            op[c] = out[c].data();
        }
    }
};
} // namespace

TEST(EqObj, ChannelCountIsLimitedToEight)
{
    // Proc keeps a cursor per channel for at most eight channels; a larger
    // count is served as eight, the others left alone.
    TwelveChans two;
    Eq2* eq2 = Eq2New(kEq2Parametric, 12);
    ASSERT_NE(eq2, nullptr);
    EXPECT_EQ(eq2->numChans, kEqMaxChans);
    const Eq2Param p2 = Params(1000.0f, 1.0f, 6.0f);
    Eq2SetParam(eq2, &p2, 0);
    Eq2Proc(eq2, two.ip, two.op, 32);
    EXPECT_NE(two.out[7][0], 9.0f);
    EXPECT_EQ(two.out[8][0], 9.0f);
    EXPECT_EQ(two.out[11][31], 9.0f);
    Eq2Delete(eq2);

    TwelveChans one;
    Eq1* eq1 = Eq1New(kEq1LowPass1P, 9);
    ASSERT_NE(eq1, nullptr);
    EXPECT_EQ(eq1->numChans, kEqMaxChans);
    const Eq1Param p1 = {48000.0f, 1000.0f, 0.0f, 1.0f};
    Eq1SetParam(eq1, &p1, 0);
    Eq1Proc(eq1, one.ip, one.op, 32);
    EXPECT_NE(one.out[7][0], 9.0f);
    EXPECT_EQ(one.out[8][0], 9.0f);
    Eq1Delete(eq1);

    // A count below one serves no channel.
    Eq2* none = Eq2New(kEq2Parametric, -3);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->numChans, 0);
    EXPECT_EQ(Eq2Proc(none, two.ip, two.op, 32), 0);
    Eq2Delete(none);
}

namespace
{
int gAllocsLeft = 0;
void* FailAfter(size_t n)
{
    return gAllocsLeft-- > 0 ? malloc(n) : nullptr;
}
} // namespace

TEST(Eq2, NoMemoryGivesNoBandAndLeaksNothing)
{
    for (int ok : {0, 1, 2})
    {
        gAllocsLeft = ok;
        SetLibAllocFn(FailAfter);
        Eq2* eq = Eq2New(kEq2Parametric, 2);
        SetLibAllocFn(nullptr);
        EXPECT_EQ(eq, nullptr) << ok;
    }
    // Set up in place without memory, a band serves no channel.
    Eq2 eq;
    gAllocsLeft = 0;
    SetLibAllocFn(FailAfter);
    Eq2Init(&eq, kEq2Parametric, 2);
    SetLibAllocFn(nullptr);
    EXPECT_EQ(eq.numChans, 0);
    float x[4] = {1, 2, 3, 4};
    float* ch[2] = {x, x};
    EXPECT_EQ(Eq2Proc(&eq, ch, ch, 4), 0);
    Eq2Release(&eq);
}
