// The dither stage against a plain copy of its original sample-by-sample
// algorithm, kept here as the reference, for every shape, rate, word length
// and mute state, over long signals cut into blocks of every size, with
// settings changed between blocks as the effect changes them.
//
// The generator and every block without error feedback (muted, or a shape
// without taps at the rate) must stay bit for bit the reference's: output,
// error history and feedback. With feedback the stage keeps its chain in
// steps of the word and rounds in another order, so its output may part
// from the reference's once a rounding falls the other way; there it must
// stay within the word and within the shaped noise's reach of its input, be
// the reference's sample for sample almost everywhere, and leave an error of
// the reference's power and spectrum.
#include "MaxiDither.h"
#include "ditherdesign/Fft.h"
#include "log/KO_denorm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// The original algorithm, on a state of its own.
struct Reference
{
    struct Chan
    {
        float history[kFirMaxOrder + 1] = {};
        float coef[kFirMaxOrder + 1] = {};
        int32_t order = kFirMaxOrder;
        int32_t write = 0;
        double fb = 0.0;
    };
    Chan chans[kMaxiDitherMaxChans];
    int numChans;
    float rate;
    uint32_t s = 0;
    double levels = 65536.0;
    bool mute = false;

    Reference(int n, float sampleRate) : numChans(n), rate(sampleRate) {}

    void Reset()
    {
        s = 0;
        for (Chan& c : chans)
        {
            std::memset(c.history, 0, sizeof(float) * size_t(c.order + 1));
            c.write = 0;
            c.fb = 0.0;
        }
    }
    void SetShape(int index)
    {
        const DitherShape* shape = gDitherShapes[index];
        const int r = DitherShapeFindRate(shape, rate);
        for (Chan& c : chans)
        {
            c.order = shape->taps[r] - 1;
            std::memset(c.history, 0, sizeof(float) * size_t(c.order + 1));
            c.write = 0;
            for (int k = 0; k <= kFirMaxOrder; ++k)
                c.coef[k] = k <= c.order ? shape->coefs[r][k] : 0.0f;
        }
    }
    void SetBits(int bits) { levels = std::ldexp(1.0, bits); }

    void ProcessChannel(Chan& c, float* x, unsigned long n)
    {
        const double q = 2.0 / levels;
        const double invQ = levels * 0.5;
        const double top = 1.0 - q;
        const int32_t m = c.order;
        double fb = c.fb;
        int32_t w = c.write;
        for (unsigned long i = 0; i < n; ++i)
        {
            const uint32_t r1 = 0x6F31BD35u * s + 0xA6259467u;
            const uint32_t r2 = 0x6F31BD35u * r1 + 0xA6259467u;
            s = r2;
            const float in = x[i];
            double v = (std::isfinite(in) ? static_cast<double>(in) : 0.0) - fb;
            v = v > 64.0 ? 64.0 : v < -64.0 ? -64.0 : v;
            const double noise =
                mute ? 0.0 : (r2 * (1.0 / 4294967296.0) + r1 * (1.0 / 4294967296.0) - 1.0) * q;
            double t = (noise + v) * invQ;
            t += t > 0.0 ? 0.5 : -0.5;
            const int32_t k = static_cast<int32_t>(t);
            const double y = k * q;
            const float e = static_cast<float>(y - v);
            float acc = 0.0f;
            for (int32_t j = w; j < m; ++j)
                acc += c.history[j] * c.coef[m - (j - w)];
            for (int32_t j = 0; j < w; ++j)
                acc += c.history[j] * c.coef[w - j];
            c.history[w] = e;
            if (++w >= m)
                w = 0;
            acc += e * c.coef[0];
            fb = mute ? 0.0 : static_cast<double>(acc);
            x[i] = static_cast<float>(y > top ? top : y < -1.0 ? -1.0 : y);
        }
        c.fb = fb;
        c.write = w;
    }
    void Process(float** buf, unsigned long n)
    {
        for (int ch = 0; ch < numChans; ++ch)
            ProcessChannel(chans[ch], buf[ch], n);
    }
};

// The stage and the reference side by side, driven alike. Before every
// block the reference takes the stage's record (generator, error history,
// feedback), so that each block is compared from the same start.
struct Pair
{
    MaxiDither* d;
    Reference ref;
    std::string what;
    bool apart = false;    // a block with feedback has run since the reset
    size_t settled = 0;    // samples since the word length, shape or mute last changed
    size_t shaped = 0;     // samples of blocks with feedback
    size_t sameShaped = 0; // of which the same as the reference's

