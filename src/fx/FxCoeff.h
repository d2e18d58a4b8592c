#pragma once

class InterpFx;
class InterpTabFx;

// A coefficient that ramps from `current` to `target` during an interpolation
// by a per-sample `step`: an increment for the linear and integer kinds, a
// factor for the exponential kind. The effect applies the steps in its
// ProcessInterp. Outside an interpolation a new value takes effect at once.
class FxCoeff
{
public:
    void UpdateValue(float v, InterpFx* fx);
    // target = current = v, nothing left to ramp.
    void SetAt(float v);

    float target = 0.0f;
    float current = 0.0f;
    float step = 0.0f;
};

// Ramps linearly; lands exactly on its target when the interpolation ends.
class FxLinCoeff : public FxCoeff
{
public:
    void UpdateValue(float v, InterpTabFx* fx);
};

// Ramps by a constant factor, so only between values of the same sign and
// neither of them 0; any other change takes effect at once.
class FxExpCoeff : public FxCoeff
{
public:
    void UpdateValue(float v, InterpTabFx* fx);
};

// Ramps linearly; the effect keeps `intValue` as the ramp's whole part.
class FxIntCoeff : public FxCoeff
{
public:
    void UpdateValue(float v, InterpTabFx* fx);
    void SetAt(float v);

    int intValue = 0;
};

// The coefficients that ramp in the next interpolation, each listed once.
class FxCoeffList
{
public:
    explicit FxCoeffList(int capacity);
    ~FxCoeffList();

    FxCoeffList(const FxCoeffList&) = delete;
    FxCoeffList& operator=(const FxCoeffList&) = delete;

    // True when the coefficient is in the list; false when the list was full,
    // and then the caller sets it at once.
    bool Add(FxCoeff* c);
    int Count() const { return count; }
    FxCoeff* Get(int i) const { return i >= 0 && i < count ? items[i] : nullptr; }
    void Reset() { count = 0; }

private:
    FxCoeff** items = nullptr;
    int capacity;
    int count = 0;
};

class FxCoeffListIterator
{
public:
    void Init(FxCoeffList* l);
    // The next coefficient, null at the end.
    FxCoeff* ForEach();

private:
    FxCoeffList* list = nullptr;
    int pos = 0;
};
