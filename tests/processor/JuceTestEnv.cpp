// JUCE's message manager for every processor test: timers, change messages
// and the parameter code expect one, on the thread that runs the tests.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
class JuceEnvironment : public testing::Environment
{
public:
    void SetUp() override { juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce_.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};

testing::Environment* const gJuceEnvironment =
    testing::AddGlobalTestEnvironment(new JuceEnvironment);
} // namespace
