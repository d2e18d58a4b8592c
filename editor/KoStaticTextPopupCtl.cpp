/*
 * Shows a stepped value and changes it by menu or by single steps, either for a host parameter or,
 * with a negative index, for a list of names. Steps run 0..n above the parameter's minimum. When
 * useStepMap is set, menu positions map to steps through stepMap, and stepEnabled gates each
 * position. mouseDown shows the menu from buildMenu and passes the result to chooseMenuItem, while
 * step moves with wrap-round. Both then call updateText and sendChangeMessage. Parameter reads and
 * display text are taken under the processor's callbackLock.
 */
#include "KoStaticTextPopupCtl.h"

#include "KoProcessor.h"
#include "fx/FxUIParam.h"

#include <algorithm>
#include <cmath>

namespace
{
// The control value of step s of n; a parameter with a single step has only 0.
float StepCtl(int s, int n)
{
    // For example, step 2 of n = 4 gives 0.5.
    return n > 0 ? (float)s / (float)n : 0.0f;
}
} // namespace

KoStaticTextPopupCtl::KoStaticTextPopupCtl(KoFontStrip* f, KoProcessor& p, int index)
    : KoStaticText(f), processor(&p), paramIndex(index)
{
    setHJust(1);
    setVJust(1);
    int lo, n, cur;
    // One enabled entry is added per step 0..n. In name mode range fails, so stepEnabled stays
    // empty, and enabledAt is false everywhere until it is filled.
    if (range(lo, n, cur))
        stepEnabled.insertMultiple(0, true, n + 1);
}

bool KoStaticTextPopupCtl::range(int& lo, int& n, int& cur) const
{
    auto* hp = paramIndex >= 0 ? processor->getHostParameter(paramIndex) : nullptr;
    if (hp == nullptr)
        return false;
    // Re-creation of the effect initialises the views afresh under this lock.
    const juce::ScopedLock sl(processor->callbackLock);
    const FxUIParam* fp = hp->param;
    lo = (int)fp->GetMin();
    // For example, a minimum of 1 and a maximum of 5 give lo = 1 and n = 4.
    n = (int)fp->GetMax() - lo;
    if (n < 0)
        return false;
    const float v = std::clamp(fp->GetValue(), fp->GetMin(), fp->GetMax());
    // The value is clamped and then truncated. For example, 3.7 with lo = 1 gives cur = 2.
    cur = std::clamp((int)v - lo, 0, n);
    return true;
}

int KoStaticTextPopupCtl::stepAt(int i) const
{
    if (!useStepMap)
        return i;
    // A position outside the map gives step 0.
    return i >= 0 && i < stepMap.size() ? stepMap[i] : 0;
}

int KoStaticTextPopupCtl::positionOf(int s) const
{
    // indexOf gives -1 for a step not in the map, so that step is neither ticked nor found.
    return useStepMap ? stepMap.indexOf(s) : s;
}

juce::String KoStaticTextPopupCtl::stepLabel(int s, int n) const
{
    const FxUIParam* fp = processor->getHostParameter(paramIndex)->param;
    const juce::ScopedLock sl(processor->callbackLock);
    char buf[128] = {};
    fp->MapParamToDisplayText(fp->MapCtlToParam(StepCtl(s, n)), buf, sizeof(buf));
    return buf;
}

juce::PopupMenu KoStaticTextPopupCtl::buildMenu() const
{
    juce::PopupMenu menu;
    if (paramIndex < 0)
    {
        // A negative selectedName means the name list is not in use, and the menu stays empty.
        if (selectedName < 0)
            return menu;
        for (int i = 0; i < names.size(); ++i)
        {
            const int s = stepAt(i);
            menu.addItem(i + 1, s >= 0 && s < names.size() ? names[s] : juce::String(),
                         enabledAt(i), i == selectedName);
        }
        return menu;
    }
    int lo, n, cur;
    if (!range(lo, n, cur))
        return menu;
    const int ticked = positionOf(cur);
    for (int i = 0; i <= n; ++i)
    {
        const juce::String label = stepLabel(stepAt(i), n);
        // An empty display text ends the list early.
        if (label.isEmpty())
            break;
        menu.addItem(i + 1, label, enabledAt(i), i == ticked);
    }
    return menu;
}

void KoStaticTextPopupCtl::chooseMenuItem(int result)
{
    if (result < 1)
        return;
    // Menu ids are positions + 1.
    const int s = stepAt(result - 1);
    if (paramIndex < 0)
    {
        if (selectedName < 0)
            return;
        selectedName = s;
    }
    else
    {
        int lo, n, cur;
        if (!range(lo, n, cur))
            return;
        // This sets the normalised control value s / n, whereas step sets the plain value lo + s.
        processor->setCtlValueNotifyingHost(paramIndex, StepCtl(s, n));
    }
    updateText();
    sendChangeMessage();
}

void KoStaticTextPopupCtl::mouseDown(const juce::MouseEvent&)
{
    int lo, n, cur;
    if (paramIndex < 0 ? selectedName < 0 : !range(lo, n, cur))
        return;
    const int ticked = paramIndex < 0 ? selectedName : positionOf(cur);
    // The menu runs its own loop: the editor may be closed meanwhile.
    const juce::Component::SafePointer<KoStaticTextPopupCtl> alive(this);
    // The current position's id, ticked + 1, is passed as the item to select when the menu opens.
    const int result = buildMenu().showAt(this, ticked + 1);
    if (alive != nullptr)
        chooseMenuItem(result);
}

void KoStaticTextPopupCtl::step(bool up)
{
    int lo = 0, n = 0, p = 0;
    if (paramIndex < 0)
    {
        if (selectedName < 0 || names.isEmpty())
            return;
        n = names.size() - 1;
        // A selected name missing from stepMap gives -1, so stepping up moves to position 0.
        p = useStepMap ? stepMap.indexOf(selectedName) : selectedName;
    }
    else
    {
        int cur;
        if (!range(lo, n, cur))
            return;
        p = positionOf(cur);
    }
    // One full cycle at most: with no step enabled nothing changes.
    int tries = n + 1;
    do
    {
        p = up ? (p >= n ? 0 : p + 1) : (p <= 0 ? n : p - 1);
    } while (!enabledAt(p) && --tries > 0);
    // After a full cycle that found nothing enabled, p is disabled, and nothing is sent.
    if (!enabledAt(p))
        return;
    const int s = stepAt(p);
    if (paramIndex < 0)
        selectedName = s;
    else
        processor->setParamValueNotifyingHost(paramIndex, (float)(lo + s));
    updateText();
    sendChangeMessage();
}

void KoStaticTextPopupCtl::updateText()
{
    juce::String t;
    if (paramIndex < 0)
    {
        if (selectedName < 0)
            return;
        // An index past the list shows empty text.
        t = selectedName < names.size() ? names[selectedName] : juce::String();
    }
    else
    {
        auto* hp = processor->getHostParameter(paramIndex);
        if (hp == nullptr)
            return;
        const juce::ScopedLock sl(processor->callbackLock);
        char buf[128] = {};
        // The stored control value is mapped back to the parameter's value and then to its display
        // text.
        hp->param->MapParamToDisplayText(hp->param->MapCtlToParam(hp->getValue()), buf,
                                         sizeof(buf));
        t = buf;
    }
    // The component repaints only when the text actually changed.
    if (t != text)
    {
        text = t;
        repaint();
    }
}
