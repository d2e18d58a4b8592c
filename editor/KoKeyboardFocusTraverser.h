#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's focus traverser: JUCE's keyboard traverser, except that it
// names no component to focus by default, so that opening the editor or
// entering it puts the focus on no value text.
class KoKeyboardFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getDefaultComponent(juce::Component* parent) override;
};
