#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

// A play head whose report the test sets before each block.
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    juce::Optional<PositionInfo> info;

    void Report(bool playing, int64_t pos)
    {
        PositionInfo p;
        p.setIsPlaying(playing);
        p.setTimeInSamples(pos);
        info = p;
    }
};
