#pragma once

#include "BlPeakLimit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Small helpers shared by the limiter's tests: an owning pointer, channel
// buffers, and a runner that feeds a signal through in calls of chosen sizes.

struct LimiterDeleter
{
    void operator()(BlPeakLimit* lim) const { BlPeakLimitDelete(lim); }
};
using LimiterPtr = std::unique_ptr<BlPeakLimit, LimiterDeleter>;

inline LimiterPtr MakeLimiter(float sampleRate, int numChans)
{
    return LimiterPtr(BlPeakLimitNew(sampleRate, numChans));
}

using Chans = std::vector<std::vector<float>>;

inline Chans Silence(int numChans, size_t len)
{
    return Chans(numChans, std::vector<float>(len, 0.0f));
}

// Size of the next call, given how many samples are left.
using CallSize = std::function<uint64_t(uint64_t left)>;

inline CallSize FixedCalls(uint64_t size)
{
    return [size](uint64_t left) { return size < left ? size : left; };
}

// Runs the whole signal through the limiter; separate output buffers unless
// inPlace, when the output is computed in a copy of the input.
inline Chans RunLimiter(BlPeakLimit* lim, const Chans& in, const CallSize& callSize,
                        bool inPlace = false)
{
    const size_t len = in[0].size();
    Chans out = inPlace ? in : Silence((int)in.size(), len);
    std::vector<float*> ip(in.size()), op(in.size());
    for (uint64_t done = 0; done < len;)
    {
        const uint64_t n = callSize(len - done);
        for (size_t ch = 0; ch < in.size(); ++ch)
        {
            ip[ch] = inPlace ? out[ch].data() + done : const_cast<float*>(in[ch].data()) + done;
            op[ch] = out[ch].data() + done;
        }
        BlPeakLimitProcess(lim, ip.data(), op.data(), n);
        done += n;
    }
    return out;
}

// Mono convenience: one channel in, one channel out, one call per chunk size.
inline std::vector<float> RunMono(BlPeakLimit* lim, const std::vector<float>& in,
                                  uint64_t callSize = 64)
{
    return RunLimiter(lim, Chans{in}, FixedCalls(callSize))[0];
}

// A small deterministic generator, the same on every machine.
struct TestRandom
{
    uint64_t state;
    explicit TestRandom(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Uniform in [0, 1).
    double Unit() { return (double)(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    uint64_t Below(uint64_t n) { return Next() % n; }
};

// Random call sizes between 1 and maxSize.
inline CallSize RandomCalls(uint64_t seed, uint64_t maxSize)
{
    auto rnd = std::make_shared<TestRandom>(seed);
    return [rnd, maxSize](uint64_t left)
    {
        const uint64_t n = 1 + rnd->Below(maxSize);
        return n < left ? n : left;
    };
}
