#pragma once

// The equaliser family: coefficient design and first- and second-order
// sections with sweeps and crossfades. Nothing outside the family depends on it.

#include <cstdint>

// Parameter and coefficient records of the equaliser's first-order (Eq1) and
// second-order (Eq2) sections. Parameters are what a user sets; coefficients
// are what a section runs on. A section's response is
//   H(z) = (b0 + b1 z^-1 [+ b2 z^-2]) / (1 + a1 z^-1 [+ a2 z^-2]).

struct Eq1Param
{
    float sampleRate;
    float freq; // Hz
    float gainDb;
    float outGain;
};

struct Eq2Param
{
    float sampleRate;
    float freq; // Hz
    float q;    // Q, or bandwidth in octaves for the notch, band-pass and parametric types
    float gainDb;
    float outGain;
};

struct Eq1Coeff
{
    double b0, b1, a1;
};

struct Eq2Coeff
{
    double b0, b1, b2, a1, a2;
};

// Pass the signal unchanged; the output gain is deliberately not applied.
extern const Eq1Coeff gEq1BypassCoeff;
extern const Eq2Coeff gEq2BypassCoeff;

// The per-sample step that takes a sweep from `from` to `to` in n samples.
inline Eq1Coeff EqCoeffStep(const Eq1Coeff& from, const Eq1Coeff& to, uint64_t n)
{
    const double d = static_cast<double>(n);
    return {(to.b0 - from.b0) / d, (to.b1 - from.b1) / d, (to.a1 - from.a1) / d};
}

inline Eq2Coeff EqCoeffStep(const Eq2Coeff& from, const Eq2Coeff& to, uint64_t n)
{
    const double d = static_cast<double>(n);
    return {(to.b0 - from.b0) / d, (to.b1 - from.b1) / d, (to.b2 - from.b2) / d,
            (to.a1 - from.a1) / d, (to.a2 - from.a2) / d};
}
