// The product editor's tick: parameter polling, meter reads and the
// repaints of the meters whose values changed.
#include "Ri6Editor.h"

#include "BlPeakLimit.h"
#include "KoMaxiC.h"
#include "KoProcessor.h"
#include "VavoRe.h"
#include "dsp/GainDb.h"

namespace
{
// Reads and clears a holder's changed flag.
bool TakeChanged(KoMeterVal& v)
{
    const bool changed = v.changed;
    v.changed = false;
    return changed;
}
} // namespace

void Ri6Editor::timerCallback()
{
    {
        // Re-creation of the effect, which a host may make on a thread of its
        // own, deletes the meters and initialises the parameter views afresh
        // under this lock; the render thread never takes it. The polling reads
        // those views too, so it runs under the lock as well.
        const juce::ScopedLock sl(processor.callbackLock);
        pollParameters();
        readMeters();
    }
    repaintChangedMeters();
}

void Ri6Editor::pollParameters()
{
    // Asked again for every index: a parameter change may run host code.
    for (int i = 0; i < processor.getNumParam(); ++i)
    {
        const float c = controlValueOf(processor.getCtlValue(i));
        if ((size_t)i >= shownValues.size() || c != shownValues[(size_t)i])
            parameterChanged(i);
    }
}

void Ri6Editor::readMeters()
{
    // A container without an effect (its creation failed) measures nothing:
    // the meters fall back to their reset values as after any pause.
    auto* maxi = dynamic_cast<KoMaxiC*>(processor.kofx.get());
    VavoRe* fx = maxi != nullptr ? maxi->GetEffect() : nullptr;
    readLevels(fx, true);
    readLevels(fx, false);
    readGainReduction(fx);
}

KoValidMeterVal* Ri6Editor::levelOf(Meter m)
{
    KoValidMeterVal* levels[kNumMeters] = {&outLevelL, &outLevelR, &inLevelL, &inLevelR,
                                           &gainReduction};
    return levels[m];
}

KoPeakIndMeterVal* Ri6Editor::peakOf(Meter m)
{
    KoPeakIndMeterVal* peaks[kNumMeters] = {&outPeakL, &outPeakR, &inPeakL, &inPeakR, nullptr};
    return peaks[m];
}

void Ri6Editor::readLevels(VavoRe* fx, bool input)
{
    const Meter left = input ? kInLeft : kOutLeft;
    const Meter right = input ? kInRight : kOutRight;
    float l = kRi6SilenceDb;
    float r = kRi6SilenceDb;
    const bool ok =
        fx != nullptr && fx->GetPeakVU(input ? fx->GetInputMeter() : fx->GetOutputMeter(), &l, &r);
    if (!ok)
    {
        levelOf(left)->SetVal(0.0f, false);
        levelOf(right)->SetVal(0.0f, false);
        // A held peak line moves on only when it is read or written: without
        // this, a line held when the host stopped would never be read again
        // once its bar has expired, and would hang there.
        peakOf(left)->Update();
        peakOf(right)->Update();
        return;
    }
    levelOf(left)->SetVal(l, true);
    levelOf(right)->SetVal(r, true);
    peakOf(left)->SetVal(l, true);
    peakOf(right)->SetVal(r, true);
    peakTexts[left]->Process(l);
    peakTexts[right]->Process(r);
}

void Ri6Editor::readGainReduction(VavoRe* fx)
{
    // The take resets the limiter's minimum: reduction the render thread
    // records between the take and the next one shows at the next tick.
    float g = 1.0f;
    if (fx == nullptr || !BlPeakLimitTakeMinGain(fx->GetLimiter(), &g))
    {
        gainReduction.SetVal(0.0f, false);
        return;
    }
    const float d = g > 0.0f ? (float)GainToDb(g) : kRi6SilenceDb;
    gainReduction.SetVal(d, true);
    peakTexts[kGainReduction]->Process(d);
}

void Ri6Editor::repaintChangedMeters()
{
    // A level meter's peak flag is read only when its level flag was clear:
    // a falling peak line sets it again when its meter paints, so the next
    // tick repaints once more, until the line has reset.
    for (Meter m : {kOutLeft, kOutRight, kInLeft, kInRight})
        if (TakeChanged(*levelOf(m)) || TakeChanged(*peakOf(m)))
        {
            meterBars[m]->repaint();
            ++meterRepaints;
        }
    if (TakeChanged(gainReduction))
    {
        meterBars[kGainReduction]->repaint();
        ++meterRepaints;
    }
}

void Ri6Editor::resetPeakText(int index)
{
    if (index == kRi6ResetInputs)
    {
        peakTexts[kInLeft]->Reset();
        peakTexts[kInRight]->Reset();
    }
    else if (index == kRi6ResetOutputs)
    {
        peakTexts[kOutLeft]->Reset();
        peakTexts[kOutRight]->Reset();
    }
}