    Pair(int chans, float rate, int shape, int bits, bool mute)
        : d(MaxiDitherNew(chans, rate)), ref(chans, rate)
    {
        MaxiDitherReset(d);
        MaxiDitherSetEnable(d, 1.0f);
        SetShape(shape);
        SetBits(bits);
        SetMute(mute);
        ref.Reset();
    }
    ~Pair() { MaxiDitherDelete(d); }
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    void SetShape(int shape)
    {
        MaxiDitherSetShape(d, float(shape));
        ref.SetShape(shape);
        settled = 0;
    }
    void SetBits(int bits)
    {
        MaxiDitherSetNumBits(d, float(bits));
        ref.SetBits(bits);
        settled = 0;
    }
    void SetMute(bool mute)
    {
        MaxiDitherSetMute(d, mute ? 1.0f : 0.0f);
        ref.mute = mute;
        settled = 0;
    }
    void Reset()
    {
        MaxiDitherReset(d);
        ref.Reset();
        apart = false;
    }

    // Nothing is fed back: muted, or every tap 0.
    bool Open() const
    {
        const FirFilter* fir = d->fir[0];
        bool zero = true;
        for (int k = 0; k <= fir->activeOrder; ++k)
            zero = zero && fir->coef[k] == 0.0f;
        return d->mute != 0 || zero;
    }

    double SumAbsTaps() const
    {
        double sum = 0.0;
        for (int k = 0; k <= d->fir[0]->activeOrder; ++k)
            sum += std::fabs(double(d->fir[0]->coef[k]));
        return sum;
    }

    void ExpectSameRecord(const char* when)
    {
        ASSERT_EQ(d->lcgState, ref.s) << what << when;
        for (int ch = 0; ch < ref.numChans; ++ch)
        {
            const Reference::Chan& c = ref.chans[ch];
            ASSERT_EQ(Bits(d->errFeedback[ch]), Bits(c.fb)) << what << when << " channel " << ch;
            ASSERT_EQ(d->fir[ch]->writeIndex, c.write) << what << when;
            ASSERT_EQ(std::memcmp(d->fir[ch]->history, c.history, sizeof c.history), 0)
                << what << when;
        }
    }

    void TakeRecord()
    {
        ref.s = d->lcgState;
        for (int ch = 0; ch < ref.numChans; ++ch)
        {
            Reference::Chan& c = ref.chans[ch];
            c.fb = d->errFeedback[ch];
            c.write = d->fir[ch]->writeIndex;
            std::memcpy(c.history, d->fir[ch]->history, sizeof c.history);
        }
    }

    // One block of the signals (one per channel) through both.
    void Block(const std::vector<std::vector<float>>& in, size_t at, size_t n)
    {
        // Until feedback has run, the two records are the same without help.
        if (!apart)
            ExpectSameRecord(" before the block");
        if (::testing::Test::HasFatalFailure())
            return;
        TakeRecord();

        std::vector<std::vector<float>> a, b;
        std::vector<float*> pa, pb;
        for (const auto& c : in)
        {
            a.emplace_back(c.begin() + long(at), c.begin() + long(at + n));
            b.push_back(a.back());
        }
        for (size_t ch = 0; ch < in.size(); ++ch)
        {
            pa.push_back(a[ch].data());
            pb.push_back(b[ch].data());
        }
        const bool open = Open();
        MaxiDitherProcess(d, pa.data(), n);
        ref.Process(pb.data(), n);
        const size_t settledBefore = settled;
        settled += n;
        ASSERT_EQ(d->lcgState, ref.s) << what;
        if (open)
        {
            for (size_t ch = 0; ch < in.size(); ++ch)
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(Bits(a[ch][i]), Bits(b[ch][i]))
                        << what << " channel " << ch << " sample " << at + i << ": " << a[ch][i]
                        << " against " << b[ch][i] << " from " << in[ch][at + i];
            ExpectSameRecord(" after the block");
            return;
        }

        apart = true;
        const double q = 2.0 / d->levels;
        // Each error a step and a half at most, the feedback of every tap
        // with it; a little more for the float steps of the reference. Errors
        // made before a change of settings may be larger: they are fed back
        // for as many samples as there are taps.
        const double reach = q * 1.5 * (1.0 + SumAbsTaps()) * 1.0001;
        const size_t taps = size_t(d->fir[0]->activeOrder) + 1;
        for (size_t ch = 0; ch < in.size(); ++ch)
            for (size_t i = 0; i < n; ++i)
            {
                const float y = a[ch][i];
                ASSERT_TRUE(y >= -1.0f && y <= float(1.0 - q)) << what << " sample " << at + i;
                const float x = in[ch][at + i];
                if (settledBefore + i >= taps && std::fabs(x) < 1.0 - q - reach)
                {
                    ASSERT_LE(std::fabs(double(y) - double(x)), reach)
                        << what << " channel " << ch << " sample " << at + i;
                }
                ++shaped;
                sameShaped += Bits(y) == Bits(b[ch][i]);
            }
    }

