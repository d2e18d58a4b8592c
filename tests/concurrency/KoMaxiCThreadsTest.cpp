#include "KoMaxiC.h"
#include "VavoRe.h"
#include "fx/KofxContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr unsigned long kBlock = 256;
// Writes go on until the render thread has processed this many blocks.
constexpr int kBlocks = 3000;
constexpr double kPi = 3.14159265358979323846;

// The parameter written at step i and its value: every parameter in turn,
// the two switches included, across its whole range.
void Write(KoMaxiC& kofx, int i)
{
    const int param = i % kVavoNumParams;
    FxUIParam* view = kofx.GetParamPtr(param);
    const float t = (float)((i % 101) * 37 % 101) / 100.0f;
    view->SetValue(view->GetMin() + t * (view->GetMax() - view->GetMin()));
}
} // namespace

// The render thread processes through the container while the host's thread
// writes every parameter through its view (switches, latency and all) and the
// editor's timer reads the meters through the dispatcher. The sanitizer tree
// runs this under ThreadSanitizer; here the output must stay sound and the
// effect must settle on the last values written.
TEST(KoMaxiCThreads, ProcessingParameterWritesAndMeterReadsRunTogether)
{
    KoMaxiC kofx;
    KofxContext* c = kofx.MakeContext();
    c->sampleRate = 48000.0f;
    ASSERT_TRUE(kofx.CreateEffect(c));

    std::atomic<bool> writing{true};
    std::atomic<bool> badSample{false};
    std::atomic<int> blocks{0};
    std::thread render(
        [&]
        {
            std::vector<float> left(kBlock), right(kBlock);
            float* chans[2] = {left.data(), right.data()};
            uint64_t t = 0;
            while (writing.load())
            {
                for (unsigned long i = 0; i < kBlock; ++i, ++t)
                {
                    left[i] = (float)(0.9 * std::sin(2.0 * kPi * 997.0 * (double)t / 48000.0));
                    right[i] = -left[i];
                }
                kofx.Process(chans, chans, kBlock);
                for (unsigned long i = 0; i < kBlock; ++i)
                    if (!(std::fabs(left[i]) <= 1.0f && std::fabs(right[i]) <= 1.0f))
                        badSample.store(true);
                blocks.fetch_add(1);
            }
        });
    std::thread editorTimer(
        [&]
        {
            float freqs[4] = {100.0f, 1000.0f, 10000.0f, 20000.0f};
            float levels[4];
            while (writing.load())
            {
                for (int op : {kMaxiOutputVU, kMaxiInputVU, kMaxiGainReductionVU})
                {
                    MaxiVUResult r{};
                    kofx.Dispatcher(op, 0, 0, &r, nullptr, 0.0f);
                    EXPECT_LE(r.left, 0.1f) << op;
                    EXPECT_GE(r.left, -144.0f) << op;
                }
                kofx.Dispatcher(kMaxiShapeResponse, 4, 0, freqs, levels, 44100.0f);
                std::this_thread::yield();
            }
        });
    std::thread host(
        [&]
        {
            for (int i = 0; blocks.load() < kBlocks; ++i)
            {
                Write(kofx, i);
                std::this_thread::yield();
            }
            writing.store(false);
        });
    host.join();
    render.join();
    editorTimer.join();
    EXPECT_FALSE(badSample.load());

    // Alone again, the effect takes up the values last written.
    VavoRe* fx = kofx.GetEffect();
    std::vector<float> left(kBlock), right(kBlock);
    float* chans[2] = {left.data(), right.data()};
    for (int i = 0; i < 50; ++i)
        kofx.Process(chans, chans, kBlock);
    for (int p = 0; p < kVavoNumParams; ++p)
        EXPECT_EQ(fx->GetParam(p)->value, kofx.GetParamPtr(p)->GetValue()) << p;
    const float enable = kofx.GetParamPtr(kVavoEnable)->GetValue();
    const float limiter = kofx.GetParamPtr(kVavoLimitEnable)->GetValue();
    EXPECT_EQ(fx->IsEffectOn(), enable != 0.0f ? 1 : 0);
    EXPECT_EQ(fx->IsLimiterOn(), limiter != 0.0f ? 1 : 0);
    EXPECT_EQ(kofx.GetLatency(), limiter != 0.0f ? 144 : 0);
}
