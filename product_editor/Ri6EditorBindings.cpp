// The product editor's bindings: parameters into controls
// (parameterChanged) and controls into parameters (faders, toggles,
// selectors).
#include "Ri6Editor.h"

#include "KoProcessor.h"
#include "fx/FxUIParam.h"
#include "log/KoLog.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The release fader while "Auto Release" is on: dimmed and deaf to the mouse.
constexpr float kDimmedAlpha = 0.5f;
} // namespace

float Ri6Editor::controlValueOf(float c)
{
    return std::isfinite(c) ? c : 0.0f;
}

KoEditText* Ri6Editor::valueTextFor(int i) const
{
    for (size_t r = 0; r < valueTexts.size() && r < (size_t)kRi6NumEditTexts; ++r)
        if (gEditTextTab[r].param == i)
            return valueTexts[r].get();
    return nullptr;
}

void Ri6Editor::parameterChanged(int i)
{
    // The views are read under the lock that re-creation holds while it
    // initialises them afresh.
    const juce::ScopedLock sl(processor.callbackLock);
    KoParameter* p = processor.getHostParameter(i);
    if (p == nullptr)
        return;
    // The control value first, then the view brought up to it. Should the
    // render thread park a newer value in between, the bank may take it while
    // the controls show the older one: the value counts as not shown, and the
    // next tick comes back.
    const uint32_t parks = p->ParkCount();
    const float c = controlValueOf(processor.getCtlValue(i));
    // Host automation on the render thread waits in the host parameter until
    // the next block, which a stopped host never renders: the view, which the
    // A/B bank, the preset name, Save, Copy and the steppers read, takes it
    // now.
    const float u = processor.syncParamValue(i);
    if (gKoLogLevel >= 3)
        KoLog3("Ri6Editor", "parameterChanged: %d paramVal %f", i, (double)u);
    const bool settled = (parks & 1u) == 0 && p->ParkCount() == parks;
    if ((size_t)i < shownValues.size())
        shownValues[(size_t)i] = settled ? c : std::numeric_limits<float>::quiet_NaN();
    presetMgr->SetEditParam(i, u, true);

    switch (i)
    {
        case kRi6Enable:
            showBypass(c);
            break;
        case kRi6Threshold:
        case kRi6OutputLevel:
        case kRi6Release:
            showFaders(i, c);
            break;
        case kRi6NoiseShape:
            plot->repaint();
            break;
        default:
            break;
    }
    for (auto& text : selectorTexts)
        if (text->paramIndex == i)
        {
            text->updateText();
            break;
        }
    showToggle(i, c);
}

void Ri6Editor::showFaders(int i, float c)
{
    for (KoMeterSlider* fader : faderList())
        if (fader->paramIndex == i)
            fader->setValue(std::clamp(c, 0.0f, 1.0f));
    if (KoEditText* text = valueTextFor(i))
    {
        const FxUIParam* view = processor.getHostParameter(i)->param;
        char buf[128] = {};
        view->MapParamToDisplayText(view->MapCtlToParam(c), buf, (int)sizeof(buf));
        text->setText(buf);
    }
}

void Ri6Editor::showToggle(int i, float c)
{
    for (size_t j = 0; j < toggles.size() && j < (size_t)kRi6NumToggles; ++j)
    {
        if (gButtonDefTab[j].param != i)
            continue;
        toggles[j]->setToggleState(c != 0.0f, juce::dontSendNotification);
        if (j == (size_t)kRi6AutoReleaseRow)
        {
            const bool manual = c == 0.0f;
            releaseFader->interactive = manual;
            releaseFader->alpha = manual ? 1.0f : kDimmedAlpha;
            releaseFader->repaint();
            if (KoEditText* text = valueTextFor(kRi6Release))
                text->setVisible(manual);
        }
        return;
    }
}

void Ri6Editor::showBypass(float c)
{
    toolbar->bypassButton.setToggleState(c == 0.0f, juce::dontSendNotification);
}

//==============================================================================
void Ri6Editor::meterSliderValueChanged(KoMeterSlider* f)
{
    const float v = f->inverted ? 1.0f - f->value : f->value;
    processor.setCtlValueNotifyingHost(f->paramIndex, v);
    parameterChanged(f->paramIndex);
}

void Ri6Editor::meterSliderDragStarted(KoMeterSlider* f)
{
    if (f->paramIndex < 0)
        return;
    processor.gestureList.add(f->paramIndex);
    processor.beginChangeGesture();
}

void Ri6Editor::meterSliderDragEnded(KoMeterSlider*)
{
    processor.endChangeGesture();
}

void Ri6Editor::buttonClicked(juce::Button* b)
{
    for (size_t t = 0; t < toggles.size() && t < (size_t)kRi6NumToggles; ++t)
        if (toggles[t].get() == b)
        {
            // What the controls that depend on it show follows on the next
            // tick, when the polling sees the new value.
            processor.setCtlValueNotifyingHost(gButtonDefTab[t].param,
                                               b->getToggleState() ? 1.0f : 0.0f);
            return;
        }
    const bool down = juce::ModifierKeys::currentModifiers.isShiftDown();
    for (size_t r = 0; r < selectorButtons.size(); ++r)
        if (selectorButtons[r].get() == b)
        {
            // A step starts from the value the host parameter holds, which
            // may be a render-thread write the view has not taken yet.
            processor.syncParamValue(selectorTexts[r]->paramIndex);
            selectorTexts[r]->step(!down);
        }
}