    // Almost every sample of the blocks with feedback is the reference's.
    void ExpectAlmostAlwaysTheSame() const
    {
        EXPECT_GE(double(sameShaped), 0.99 * double(shaped)) << what;
    }

    static uint32_t Bits(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    }
    static uint64_t Bits(double v)
    {
        uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    }
};

// Music-like material: a few partials, noise, and now and then a stretch of
// digital silence, a fade into tiny values and a sample over full scale.
std::vector<float> Programme(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const double f1 = 0.01 + 0.02 * (seed % 7), f2 = 0.17 + 0.01 * (seed % 5);
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
    {
        double v = 0.45 * std::sin(f1 * double(i)) + 0.25 * std::sin(f2 * double(i)) + 0.2 * u(gen);
        const size_t phase = i % 9000;
        if (phase > 7000 && phase < 7600)
            v = 0.0;
        else if (phase >= 7600 && phase < 8200)
            v *= std::pow(10.0, -double(phase - 7600) / 20.0);
        else if (phase == 8500)
            v = 1.7;
        x[i] = float(v);
    }
    return x;
}

std::vector<std::vector<float>> Signals(int chans, size_t n, unsigned seed)
{
    std::vector<std::vector<float>> s;
    for (int ch = 0; ch < chans; ++ch)
        s.push_back(Programme(n, seed * 31u + unsigned(ch)));
    return s;
}

// Cuts the signals into blocks of the sizes given, in turn.
void RunBlocks(Pair& p, const std::vector<std::vector<float>>& in, const std::vector<size_t>& sizes)
{
    size_t at = 0;
    for (size_t b = 0; at < in[0].size(); ++b)
    {
        const size_t n = std::min(sizes[b % sizes.size()], in[0].size() - at);
        p.Block(in, at, n);
        if (::testing::Test::HasFatalFailure())
            return;
        at += n;
    }
}

const float kRates[] = {8000.0f,  11025.0f, 22050.0f, 32000.0f,  44100.0f,
                        48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};
} // namespace

// Every shape at every tabulated rate and a spread of word lengths, stereo and
// mono, muted and not.
TEST(MaxiDitherReference, EveryShapeRateAndWordLength)
{
    for (int shape = 0; shape < kDitherShapeCount; ++shape)
        for (float rate : kRates)
            for (int bits : {4, 8, 16, 20, 24})
                for (bool mute : {false, true})
                {
                    const int chans = bits == 20 ? 1 : 2;
                    Pair p(chans, rate, shape, bits, mute);
                    p.what = "shape " + std::to_string(shape) + " at " + std::to_string(int(rate)) +
                             " Hz, " + std::to_string(bits) + " bits" + (mute ? ", muted" : "");
                    RunBlocks(p, Signals(chans, 3000, unsigned(shape * 100 + bits)),
                              {512, 1, 64, 333, 7});
                    if (HasFatalFailure())
                        return;
                    p.ExpectAlmostAlwaysTheSame();
                }
}

// Long runs with the settings moving between blocks as a user moves them:
// mute on and off, word length, shape (which keeps the feedback), resets.
TEST(MaxiDitherReference, LongRunsWithSettingsChangingBetweenBlocks)
{
    std::mt19937 gen(7);
    for (int chans : {1, 2, 3})
        for (float rate : {44100.0f, 48000.0f, 96000.0f, 64000.0f})
        {
            Pair p(chans, rate, 3, 16, false);
            p.what = std::to_string(chans) + " channels at " + std::to_string(int(rate));
            const auto in = Signals(chans, 200000, unsigned(chans * 7 + int(rate) / 1000));
            size_t at = 0;
            while (at < in[0].size())
            {
                const size_t n = std::min<size_t>(1 + gen() % 700, in[0].size() - at);
                p.Block(in, at, n);
                if (HasFatalFailure())
                    return;
                at += n;
                switch (gen() % 16)
                {
                    case 0:
                        p.SetMute(gen() % 2 == 0);
                        break;
                    case 1:
                        p.SetBits(4 + int(gen() % 21));
                        break;
                    case 2:
                        p.SetShape(int(gen() % kDitherShapeCount));
                        break;
                    case 3:
                        if (gen() % 4 == 0)
                            p.Reset();
                        break;
                    default:
                        break;
                }
            }
            p.ExpectAlmostAlwaysTheSame();
        }
}

