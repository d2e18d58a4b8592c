#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class KoDocumentOpener;

// Opens the user manual with the desktop's document opener. Logs
// "doOpenManual". When the manual is missing, or the opener cannot be started
// or fails (which it may tell later, through opener's timer), failed gets a
// message for the user that says why and where the manual is expected.
void KoOpenUserManual(const juce::File& manual, KoDocumentOpener& opener,
                      std::function<void(const juce::String& message)> failed);
