#pragma once

#include <atomic>
#include <cstdint>

class FxParam;
struct ParamDispType;

// Flag bits of a user-facing parameter.
enum : uint32_t
{
    // The control maps exponentially between min and max.
    kFxUIParamLog = 1,
    // Control moves are ignored until the control reaches the parameter.
    kFxUIParamPickUp = 2,
    // Whole steps from min: hosts see max - min + 1 values.
    kFxUIParamDiscrete = 4,
    // The name came from LibAlloc and Release() frees it.
    kFxUIParamOwnsName = 8,
    // A change of value changes the effect's latency.
    kFxUIParamLatency = 16,
};

// The user-facing view of one effect parameter: display name and type, flags,
// range and default, and the mapping between the normalised control value 0..1
// of hosts and controls and the parameter's own units. A new value is clamped,
// reported to an optional callback and handed to the effect's FxParam, which
// the audio thread applies at its next block. Any thread may set and read it.
class FxUIParam
{
public:
    // Called with the view, its user data and the new value.
    using SetFn = void (*)(FxUIParam*, void*, float);

    // No name, type or parameter; range 0..1, value and default 0; not picking up.
    FxUIParam();
    FxUIParam(const char* name, ParamDispType* pdt, int flags, FxParam* param,
              void* userData = nullptr, SetFn setFn = nullptr);
    ~FxUIParam();

    FxUIParam(const FxUIParam&) = delete;
    FxUIParam& operator=(const FxUIParam&) = delete;

    //==========================================================================
    // Takes value, range and default from the parameter when one is given.
    void Init(const char* name, ParamDispType* pdt, int flags, FxParam* param, void* userData,
              SetFn setFn);
    void Init(const char* name, ParamDispType* pdt, int flags, FxParam* param);
    // Attaches a parameter (null detaches) and copies its value, range and default.
    void SetParamPtr(FxParam* param);
    FxParam* GetParamPtr() const { return param; }
    void SetPdt(ParamDispType* p) { pdt = p; }
    void SetWarp(float w);
    void SetExpFlag(bool on);
    // Switching pick-up on makes the view wait for the control again.
    void SetSyncFlag(bool on);
    // Stored here and in the attached parameter; the value is not clamped.
    void SetMin(float v);
    void SetMax(float v);
    // Here only: the attached parameter keeps its own default.
    void SetDefault(float v) { def = v; }
    // Frees an owned name and leaves "" behind; safe to repeat.
    void Release();

    //==========================================================================
    float GetValue() const { return value.load(); }
    float GetMin() const { return min; }
    float GetMax() const { return max; }
    float GetDefault() const { return def; }
    uint32_t GetFlags() const { return flags; }
    const char* GetDispName() const { return name ? name : ""; }
    ParamDispType* GetPdt() const { return pdt; }
    float GetWarp() const { return warp; }

    float Limit(float v) const;
    // Clamps v; a changed value goes to the callback and then to the
    // parameter. NaN is ignored.
    void SetValue(float v);
    void CallSetFn();

    float MapCtlToParam(float c) const;
    float MapParamToCtl(float v) const;
    float GetCtlValue() const { return MapParamToCtl(GetValue()); }
    // Applies a control move, subject to pick-up. NaN is ignored.
    void SetCtlValue(float c);

    //==========================================================================
    // Texts of the display type; buffers with their length in bytes, always
    // terminated.
    void Display(char* dst, int len) const;
    void DisplayValue(char* dst, int len) const;
    void DisplayUnits(char* dst, int len) const;
    void DisplayName(char* dst, int len) const;
    void MapParamToText(float v, char* dst, int len) const;
    void MapParamToDisplayText(float v, char* dst, int len) const;
    // The units text of v; some display types name their units by the value.
    void MapParamToUnits(float v, char* dst, int len) const;
    // The text's value clamped to the range; the view's value is not set.
    float ScanTextValue(const char* text) const;
    void DebugPrintParam() const;

private:
    // Hands the view's value to the parameter until the two agree.
    void HandOver();

    const char* name = nullptr;
    ParamDispType* pdt = nullptr;
    FxParam* param = nullptr;
    uint32_t flags = 0;
    // 0 undecided, 1 control below the parameter, 2 at or above it, 3 locked.
    std::atomic<uint32_t> syncState{3};
    // Written by host, editor and preset threads, read by the editor's timer.
    std::atomic<float> value{0.0f};
    float min = 0.0f;
    float max = 1.0f;
    float def = 0.0f;
    void* userData = nullptr;
    SetFn setFn = nullptr;
    float warp = 1.0f;
};
