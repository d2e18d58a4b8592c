#include "fx/FxUIParam.h"

#include "display/ParamDispType.h"
#include "fx/FxParam.h"
#include "log/KoLog.h"
#include "util/LibAlloc.h"

#include <cmath>

namespace
{
// How close, in control units, a picked-up control must come to the parameter.
constexpr float kPickUpWindow = 1.0f / 256.0f;
constexpr uint32_t kSyncUndecided = 0;
constexpr uint32_t kSyncBelow = 1;
constexpr uint32_t kSyncAbove = 2;
constexpr uint32_t kSyncLocked = 3;

// NaN reads as 0 here: it would pass a pair of plain comparisons unchanged.
float Clamp01(float c)
{
    if (!(c > 0.0f))
        return 0.0f;
    return c > 1.0f ? 1.0f : c;
}

void Terminate(char* dst, int len)
{
    if (dst != nullptr && len > 0)
        dst[0] = 0;
}
} // namespace

FxUIParam::FxUIParam() = default;

FxUIParam::FxUIParam(const char* dispName, ParamDispType* type, int flagBits, FxParam* p,
                     void* data, SetFn fn)
{
    Init(dispName, type, flagBits, p, data, fn);
}

FxUIParam::~FxUIParam()
{
    Release();
}

void FxUIParam::Init(const char* dispName, ParamDispType* type, int flagBits, FxParam* p,
                     void* data, SetFn fn)
{
    // A name this view owns would be lost by being overwritten.
    if (dispName != name)
        Release();
    name = dispName;
    pdt = type;
    flags = static_cast<uint32_t>(flagBits);
    userData = data;
    setFn = fn;
    syncState.store(flags & kFxUIParamPickUp ? kSyncUndecided : kSyncLocked);
    value.store(0.0f);
    min = 0.0f;
    max = 1.0f;
    def = 0.0f;
    warp = 1.0f;
    SetParamPtr(p);
}

void FxUIParam::Init(const char* dispName, ParamDispType* type, int flagBits, FxParam* p)
{
    Init(dispName, type, flagBits, p, nullptr, nullptr);
}

void FxUIParam::SetParamPtr(FxParam* p)
{
    param = p;
    if (param == nullptr)
        return;
    value.store(param->value);
    min = param->min;
    max = param->max;
    def = param->def;
}

void FxUIParam::SetWarp(float w)
{
    // A curve exponent must be positive; anything else means no curve.
    warp = w > 0.0f && std::isfinite(w) ? w : 1.0f;
}

void FxUIParam::SetExpFlag(bool on)
{
    flags = on ? flags | kFxUIParamLog : flags & ~kFxUIParamLog;
}

void FxUIParam::SetSyncFlag(bool on)
{
    flags = on ? flags | kFxUIParamPickUp : flags & ~kFxUIParamPickUp;
    syncState.store(on ? kSyncUndecided : kSyncLocked);
}

void FxUIParam::SetMin(float v)
{
    min = v;
    if (param)
        param->SetMin(v);
}

void FxUIParam::SetMax(float v)
{
    max = v;
    if (param)
        param->SetMax(v);
}

void FxUIParam::Release()
{
    if ((flags & kFxUIParamOwnsName) && name != nullptr)
    {
        LibFree(const_cast<char*>(name));
        flags &= ~kFxUIParamOwnsName;
        name = "";
    }
}

//==============================================================================
float FxUIParam::Limit(float v) const
{
    if (std::isnan(v))
        return min;
    if (v < min)
        return min;
    return v > max ? max : v;
}

void FxUIParam::SetValue(float v)
{
    // Automation or a damaged state block may carry NaN; it must not reach
    // the effect. This may run on the render thread, hence the debug level.
    if (std::isnan(v))
    {
        if (gKoLogLevel >= 4)
            KoLog4("FxUIParam", "%s: NaN value ignored", GetDispName());
        return;
    }
    float c = v;
    if (c > max)
        c = max;
    else if (c < min)
        c = min;
    if (value.exchange(c) != c)
    {
        if (setFn)
            setFn(this, userData, c);
        if (param)
            HandOver();
    }
    DebugPrintParam();
}

