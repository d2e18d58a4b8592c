// The dither stage's block paths: the same bits from the plain code and from
// the AVX2 code the processor may offer; a mono render the same however the
// host cuts the signal into blocks (with several channels the noise itself
// depends on the blocks: each channel takes its numbers for a whole block in
// turn); the channels of a pair each what a channel alone would give.
#include "MaxiDither.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using Chans = std::vector<std::vector<float>>;

// Programme around full scale with a few samples over it, quiet stretches,
// and every so often a block-sized run of digital silence.
Chans Programme(int chans, size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Chans x(static_cast<size_t>(chans), std::vector<float>(n));
    for (int ch = 0; ch < chans; ++ch)
        for (size_t i = 0; i < n; ++i)
        {
            double v = 0.6 * std::sin(0.013 * double(i) * (ch + 1)) + 0.3 * u(gen);
            const size_t phase = i % 7000;
            if (phase > 5000 && phase < 5600)
                v = 0.0;
            else if (phase >= 5600 && phase < 6000)
                v *= 1e-4;
            else if (phase == 6500)
                v = 1.4;
            x[size_t(ch)][i] = float(v);
        }
    return x;
}

struct Stage
{
    MaxiDither* d;
    Stage(int chans, float rate, int shape, int bits, bool mute, bool wide)
        : d(MaxiDitherNew(chans, rate))
    {
        MaxiDitherReset(d);
        MaxiDitherSetEnable(d, 1.0f);
        MaxiDitherSetShape(d, float(shape));
        MaxiDitherSetNumBits(d, float(bits));
        MaxiDitherSetMute(d, mute ? 1.0f : 0.0f);
        MaxiDitherUseWidePaths(d, wide);
    }
    ~Stage() { MaxiDitherDelete(d); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // The signal through the stage in blocks of the sizes given, in turn.
    Chans Run(Chans x, const std::vector<size_t>& sizes) const
    {
        size_t at = 0;
        for (size_t b = 0; at < x[0].size(); ++b)
        {
            const size_t n = std::min(sizes[b % sizes.size()], x[0].size() - at);
            std::vector<float*> p;
            for (auto& c : x)
                p.push_back(c.data() + at);
            MaxiDitherProcess(d, p.data(), n);
            at += n;
        }
        return x;
    }
};

::testing::AssertionResult SameBits(const Chans& a, const Chans& b)
{
    for (size_t ch = 0; ch < a.size(); ++ch)
        for (size_t i = 0; i < a[ch].size(); ++i)
            if (std::memcmp(&a[ch][i], &b[ch][i], sizeof(float)) != 0)
                return ::testing::AssertionFailure() << "channel " << ch << " sample " << i << ": "
                                                     << a[ch][i] << " against " << b[ch][i];
    return ::testing::AssertionSuccess();
}
} // namespace

// Where the processor has AVX2 and FMA both are run; elsewhere the plain code
// runs twice, which still holds the cases below to the sample.
TEST(MaxiDitherPaths, PlainAndWideCodeGiveTheSameBits)
{
    for (int shape : {0, 1, 4, 8, 9, 11})
        for (float rate : {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f})
            for (int bits : {4, 16, 24})
                for (int chans : {1, 2, 3})
                    for (bool mute : {false, true})
                    {
                        const std::string what =
                            "shape " + std::to_string(shape) + " at " + std::to_string(int(rate)) +
                            ", " + std::to_string(bits) + " bits, " + std::to_string(chans) +
                            " channels" + (mute ? ", muted" : "");
                        const Chans x = Programme(chans, 4000, unsigned(shape + bits + chans));
                        const std::vector<size_t> sizes = {512, 3, 64, 1, 333};
                        const Stage plain(chans, rate, shape, bits, mute, false);
                        const Stage wide(chans, rate, shape, bits, mute, true);
                        ASSERT_TRUE(SameBits(plain.Run(x, sizes), wide.Run(x, sizes))) << what;
                        ASSERT_EQ(plain.d->lcgState, wide.d->lcgState) << what;
                        for (int ch = 0; ch < chans; ++ch)
                            ASSERT_EQ(plain.d->errFeedback[ch], wide.d->errFeedback[ch]) << what;
                    }
}

