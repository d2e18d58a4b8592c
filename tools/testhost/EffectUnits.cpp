/*
 * Holds one effect built from KoMaxiC and converts between a parameter's text in its own units and
 * its 0..1 value. The conversion goes through the parameter view found by the parameter's display
 * name.
 */
#include "EffectUnits.h"

#include "KoMaxiC.h"
#include "fx/FxUIParam.h"
#include "fx/KofxContext.h"

EffectUnits::EffectUnits() : kofx(std::make_unique<KoMaxiC>())
{
    // The views take their ranges and display types when an effect binds
    // them; any context the container serves gives the same ones.
    kofx->CreateEffect(kofx->MakeContext());
}

EffectUnits::~EffectUnits() = default;

const FxUIParam* EffectUnits::Find(const juce::String& name) const
{
    // A linear scan on each call; the first parameter whose display name matches exactly wins.
    for (int i = 0; i < kofx->GetNumParam(); ++i)
    {
        const FxUIParam* p = kofx->GetParamPtr(i);
        if (p != nullptr && name == p->GetDispName())
            return p;
    }
    return nullptr;
}

bool EffectUnits::Knows(const juce::String& name) const
{
    return Find(name) != nullptr;
}

float EffectUnits::ToNormalised(const juce::String& name, const juce::String& text) const
{
    const FxUIParam* p = Find(name);
    // An unknown name gives 0.
    return p != nullptr ? p->MapParamToCtl(p->ScanTextValue(text.toRawUTF8())) : 0.0f;
}

juce::String EffectUnits::ToText(const juce::String& name, float normalised) const
{
    const FxUIParam* p = Find(name);
    if (p == nullptr)
        return {};
    const float v = p->MapCtlToParam(normalised);
    char value[128] = {};
    char units[128] = {};
    p->MapParamToText(v, value, sizeof(value));
    p->MapParamToUnits(v, units, sizeof(units));
    // trimEnd drops the joining space when the parameter has no units, so -12.0 with empty units
    // gives "-12.0".
    return (juce::String(value) + " " + juce::String(units)).trimEnd();
}
