#pragma once

// A stand-in effect container with the product's ten parameters, for tests
// of the processor shell that must not depend on the real effect: its effect
// only scales the signal by 0.5 while "Enable" is on, and its latency follows
// "Limiter Enable" as the product's does.

#include "KoProcessorConfig.h"
#include "Ri6ProcessorConfig.h"
#include "display/StdParamDispTypes.h"
#include "fx/Fx.h"
#include "fx/FxUIParam.h"
#include "fx/KofxC.h"
#include "fx/KofxContext.h"
#include "log/KoLog.h"

#include <atomic>

class FakeFx : public Fx
{
public:
    explicit FakeFx(float rate, int chans) : Fx(rate, chans, chans, "fake")
    {
        const struct
        {
            const char* name;
            float min, max, def;
        } table[10] = {{"enable", 0, 1, 1},           {"limit enable", 0, 1, 1},
                       {"thresh", -36, 0, -6},        {"release", 1, 1000, 50},
                       {"outLevel", -36, -0.01f, -3}, {"dith enable", 0, 1, 1},
                       {"dith numBits", 4, 24, 16},   {"dith shape", 0, 11, 1},
                       {"dith mute", 0, 1, 0},        {"auto release", 0, 1, 0}};
        for (int i = 0; i < 10; ++i)
            p[i].Init(this, table[i].name, table[i].min, table[i].max, table[i].def, nullptr,
                      false);
    }
    ~FakeFx() override = default;

    void ProcessBlock(float** in, float** out, unsigned long n) override
    {
        const float g = p[0].value >= 0.5f ? 0.5f : 1.0f;
        for (int c = 0; c < GetNumOutChan(); ++c)
            for (unsigned long i = 0; i < n; ++i)
                out[c][i] = in[c][i] * g;
    }

    FxParam p[10];
};

class FakeKofx : public KofxC
{
public:
    explicit FakeKofx(bool failCreate = false) : KofxC(10), failCreate(failCreate) {}

    bool CreateEffect(KofxContext* c) override
    {
        context = c;
        ++creations;
        if (failCreate || !IsContextSupported(c))
            return false;
        auto* f = new FakeFx(c->sampleRate, c->numIn);
        fx = f;
        ParamDispType* types[10] = {&pdt_onoff, &pdt_onoff, &pdt_dB,  &pdt_msec,  &pdt_dB,
                                    &pdt_onoff, &pdt_int,   &pdt_int, &pdt_onoff, &pdt_onoff};
        const char* names[10] = {"Enable",       "Limiter Enable", "Threshold", "Release",
                                 "Output Level", "Dither Enable",  "Bits",      "Noise Shape",
                                 "Mute Dither",  "Auto Release"};
        const int flags[10] = {4, 20, 0, 1, 0, 4, 4, 4, 4, 4};
        for (int i = 0; i < 10; ++i)
            params[i].Init(names[i], types[i], flags[i], &f->p[i], i == 1 ? this : nullptr,
                           i == 1 ? SetLatency : nullptr);
        latency = Latency(params[1].GetValue());
        return true;
    }

    int GetEnableParamIndex() override { return 0; }
    int GetLatency() override { return latency; }
    bool IsLatencyConstant() override { return false; }

    int Latency(float limiterOn) const
    {
        return limiterOn != 0.0f && context != nullptr ? 2 * (int)(context->sampleRate * 1.5 / 1000)
                                                       : 0;
    }
    static void SetLatency(FxUIParam*, void* self, float v)
    {
        auto* k = static_cast<FakeKofx*>(self);
        k->latency = k->Latency(v);
    }

    bool failCreate;
    std::atomic<int> latency{0};
    int creations = 0;
};

// The product's configuration with the stand-in container; null when
// noContainer is set.
class FakeConfig : public Ri6ProcessorConfig
{
public:
    enum Mode
    {
        kWorks,
        kNoContainer,
        kNoEffect
    };
    explicit FakeConfig(Mode m = kWorks) : mode(m) {}
    KofxC* CreateKofx() override
    {
        return mode == kNoContainer ? nullptr : new FakeKofx(mode == kNoEffect);
    }
    Mode mode;
};

// Holds the process's log set-up open at the given level, so that processors
// made meanwhile neither reset the level from their preferences nor open a
// log file; make a LogCapture after it.
class LogLevelHold
{
public:
    explicit LogLevelHold(int level)
    {
        Ri6LogMgr::Get(nullptr);
        gKoLogLevel = level;
    }
    ~LogLevelHold() { Ri6LogMgr::Release(); }
    LogLevelHold(const LogLevelHold&) = delete;
    LogLevelHold& operator=(const LogLevelHold&) = delete;
};
