/*
 * Passes a press anywhere on this area to the editor, naming its readout group by index.
 */
#include "KoPeakResetCtl.h"

#include "KoEditor.h"

KoPeakResetCtl::KoPeakResetCtl(KoEditor& e, int i) : editor(e), index(i) {}

void KoPeakResetCtl::mouseDown(const juce::MouseEvent&)
{
    editor.resetPeakText(index);
}
