#pragma once

// Running JUCE's message loop from a test, for the timers, the paints and the
// hosts' messages to arrive. For JUCE tests on the message thread.

#include <juce_events/juce_events.h>

#include <functional>

// Runs the message loop for ms milliseconds.
inline void Pump(int ms = 100)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

// Runs the message loop until done() holds, for at most maxMs; done()'s last
// answer. Timers and paints run meanwhile, however late a loaded machine lets
// them.
inline bool PumpUntil(const std::function<bool()>& done, int maxMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)maxMs;
    while (!done() && juce::Time::getMillisecondCounter() < end)
        Pump(5);
    return done();
}
