#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class FxUIParam;
class KoMaxiC;

// The plug-in's own parameter units, from the effect it is built on. JUCE's
// LV2 hosting knows a parameter of the plug-in only as a number from 0 to 1
// (and a discrete one by its choices): the command-line host maps values in
// units through the same parameter views the plug-in maps them with, so that
// both formats take and show the same values.
class EffectUnits
{
public:
    EffectUnits();
    ~EffectUnits();

    // True when the effect has a parameter of that name.
    bool Knows(const juce::String& name) const;
    // The normalised value of text, a number in the parameter's units (the
    // unit may follow it), clamped to the parameter's range.
    float ToNormalised(const juce::String& name, const juce::String& text) const;
    // The value and units a normalised value stands for ("-12.0 dB").
    juce::String ToText(const juce::String& name, float normalised) const;

private:
    const FxUIParam* Find(const juce::String& name) const;

    std::unique_ptr<KoMaxiC> kofx;
};
