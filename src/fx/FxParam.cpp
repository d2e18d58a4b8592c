/*
 * Holds one effect parameter and the list its effect keeps of them. Other threads hand a value
 * over by storing pendingValue and then raising dirty. The audio thread calls PropagateIfDirty
 * each block, takes the flag with a compare-and-swap, clamps the value and calls setFn only when
 * the value changed. SetValue is the direct path on the audio thread. FxParamList is a growable
 * array of borrowed pointers that Init fills through the owner.
 */
#include "fx/FxParam.h"

#include "fx/Fx.h"
#include "util/KoAtomic.h"
#include "util/LibAlloc.h"

#include <cmath>
#include <cstring>

namespace
{
// Bounds the first allocation only; AddParam still grows the list past it.
constexpr int kFxParamListMaxInitial = 16;

// The flag is changed only by compare-and-swap; plain reads of it still have
// to be atomic, or a sanitizer would rightly call them races.
int32_t LoadDirty(const int32_t* p)
{
    return __atomic_load_n(p, __ATOMIC_SEQ_CST);
}

// NaN fails both comparisons of a plain clamp and would pass through it.
float Clamp(float v, float lo, float hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}
} // namespace

FxParam::FxParam() = default;

FxParam::FxParam(Fx* ownerFx, const char* paramName, float lo, float hi, float defValue, SetFn fn,
                 bool callSetFn)
{
    Init(ownerFx, paramName, lo, hi, defValue, fn, callSetFn);
}

void FxParam::Init(Fx* ownerFx, const char* paramName, float lo, float hi, float defValue, SetFn fn,
                   bool callSetFn)
{
    // name stays non-null, so the strcmp in FindParam can rely on it.
    name = paramName ? paramName : "";
    min = lo;
    max = hi;
    def = defValue;
    value = defValue;
    pendingValue.store(defValue);
    dirty = 0;
    setFn = fn;
    owner = ownerFx;
    if (owner)
        owner->params.AddParam(this);
    // The callback sees the parameter already in its owner's list, with value equal to def.
    if (callSetFn)
        CallSetFn();
}

void FxParam::SetValue(float v)
{
    if (std::isnan(v))
        return;
    const float c = Clamp(v, min, max);
    // An unchanged value skips the callback, so repeated writes of the same number cost nothing.
    if (c == value)
        return;
    value = c;
    CallSetFn();
}

int FxParam::PropagateIfDirty()
{
    if (!IsDirty())
        return 0;
    // The flag stays set here, so the value is taken at the first block where the owner is ready.
    if (owner && !owner->IsReadyForUpdates())
        return 0;
    // The read above only filters; this compare-and-swap decides, so a value is taken once even
    // when two callers race.
    if (!TestDirtyAndSetFalse())
        return 0;
    // Read only after the flag was taken: a writer stores the value first.
    const float v = pendingValue.load();
    if (std::isnan(v))
        return 0;
    const float c = Clamp(v, min, max);
    // The flag was consumed, so this counts as taken: with range 0..10, value 10 and pending 12,
    // the clamp gives 10 and 1 is returned without a callback.
    if (c == value)
        return 1;
    value = c;
    CallSetFn();
    return 1;
}

void FxParam::CallSetFn()
{
    if (setFn)
        setFn(this, owner);
}

void FxParam::UpdateValue(float v)
{
    // The audio thread must never see a NaN: drop it here, on the writer's
    // side, and keep whatever was pending before.
    if (std::isnan(v))
        return;
    // Value before flag: with the order reversed, the audio thread could take the flag, read the
    // old value, and leave the new one pending with the flag clear.
    pendingValue.store(v);
    SetDirtyFlag(1);
}

bool FxParam::ReplacePendingValue(float seen, float v)
{
    if (std::isnan(v))
        return true;
    // On failure another writer has changed the pending value; the caller must reload and retry,
    // as HandOver does.
    if (!pendingValue.compare_exchange_strong(seen, v))
        return false;
    SetDirtyFlag(1);
    return true;
}

void FxParam::SetDirtyFlag(int v)
{
    // Retries until the swap succeeds, so the flag ends as v whatever other writers did meanwhile.
    for (;;)
    {
        const int32_t old = LoadDirty(&dirty);
        if (KoAtomicCompareSwap(&dirty, old, v))
            return;
    }
}

bool FxParam::TestDirtyAndSetFalse()
{
    return KoAtomicCompareSwap(&dirty, 1, 0);
}

bool FxParam::IsDirty() const
{
    return LoadDirty(&dirty) != 0;
}

float FxParam::GetCtlValue() const
{
    if (max == min)
        return 0.0f;
    // Example: range 20..220 and value 70 give 50 / 200 = 0.25.
    return (value - min) / (max - min);
}

//==============================================================================
FxParamList::FxParamList(const char* listName, int requested)
    : name(listName ? listName : ""),
      capacity(requested < 1                        ? 1
               : requested > kFxParamListMaxInitial ? kFxParamListMaxInitial
                                                    : requested)
{
    // A request of 40 becomes 16 and a request of 0 becomes 1. When allocation fails, capacity 0
    // makes the first AddParam allocate room for one.
    items = static_cast<FxParam**>(LibAllocClear(capacity * sizeof(FxParam*)));
    if (items == nullptr)
        capacity = 0;
}

FxParamList::~FxParamList()
{
    LibFree(items);
}

int FxParamList::AddParam(FxParam* param)
{
    if (param == nullptr)
        return -1;
    if (count == capacity)
    {
        // Doubling: a full list of 16 grows to 32. When allocation fails, the old array and count
        // stay as they were.
        const int newCap = capacity == 0 ? 1 : capacity * 2;
        auto* bigger = static_cast<FxParam**>(LibAllocClear(newCap * sizeof(FxParam*)));
        if (bigger == nullptr)
            return -1;
        if (count > 0)
            std::memcpy(bigger, items, count * sizeof(FxParam*));
        LibFree(items);
        items = bigger;
        capacity = newCap;
    }
    items[count] = param;
    // Returns the index before incrementing, so the first parameter gets 0.
    return count++;
}

FxParam* FxParamList::FindParam(const char* paramName) const
{
    if (paramName == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(items[i]->name, paramName) == 0)
            return items[i];
    return nullptr;
}

FxParam* FxParamList::GetParam(int i) const
{
    return i >= 0 && i < count ? items[i] : nullptr;
}
