/*
 * Implements the two meter holders. KoValidMeterVal keeps the last valid reading until it is older
 * than holdMs. KoPeakIndMeterVal runs an idle, holding and falling state machine that Update
 * advances on each read and write. Both take times from KoMeterClockNow and set changed whenever
 * val moves, including on Reset.
 */
#include "KoMeterVal.h"

#include "KoMeterClock.h"

#include <cmath>

KoMeterVal::KoMeterVal(float reset, bool inv) : val(reset), resetVal(reset), invert(inv) {}

//==============================================================================
KoValidMeterVal::KoValidMeterVal(float reset, int hold, bool inv)
    : KoMeterVal(reset, inv), holdMs(hold)
{
}

bool KoValidMeterVal::Outlived(double now) const
{
    // The comparison is strict: with holdMs 500, a reading taken at 10.0 is still valid at 10.5
    // and expires after that.
    return valid && now - setTime > holdMs / 1000.0;
}

float KoValidMeterVal::GetVal()
{
    if (Outlived(KoMeterClockNow()))
        Reset();
    return val;
}

void KoValidMeterVal::SetVal(float value, bool isValid)
{
    const double now = KoMeterClockNow();
    if (!isValid || !std::isfinite(value))
    {
        // A missing or non-finite reading keeps the held value, but it can still expire here.
        if (Outlived(now))
            Reset();
        return;
    }
    if (value != val)
        changed = true;
    val = value;
    valid = true;
    setTime = now;
}

void KoValidMeterVal::Reset()
{
    val = resetVal;
    changed = true;
    valid = false;
    setTime = 0.0;
}

//==============================================================================
KoPeakIndMeterVal::KoPeakIndMeterVal(float reset, int hold, bool dec, float rate, bool inv)
    : KoMeterVal(reset, inv), holdMs(hold), decay(dec), decayRate(rate)
{
}

float KoPeakIndMeterVal::GetVal()
{
    Update();
    return val;
}

void KoPeakIndMeterVal::SetVal(float value, bool isValid)
{
    // When inverted, a lower value is the more extreme one: a gain reduction of -6 takes the place
    // of -3. An equal reading restarts the hold without setting changed.
    if (isValid && std::isfinite(value) && (invert ? value <= val : value >= val))
    {
        if (value != val)
            changed = true;
        val = value;
        state = kHolding;
        t0 = KoMeterClockNow();
    }
    // Runs even for a lesser reading, so the hold and the fall keep advancing.
    Update();
}

void KoPeakIndMeterVal::Reset()
{
    val = resetVal;
    changed = true;
    state = kIdle;
    t0 = 0.0;
}

void KoPeakIndMeterVal::Update()
{
    if (state == kIdle)
        return;
    const double now = KoMeterClockNow();
    const double elapsedMs = (now - t0) * 1000.0;
    if (state == kHolding)
    {
        if (elapsedMs <= holdMs)
            return;
        if (!decay)
        {
            Reset();
            return;
        }
        // The fall starts from the held value, and its time is counted from the end of the hold.
        t0 = now;
        startVal = val;
        state = kFalling;
        return;
    }
    // From startVal -6 at 20 dB per second, 300 ms into the fall gives -12.
    const float v = static_cast<float>(startVal - decayRate * elapsedMs / 1000.0);
    // Also ends a fall that a rate which is not a number would leave at NaN.
    if (!(v >= resetVal))
    {
        Reset();
        return;
    }
    if (v != val)
        changed = true;
    val = v;
}
