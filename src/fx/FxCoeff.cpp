#include "fx/FxCoeff.h"

#include "fx/InterpTabFx.h"
#include "util/LibAlloc.h"

#include <climits>
#include <cmath>

namespace
{
// A ramp needs a running interpolation with a known length; without one the
// step would be 0 and the coefficient would never reach its target.
bool CanRamp(const InterpFx* fx)
{
    return fx->IsInterpolating() && fx->GetInvInterpLen() > 0.0f;
}

// Sets the linear step toward v; false when v has to be set at once.
bool LinRamp(FxCoeff* c, float v, InterpFx* fx)
{
    if (!CanRamp(fx))
        return false;
    c->target = v;
    c->step = (c->target - c->current) * fx->GetInvInterpLen();
    return true;
}
} // namespace

void FxCoeff::SetAt(float v)
{
    target = v;
    current = v;
    step = 0.0f;
}

void FxCoeff::UpdateValue(float v, InterpFx* fx)
{
    if (!LinRamp(this, v, fx))
        SetAt(v);
}

void FxLinCoeff::UpdateValue(float v, InterpTabFx* fx)
{
    if (!LinRamp(this, v, fx) || !fx->linCoeffs.Add(this))
        SetAt(v);
}

void FxExpCoeff::UpdateValue(float v, InterpTabFx* fx)
{
    // From or to 0, or across 0, a constant factor gives infinity, NaN or a
    // value that never arrives.
    const float ratio = v / current;
    if (!CanRamp(fx) || !(ratio > 0.0f) || !std::isfinite(ratio))
    {
        SetAt(v);
        return;
    }
    target = v;
    step = std::pow(ratio, fx->GetInvInterpLen());
    if (!fx->expCoeffs.Add(this))
        SetAt(v);
}

void FxIntCoeff::SetAt(float v)
{
    FxCoeff::SetAt(v);
    // Toward zero, saturated: converting NaN or an oversized float is undefined.
    if (std::isnan(current))
        intValue = 0;
    else if (current >= 2147483648.0f)
        intValue = INT_MAX;
    else if (current <= -2147483648.0f)
        intValue = INT_MIN;
    else
        intValue = static_cast<int>(current);
}

void FxIntCoeff::UpdateValue(float v, InterpTabFx* fx)
{
    if (!LinRamp(this, v, fx) || !fx->intCoeffs.Add(this))
        SetAt(v);
}

//==============================================================================
FxCoeffList::FxCoeffList(int cap) : capacity(cap > 0 ? cap : 0)
{
    if (capacity > 0)
        items = static_cast<FxCoeff**>(LibAlloc(capacity * sizeof(FxCoeff*)));
    if (items == nullptr)
        capacity = 0;
}

FxCoeffList::~FxCoeffList()
{
    LibFree(items);
}

bool FxCoeffList::Add(FxCoeff* c)
{
    for (int i = 0; i < count; ++i)
        if (items[i] == c)
            return true;
    if (count >= capacity)
        return false;
    items[count++] = c;
    return true;
}

void FxCoeffListIterator::Init(FxCoeffList* l)
{
    list = l;
    pos = 0;
}

FxCoeff* FxCoeffListIterator::ForEach()
{
    if (list == nullptr || pos >= list->Count())
        return nullptr;
    return list->Get(pos++);
}
