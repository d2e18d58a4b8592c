#pragma once

#include "KoStaticText.h"

class KoProcessor;

// A stepped value text: a click opens a menu of every step of its parameter,
// and the selector buttons beside it move it one step up or down, wrapping
// round. With a negative parameter index it steps through a list of names
// instead. After a choice or a step it sends a change message.
class KoStaticTextPopupCtl : public KoStaticText, public juce::ChangeBroadcaster
{
public:
    KoStaticTextPopupCtl(KoFontStrip* font, KoProcessor& processor, int paramIndex);

    // Moves one enabled step up or down, wrapping round, and sends the new
    // value to the processor. Nothing happens when no step is enabled.
    virtual void step(bool up);
    // Shows the parameter's current value (or the selected name).
    void updateText();

    // The menu of all steps, the current one ticked; id = position + 1.
    juce::PopupMenu buildMenu() const;
    // Applies the menu's result; below 1 (dismissed) changes nothing.
    void chooseMenuItem(int result);
    void mouseDown(const juce::MouseEvent& e) override;

    KoProcessor* processor;
    int paramIndex;
    bool useStepMap = false;
    juce::Array<int> stepMap;
    juce::Array<bool> stepEnabled;
    juce::StringArray names;
    int selectedName = -1;

private:
    // Parameter mode: lowest value, number of steps above it and the current
    // step; false when the parameter does not exist.
    bool range(int& lo, int& n, int& cur) const;
    // The step at menu position i.
    int stepAt(int i) const;
    // The menu position of step s, -1 when none.
    int positionOf(int s) const;
    bool enabledAt(int i) const { return i >= 0 && i < stepEnabled.size() && stepEnabled[i]; }
    juce::String stepLabel(int s, int n) const;
};
