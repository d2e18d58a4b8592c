#include "KoMaxiC.h"

#include "BlPeakLimit.h"
#include "DitherShapes.h"
#include "VavoRe.h"
#include "display/StdParamDispTypes.h"
#include "dsp/GainDb.h"
#include "dsp/TableXY.h"
#include "fx/KofxContext.h"
#include "log/KoLog.h"

#include <cmath>
#include <new>

namespace
{
constexpr float kSilenceDb = -144.0f;
constexpr int kMaxiMaxChans = 2;

struct ParamRow
{
    const char* name;
    float min;
    float max;
    float def;
    FxParam::SetFn setFn;
    const char* dispName;
    ParamDispType* pdt;
    int flags;
};

constexpr int kOnOff = kFxUIParamDiscrete;

// In VavoParam order.
const ParamRow kParamTable[kVavoNumParams] = {
    {"enable", 0.0f, 1.0f, 1.0f, VavoRe::SetMaxiEnable, "Enable", &pdt_onoff, kOnOff},
    {"limit enable", 0.0f, 1.0f, 1.0f, VavoRe::SetLimitEnable, "Limiter Enable", &pdt_onoff,
     kOnOff | kFxUIParamLatency},
    {"thresh", -36.0f, 0.0f, -6.0f, VavoRe::SetThresh, "Threshold", &pdt_dB, 0},
    {"release", 1.0f, 1000.0f, 50.0f, VavoRe::SetRelease, "Release", &pdt_msec, kFxUIParamLog},
    {"outLevel", -36.0f, -0.01f, -3.0f, VavoRe::SetOutLevel, "Output Level", &pdt_dB, 0},
    {"dith enable", 0.0f, 1.0f, 1.0f, VavoRe::SetDitherEnable, "Dither Enable", &pdt_onoff, kOnOff},
    {"dith numBits", 4.0f, 24.0f, 16.0f, VavoRe::SetDitherNumBits, "Bits", &pdt_int,
     kFxUIParamDiscrete},
    {"dith shape", 0.0f, 11.0f, 1.0f, VavoRe::SetDitherShape, "Noise Shape", &pdt_shapeName,
     kFxUIParamDiscrete},
    {"dith mute", 0.0f, 1.0f, 0.0f, VavoRe::SetDitherMuteDither, "Mute Dither", &pdt_onoff, kOnOff},
    {"auto release", 0.0f, 1.0f, 0.0f, VavoRe::SetAutoRelease, "Auto Release", &pdt_onoff, kOnOff},
};

int LatencyFor(const KofxContext* context, float limitEnable)
{
    if (context == nullptr || limitEnable == 0.0f)
        return 0;
    return VavoRe::LimiterLatency(context->sampleRate);
}
} // namespace

KoMaxiC::KoMaxiC() : KofxC(kVavoNumParams) {}

KoMaxiC::~KoMaxiC() = default;

bool KoMaxiC::CreateEffect(KofxContext* c)
{
    if (gKoLogLevel >= 3)
        KoLog3("KoMaxiC", "CreateEffect");
    // The shell deletes the old effect first; should it not have, the old
    // effect and its context go now rather than leak.
    if (fx != nullptr)
        DeleteEffect();
    if (context != c)
        delete context;
    context = c;
    if (c == nullptr || !IsContextSupported(c) || c->numIn < 1 || c->numIn > kMaxiMaxChans ||
        c->numOut > kMaxiMaxChans)
        return false;

    auto* effect = new (std::nothrow) VavoRe(c->sampleRate, c->numIn);
    if (effect == nullptr || !effect->IsValid())
    {
        if (gKoLogLevel >= 1)
            KoLog1("KoMaxiC", "CreateEffect: no memory for the effect");
        delete effect;
        return false;
    }
    // Not streaming yet: every callback, the switches' tasks included, runs
    // at once and the gains take their values at once.
    for (int i = 0; i < kVavoNumParams; ++i)
    {
        const ParamRow& r = kParamTable[i];
        effect->GetParam(i)->Init(effect, r.name, r.min, r.max, r.def, r.setFn, true);
    }
    effect->Reset();
    fx = effect;

    for (int i = 0; i < kVavoNumParams; ++i)
    {
        const ParamRow& r = kParamTable[i];
        if (i == kVavoLimitEnable)
            params[i].Init(r.dispName, r.pdt, r.flags, effect->GetParam(i), this, SetLatencyParam);
        else
            params[i].Init(r.dispName, r.pdt, r.flags, effect->GetParam(i));
    }
    // The limiter's switch has already given the bypass delay its length.
    UpdateLatency();
    Reset();
    return true;
}

