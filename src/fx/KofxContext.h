#pragma once

// The processing context an effect is created for: sample rate and channel
// counts. A new context holds the container's defaults.
class KofxContext
{
public:
    KofxContext() = default;
    virtual ~KofxContext() = default;

    // False for null; else true when all four fields are equal.
    virtual bool IsSameContext(KofxContext* other);

    float sampleRate = 48000.0f;
    int numIn = 2;
    int numSc = 0;
    int numOut = 2;
};
