#pragma once

// Meter value holders: they sit between the editor's polling timer, which
// writes readings into them, and the meter bars, which read them when they
// paint, and give the readings a lifetime. Values are in dB in this product.
// Times come from KoMeterClockNow. Message thread only; no locks.
//
// A reading that is not a finite number (a damaged sample reaches the peak
// detectors as NaN or infinity) is never taken: it counts as no reading.
class KoMeterVal
{
public:
    KoMeterVal(float resetVal, bool invert);
    virtual ~KoMeterVal() = default;

    // The value to show now.
    virtual float GetVal() { return val; }
    // Offers a reading; valid false says there was none this time.
    virtual void SetVal(float value, bool valid) = 0;
    // Back to resetVal, with changed set.
    virtual void Reset() = 0;

    float val;
    // The value after a reset: -96 for level meters, 0 for gain reduction.
    float resetVal;
    // Lower values are the more extreme ones (gain reduction).
    bool invert;
    // Set whenever val changes; read and cleared by the owner.
    bool changed = false;
};

// A reading that stays valid for holdMs and then falls back to resetVal.
class KoValidMeterVal : public KoMeterVal
{
public:
    KoValidMeterVal(float resetVal, int holdMs, bool invert = false);

    // Resets first when the held reading has outlived holdMs.
    float GetVal() override;
    // A valid reading replaces the held one and restarts its lifetime; no
    // reading only lets an outlived one expire.
    void SetVal(float value, bool valid) override;
    void Reset() override;

    bool valid = false;
    // Clock time of the last valid reading; 0 after a reset.
    double setTime = 0.0;
    int holdMs;

private:
    bool Outlived(double now) const;
};

// A peak indicator: holds the highest reading (the lowest when inverted) for
// holdMs, then falls at decayRate per second (or resets at once without
// decay) until it would pass below resetVal, where it resets. It moves only
// when it is read or written, so the fall advances at the rate of the
// editor's timer and of repaints.
class KoPeakIndMeterVal : public KoMeterVal
{
public:
    enum State
    {
        kIdle = 0,
        kHolding = 1,
        kFalling = 2,
    };

    KoPeakIndMeterVal(float resetVal, int holdMs, bool decay, float decayRate, bool invert = false);

    float GetVal() override;
    // A reading at least as extreme as the held one takes its place and
    // restarts the hold.
    void SetVal(float value, bool valid) override;
    void Reset() override;
    // Advances the hold and the fall to now.
    void Update();

    int holdMs;
    bool decay;
    // dB per second; the fall always goes downward, whatever invert says.
    float decayRate;
    int state = kIdle;
    // Clock time at which the hold or the fall began; 0 after a reset.
    double t0 = 0.0;
    float startVal = 0.0f;
};
