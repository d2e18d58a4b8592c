#pragma once

#include "fx/KofxC.h"

#include <atomic>
#include <cstdint>

class VavoRe;

// Filled by the meter opcodes of KoMaxiC::Dispatcher.
struct MaxiVUResult
{
    float left;  // dB
    float right; // dB
    int32_t valid;
};

// The product's own dispatcher opcodes.
enum : int
{
    // p: MaxiVUResult*, the output peaks since the last read.
    kMaxiOutputVU = 100,
    // p: MaxiVUResult*, the input peaks since the last read.
    kMaxiInputVU = 101,
    // p: MaxiVUResult*, the limiter's deepest gain since the last read (both sides).
    kMaxiGainReductionVU = 102,
    // a: point count; p: float frequencies[a] in Hz; q: float levels[a] in dB
    // (out); f: sample rate. The selected noise shape's response as the
    // dither makes it at that rate.
    kMaxiShapeResponse = 103,
};

// The product's effect container: creates the limiter and dither effect
// (VavoRe) for a context, binds its ten user-facing parameters, reports its
// latency (which follows "Limiter Enable") and answers the meter and
// noise-shape queries of the editor.
class KoMaxiC : public KofxC
{
public:
    KoMaxiC();
    ~KoMaxiC() override;

    //==========================================================================
    // Takes ownership of the context; refuses more than two inputs or outputs,
    // no input, and rates above 192 kHz.
    bool CreateEffect(KofxContext* c) override;
    // "Enable".
    int GetEnableParamIndex() override;
    // Opcodes 100 to 103 above return 0; others go to the base.
    long Dispatcher(int opcode, long a, long b, void* p, void* q, float f) override;
    int GetLatency() override;
    // The latency follows "Limiter Enable".
    bool IsLatencyConstant() override;

    // Set-function of the "Limiter Enable" view (userData: the container),
    // called on the thread that sets the parameter: recomputes the latency at
    // once, so the host hears of it before the audio thread switches.
    static void SetLatencyParam(FxUIParam* param, void* container, float value);

    VavoRe* GetEffect() const;

private:
    void UpdateLatency();
    void ReadMeter(int opcode, MaxiVUResult* result);
    void ShapeResponse(long count, const float* freqs, float* levels, float sampleRate);

    // Written under the processor's mutex, read by the host's threads.
    std::atomic<int32_t> latency{0};
};
