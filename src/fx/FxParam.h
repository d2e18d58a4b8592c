#pragma once

#include <atomic>
#include <cstdint>

class Fx;

// One parameter of an effect. The audio thread owns `value`; any other thread
// hands a new value over through `pendingValue` and the `dirty` flag, which the
// audio thread takes at the next block boundary. The effect owns its
// parameters; its list only points to them.
class FxParam
{
public:
    // Called with the parameter and its owner whenever `value` changes.
    using SetFn = void (*)(FxParam*, Fx*);

    // An empty parameter: no name, no owner, range and value 0.
    FxParam();
    FxParam(Fx* owner, const char* name, float min, float max, float def, SetFn setFn,
            bool callSetFn);

    FxParam(const FxParam&) = delete;
    FxParam& operator=(const FxParam&) = delete;

    // Sets every field, value and pending value to `def`, joins the owner's
    // list, then calls the set callback once when asked to.
    void Init(Fx* owner, const char* name, float min, float max, float def, SetFn setFn,
              bool callSetFn);

    //==========================================================================
    // Audio thread: clamps v and calls back when the value changes.
    void SetValue(float v);
    // Audio thread: applies a handed-over value when the effect is ready.
    // Returns 1 when a value was taken, else 0.
    int PropagateIfDirty();
    void CallSetFn();

    //==========================================================================
    // Any thread: hands v to the audio thread for the next block.
    void UpdateValue(float v);
    // Any thread: as UpdateValue, but only while the pending value is still
    // `seen`; false when another writer handed a value over meanwhile.
    bool ReplacePendingValue(float seen, float v);
    void SetDirtyFlag(int v);
    // Takes the flag: true when it was set and is now clear.
    bool TestDirtyAndSetFalse();
    bool IsDirty() const;

    //==========================================================================
    // Plain stores: the value is not clamped to a new bound.
    void SetMin(float v) { min = v; }
    void SetMax(float v) { max = v; }
    // The value's position in its range, 0 for an empty range.
    float GetCtlValue() const;

    float value = 0.0f;
    const char* name = "";
    float min = 0.0f;
    float max = 0.0f;
    float def = 0.0f;
    SetFn setFn = nullptr;
    Fx* owner = nullptr;
    // Written by any thread, read by the audio thread after it took `dirty`:
    // atomic so that the hand-over is free of data races.
    std::atomic<float> pendingValue{0.0f};
    int32_t dirty = 0;
};

// The effect's list of its parameters, in the order they were added.
class FxParamList
{
public:
    // Room for the smaller of `capacity` and 16 parameters at first; the list
    // doubles when full.
    FxParamList(const char* name, int capacity);
    ~FxParamList();

    FxParamList(const FxParamList&) = delete;
    FxParamList& operator=(const FxParamList&) = delete;

    // The index of the added parameter, -1 when it could not be added.
    int AddParam(FxParam* param);
    // The first parameter of that name, else null.
    FxParam* FindParam(const char* name) const;
    int GetNumParam() const { return count; }
    // The parameter for 0 <= i < count, else null.
    FxParam* GetParam(int i) const;
    const char* GetName() const { return name; }

private:
    const char* name;
    int capacity;
    int count = 0;
    FxParam** items;
};