namespace
{
// One pass of the wild and tiny input test.
void RunWild(bool flush)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {1e9f,   -1e30f,  inf,    -inf,     std::nanf(""),
                              3e38f,  -3e38f,  300.0f, 63.9f,    -64.5f,
                              1e-40f, -1e-42f, 1e-38f, 1.2e-38f, -3e-39f,
                              1e-20f, 5e-11f,  0.0f,   -0.0f,    0.5f / 32768.0f,
                              1.0f,   -1.0f,   2.0f,   -7.0f,    1.0f / 65536.0f};
    for (int shape : {0, 3, 8, 11})
        for (int bits : {4, 16, 24})
            for (bool mute : {false, true})
            {
                Pair p(2, 96000.0f, shape, bits, mute);
                p.what = "wild, shape " + std::to_string(shape) + ", " + std::to_string(bits) +
                         " bits" + (mute ? ", muted" : "") + (flush ? ", denormals flushed" : "");
                auto in = Signals(2, 6000, 99);
                std::mt19937 gen(unsigned(shape + bits));
                for (auto& c : in)
                    for (size_t i = 0; i < c.size(); i += 1 + gen() % 40)
                        c[i] = specials[gen() % (sizeof specials / sizeof specials[0])];
                RunBlocks(p, in, {100, 3, 512});
                if (::testing::Test::HasFatalFailure())
                    return;
                p.ExpectAlmostAlwaysTheSame();
            }
}
} // namespace

// What the effect may hand the stage when its limiter is off: values beyond
// full scale, non-finite samples, denormals and the tiniest normals; with the
// processor's default rounding and with denormals flushed, as the effect runs.
TEST(MaxiDitherReference, WildAndTinyInput)
{
    for (bool flush : {false, true})
    {
        std::unique_ptr<KoScopedNoDenorms> guard;
        if (flush)
            guard = std::make_unique<KoScopedNoDenorms>();
        RunWild(flush);
        if (HasFatalFailure())
            return;
    }
}

namespace
{
// Power of the error y - x in 16 equal bands from 0 to half the rate, from
// Hann-windowed periodograms of 256 points, and in total.
struct ErrorSpectrum
{
    double bands[16] = {};
    double total = 0.0;
};

ErrorSpectrum MeasureError(const std::vector<float>& x, const std::vector<float>& y)
{
    constexpr size_t kSeg = 256;
    ErrorSpectrum out;
    std::vector<double> win(kSeg);
    for (size_t i = 0; i < kSeg; ++i)
        win[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(kSeg));
    for (size_t at = 0; at + kSeg <= x.size(); at += kSeg / 2)
    {
        std::vector<std::complex<double>> a(kSeg);
        for (size_t i = 0; i < kSeg; ++i)
            a[i] = (double(y[at + i]) - double(x[at + i])) * win[i];
        FftTransform(a, false);
        for (size_t k = 0; k < kSeg / 2; ++k)
            out.bands[k / (kSeg / 2 / 16)] += std::norm(a[k]);
    }
    for (size_t i = 0; i < x.size(); ++i)
        out.total += (double(y[i]) - double(x[i])) * (double(y[i]) - double(x[i]));
    return out;
}

double Db(double a, double b)
{
    return 10.0 * std::log10(a / b);
}
} // namespace

// Run on their own over a long signal, the stage and the reference leave an
// error of the same power, overall and band by band: the same noise shape.
TEST(MaxiDitherReference, ShapedErrorHasTheReferencesPowerAndSpectrum)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> u(-0.25f, 0.25f);
    std::vector<float> x(1 << 17);
    for (float& v : x)
        v = u(gen);
    for (int shape = 1; shape < kDitherShapeCount; ++shape)
        for (float rate : {44100.0f, 48000.0f, 96000.0f})
            for (int bits : {8, 16})
            {
                Pair p(1, rate, shape, bits, false);
                p.what = "shape " + std::to_string(shape) + " at " + std::to_string(int(rate)) +
                         " Hz, " + std::to_string(bits) + " bits";
                if (p.Open())
                    continue;
                std::vector<float> a = x, b = x;
                for (size_t at = 0; at < x.size(); at += 512)
                {
                    float* pa = a.data() + at;
                    float* pb = b.data() + at;
                    MaxiDitherProcess(p.d, &pa, 512);
                    p.ref.Process(&pb, 512);
                }
                const ErrorSpectrum stage = MeasureError(x, a);
                const ErrorSpectrum ref = MeasureError(x, b);
                EXPECT_NEAR(Db(stage.total, ref.total), 0.0, 0.05) << p.what;
                for (int k = 0; k < 16; ++k)
                    EXPECT_NEAR(Db(stage.bands[k], ref.bands[k]), 0.0, 0.25)
                        << p.what << " band " << k;
            }
}
