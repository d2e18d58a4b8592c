// The environment of the tests that show a window: the window manager's
// atoms on the X server, then JUCE's message manager.
#include "XWmAtoms.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
class DisplayEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        display_ = XWmAtomsOpen();
        juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override
    {
        juce_.reset();
        XWmAtomsClose(display_);
    }

private:
    void* display_ = nullptr;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};

testing::Environment* const gDisplayEnvironment =
    testing::AddGlobalTestEnvironment(new DisplayEnvironment);
} // namespace