void KoMaxiC::UpdateLatency()
{
    const int value = LatencyFor(context, params[kVavoLimitEnable].GetValue());
    latency.store(value);
    if (gKoLogLevel >= 3)
        KoLog3("KoMaxiC", "UpdateLatency: %d samples", value);
}

void KoMaxiC::SetLatencyParam(FxUIParam*, void* container, float)
{
    // Only the figure the host reads: the effect's bypass delay follows the
    // switch on the audio thread when the new value reaches it there.
    if (auto* self = static_cast<KoMaxiC*>(container))
        self->UpdateLatency();
}

VavoRe* KoMaxiC::GetEffect() const
{
    return static_cast<VavoRe*>(fx);
}

int KoMaxiC::GetEnableParamIndex()
{
    return kVavoEnable;
}

int KoMaxiC::GetLatency()
{
    return latency.load();
}

bool KoMaxiC::IsLatencyConstant()
{
    return false;
}

//==============================================================================

long KoMaxiC::Dispatcher(int opcode, long a, long b, void* p, void* q, float f)
{
    switch (opcode)
    {
        case kMaxiOutputVU:
        case kMaxiInputVU:
        case kMaxiGainReductionVU:
            ReadMeter(opcode, static_cast<MaxiVUResult*>(p));
            return 0;
        case kMaxiShapeResponse:
            ShapeResponse(a, static_cast<const float*>(p), static_cast<float*>(q), f);
            return 0;
        default:
            return KofxC::Dispatcher(opcode, a, b, p, q, f);
    }
}

void KoMaxiC::ReadMeter(int opcode, MaxiVUResult* result)
{
    if (result == nullptr)
        return;
    VavoRe* effect = GetEffect();
    if (effect == nullptr)
    {
        // Nothing measured: silence for the levels, no reduction.
        const float level = opcode == kMaxiGainReductionVU ? 0.0f : kSilenceDb;
        result->left = result->right = level;
        result->valid = 0;
        return;
    }
    if (opcode == kMaxiGainReductionVU)
    {
        float g = 1.0f;
        const bool valid = BlPeakLimitTakeMinGain(effect->GetLimiter(), &g);
        const float level = valid && g <= 0.0f ? kSilenceDb : static_cast<float>(GainToDb(g));
        result->left = result->right = level;
        result->valid = valid ? 1 : 0;
        return;
    }
    PeakDetect* meter =
        opcode == kMaxiOutputVU ? effect->GetOutputMeter() : effect->GetInputMeter();
    result->valid = effect->GetPeakVU(meter, &result->left, &result->right) ? 1 : 0;
}

void KoMaxiC::ShapeResponse(long count, const float* freqs, float* levels, float sampleRate)
{
    if (count < 1 || freqs == nullptr || levels == nullptr)
        return;
    // On the float, so that NaN and huge values never reach the conversion.
    const float v = params[kVavoDitherShape].GetValue();
    int index = 0;
    if (v >= static_cast<float>(kDitherShapeCount - 1))
        index = kDitherShapeCount - 1;
    else if (v >= 0.0f)
        index = static_cast<int>(v);
    const DitherShape* shape = gDitherShapes[index];
    const int r = DitherShapeFindRate(shape, sampleRate);
    const TableCXY* curve = shape->curves[r];
    // Away from a tabulated rate the dither runs that rate's filter at its
    // own: a frequency there is the curve's frequency scaled by the ratio of
    // the two rates (1 at a tabulated rate, which leaves its points exact).
    const float tabulated = static_cast<float>(shape->rates[r]);
    const float scale =
        std::isfinite(sampleRate) && sampleRate > 0.0f ? tabulated / sampleRate : 1.0f;
    for (long k = 0; k < count; ++k)
        levels[k] = TableCXYEval(curve, freqs[k] * scale);
}
