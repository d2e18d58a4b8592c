#pragma once

#include "BlPeakLimitFixture.h"
#include "KoMaxiC.h"
#include "VavoRe.h"
#include "fx/KofxContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

// The whole effect as the processor drives it: a container created for a
// context, parameters set through the user-facing views, blocks processed in
// place through KofxC::Process.

constexpr double kTestPi = 3.14159265358979323846;
// The six rates the product names, with the limiter's latency at each.
constexpr float kTestRates[6] = {44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};
constexpr int kTestLatencies[6] = {132, 144, 264, 288, 528, 576};
// One step of a 16-bit word.
constexpr double kStep16 = 1.0 / 32768.0;

inline KofxContext* MakeTestContext(KoMaxiC& kofx, float rate, int numIn, int numOut)
{
    KofxContext* c = kofx.MakeContext();
    c->sampleRate = rate;
    c->numIn = numIn;
    c->numOut = numOut;
    return c;
}

struct Effect
{
    Effect(float sampleRate, int numChans) : rate(sampleRate), chans(numChans)
    {
        created = kofx.CreateEffect(MakeTestContext(kofx, rate, chans, chans));
        EXPECT_TRUE(created);
    }

    VavoRe* fx() { return kofx.GetEffect(); }
    void Set(int param, float v) { kofx.GetParamPtr(param)->SetValue(v); }
    // Threshold and ceiling as the defaults set them: the gain a signal below
    // the threshold leaves the limiter with.
    double Makeup() const { return std::pow(10.0, 3.0 / 20.0); }

    // Runs the signal through in place, in blocks of `block`; before each
    // block `beforeBlock` may change parameters (it is told where the block starts).
    Chans Run(const Chans& in, size_t block,
              const std::function<void(size_t)>& beforeBlock = nullptr)
    {
        Chans out = in;
        std::vector<float*> p(out.size());
        const size_t len = in[0].size();
        for (size_t pos = 0; pos < len; pos += block)
        {
            if (beforeBlock)
                beforeBlock(pos);
            const size_t n = block < len - pos ? block : len - pos;
            for (size_t ch = 0; ch < out.size(); ++ch)
                p[ch] = out[ch].data() + pos;
            kofx.Process(p.data(), p.data(), n);
        }
        return out;
    }

    KoMaxiC kofx;
    float rate;
    int chans;
    bool created = false;
};

// A sine of amplitude amp at f Hz on every channel, the channels a little
// apart in phase so that they cannot stand in for each other.
inline Chans Sine(int chans, float rate, double f, double amp, size_t len)
{
    Chans s = Silence(chans, len);
    for (int ch = 0; ch < chans; ++ch)
        for (size_t i = 0; i < len; ++i)
            s[ch][i] = (float)(amp * std::sin(2.0 * kTestPi * f * (double)i / rate + 0.3 * ch));
    return s;
}

// The largest |y[t] - gain x[t - delay]| over [from, to) of every channel,
// counting x as 0 before its start.
inline double Deviation(const Chans& y, const Chans& x, size_t delay, double gain, size_t from,
                        size_t to)
{
    double worst = 0.0;
    for (size_t ch = 0; ch < y.size(); ++ch)
        for (size_t t = from; t < to && t < y[ch].size(); ++t)
        {
            const double ref = t >= delay ? gain * x[ch][t - delay] : 0.0;
            worst = std::max(worst, std::fabs((double)y[ch][t] - ref));
        }
    return worst;
}

// Whether every sample of [from, to) lies on the grid of a 16-bit word.
inline bool OnSixteenBitGrid(const Chans& y, size_t from, size_t to)
{
    for (const auto& ch : y)
        for (size_t t = from; t < to && t < ch.size(); ++t)
        {
            const double k = (double)ch[t] * 32768.0;
            if (k != std::floor(k))
                return false;
        }
    return true;
}