void FxUIParam::HandOver()
{
    // Storing the view's value and handing it to the effect are two steps,
    // and two writers (the message thread under the processor's mutex, the
    // render thread applying parked automation without it) can cross between
    // them. So the view's current value is handed over, and only in place of
    // the pending value this writer saw: a writer that lost the race to a
    // newer value never puts an older one back. Whoever hands over last reads
    // the view once more, so the effect ends on the value the view shows.
    // Lock-free, as the render thread needs.
    for (;;)
    {
        const float seen = param->pendingValue.load();
        const float v = value.load();
        if (std::isnan(v))
            return; // never stored by SetValue; no value to agree on
        if (param->ReplacePendingValue(seen, v) && value.load() == v)
            return;
    }
}

void FxUIParam::CallSetFn()
{
    if (setFn)
        setFn(this, userData, GetValue());
}

float FxUIParam::MapCtlToParam(float c) const
{
    c = Clamp01(c);
    if (warp != 1.0f)
        c = std::pow(c, warp);
    if (flags & kFxUIParamLog)
        return min > 0.0f && max > 0.0f ? min * std::pow(max / min, c) : 0.0f;
    float d = (max - min) * c;
    if (flags & kFxUIParamDiscrete)
        d = std::round(d);
    return min + d;
}

float FxUIParam::MapParamToCtl(float v) const
{
    float r = 0.0f;
    if (flags & kFxUIParamLog)
    {
        // The logarithm exists only for positive values and a real range.
        if (max > 0.0f && min > 0.0f && v > 0.0f && max != min)
            r = std::log(v / min) / std::log(max / min);
    }
    else if (max != min)
    {
        r = (v - min) / (max - min);
    }
    if (warp != 1.0f)
        r = std::pow(r, 1.0f / warp);
    return Clamp01(r);
}

void FxUIParam::SetCtlValue(float c)
{
    if (std::isnan(c))
    {
        if (gKoLogLevel >= 4)
            KoLog4("FxUIParam", "%s: NaN control value ignored", GetDispName());
        return;
    }
    uint32_t state = syncState.load();
    if (state == kSyncUndecided)
    {
        state = GetCtlValue() > c ? kSyncBelow : kSyncAbove;
        syncState.store(state);
    }
    if (state == kSyncBelow)
    {
        if (!(c >= GetCtlValue() - kPickUpWindow))
            return;
        syncState.store(kSyncLocked);
    }
    else if (state == kSyncAbove)
    {
        if (!(c <= GetCtlValue() + kPickUpWindow))
            return;
        syncState.store(kSyncLocked);
    }
    SetValue(MapCtlToParam(c));
}

//==============================================================================
void FxUIParam::Display(char* dst, int len) const
{
    MapParamToDisplayText(GetValue(), dst, len);
}

void FxUIParam::DisplayValue(char* dst, int len) const
{
    MapParamToText(GetValue(), dst, len);
}

void FxUIParam::DisplayUnits(char* dst, int len) const
{
    MapParamToUnits(GetValue(), dst, len);
}

void FxUIParam::DisplayName(char* dst, int len) const
{
    if (dst && len > 0)
        Pdt_strncpy(dst, GetDispName(), len);
}

void FxUIParam::MapParamToText(float v, char* dst, int len) const
{
    if (pdt && dst && len > 0)
        pdt->GetValStr(v, dst, len);
    else
        Terminate(dst, len);
}

void FxUIParam::MapParamToDisplayText(float v, char* dst, int len) const
{
    if (pdt && dst && len > 0)
        pdt->GetDispStr(v, dst, len);
    else
        Terminate(dst, len);
}

void FxUIParam::MapParamToUnits(float v, char* dst, int len) const
{
    if (pdt && dst && len > 0)
        pdt->GetUnitsStr(v, dst, len);
    else
        Terminate(dst, len);
}

float FxUIParam::ScanTextValue(const char* text) const
{
    // Nothing readable counts as 0, as it does for the display types.
    return Limit(pdt && text ? pdt->ScanVal(text) : 0.0f);
}

void FxUIParam::DebugPrintParam() const
{
    if (KoLogGetLevel() < 4)
        return;
    char nameText[128];
    char valueText[128];
    DisplayName(nameText, sizeof nameText);
    Display(valueText, sizeof valueText);
    KoLog4("FxUIParam", "%s %s\n", nameText, valueText);
}
