#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KoEditor;

// A transparent click area over a group of peak readouts: a press asks the
// editor to reset the group's readouts (KoEditor::resetPeakText).
class KoPeakResetCtl : public juce::Component
{
public:
    KoPeakResetCtl(KoEditor& editor, int index);

    void paint(juce::Graphics&) override {}
    void mouseDown(const juce::MouseEvent& e) override;

    KoEditor& editor;
    const int index;
};