// A mono render does not depend on the host's block size: the stage carries
// all it needs from one block to the next, including the first samples after
// a change of word length or shape, which it takes sample by sample.
TEST(MaxiDitherPaths, MonoOutputDoesNotDependOnTheBlockSizes)
{
    const std::vector<std::vector<size_t>> cuts = {
        {4096}, {512}, {64}, {1}, {3, 7, 500, 1, 2, 64}, {333, 129, 6}};
    for (int shape : {1, 3, 8, 10})
        for (float rate : {44100.0f, 96000.0f})
            for (bool wide : {false, true})
            {
                const Chans x = Programme(1, 9000, unsigned(shape * 7));
                Chans first;
                for (const auto& sizes : cuts)
                {
                    const Stage s(1, rate, shape, 16, false, wide);
                    const Chans y = s.Run(x, sizes);
                    if (first.empty())
                        first = y;
                    else
                        ASSERT_TRUE(SameBits(y, first))
                            << "shape " << shape << " at " << rate << ", blocks from " << sizes[0]
                            << (wide ? ", wide" : ", plain");
                }
            }
}

// Two channels side by side are each what the stage gives one channel alone
// that draws the same numbers: channel c of a block of n starts c n samples
// into the block's share of the sequence.
TEST(MaxiDitherPaths, EachChannelOfAPairIsWhatItWouldBeAlone)
{
    const auto skip = [](uint32_t s, size_t samples)
    {
        for (size_t k = 0; k < 2 * samples; ++k)
            s = 0x6F31BD35u * s + 0xA6259467u;
        return s;
    };
    for (int shape : {1, 6, 11})
        for (float rate : {48000.0f, 96000.0f})
            for (int chans : {2, 3})
            {
                const Chans x = Programme(chans, 6000, unsigned(shape + chans));
                Stage together(chans, rate, shape, 16, false, true);
                std::vector<std::unique_ptr<Stage>> alone;
                for (int ch = 0; ch < chans; ++ch)
                    alone.push_back(std::make_unique<Stage>(1, rate, shape, 16, false, true));
                Chans a = x, b = x;
                const size_t sizes[] = {512, 61, 3, 200};
                size_t at = 0;
                for (size_t k = 0; at < x[0].size(); ++k)
                {
                    const size_t n = std::min(sizes[k % 4], x[0].size() - at);
                    const uint32_t s = together.d->lcgState;
                    std::vector<float*> p;
                    for (auto& c : a)
                        p.push_back(c.data() + at);
                    MaxiDitherProcess(together.d, p.data(), n);
                    for (int ch = 0; ch < chans; ++ch)
                    {
                        alone[size_t(ch)]->d->lcgState = skip(s, size_t(ch) * n);
                        float* q = b[size_t(ch)].data() + at;
                        MaxiDitherProcess(alone[size_t(ch)]->d, &q, n);
                    }
                    at += n;
                }
                EXPECT_TRUE(SameBits(a, b))
                    << "shape " << shape << " at " << rate << ", " << chans << " channels";
            }
}

// Settings that change between blocks take effect at the same sample
// whatever came before: two mono renders cut differently, with the word
// length and the shape changed at the same samples, stay the same.
TEST(MaxiDitherPaths, SettingsChangesAtTheSameSampleGiveTheSameRender)
{
    const Chans x = Programme(1, 12000, 5);
    Chans renders[2];
    const std::vector<size_t> sizes[2] = {{1000}, {7, 993}};
    for (int r = 0; r < 2; ++r)
    {
        Stage s(1, 48000.0f, 1, 16, false, true);
        renders[r] = x;
        size_t at = 0;
        for (size_t b = 0; at < x[0].size(); ++b)
        {
            const size_t n = std::min(sizes[r][b % sizes[r].size()], x[0].size() - at);
            float* p = renders[r][0].data() + at;
            MaxiDitherProcess(s.d, &p, n);
            at += n;
            if (at == 3000)
                MaxiDitherSetNumBits(s.d, 20.0f);
            else if (at == 6000)
                MaxiDitherSetShape(s.d, 8.0f);
            else if (at == 9000)
                MaxiDitherSetNumBits(s.d, 8.0f);
        }
    }
    EXPECT_TRUE(SameBits(renders[0], renders[1]));
}
