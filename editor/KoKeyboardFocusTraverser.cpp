/*
 * Only the default choice is overridden; traversal order stays JUCE's own.
 */
#include "KoKeyboardFocusTraverser.h"

juce::Component* KoKeyboardFocusTraverser::getDefaultComponent(juce::Component*)
{
    return nullptr;
}
