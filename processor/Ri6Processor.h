#pragma once

#include "KoProcessor.h"

// The Brimline 6 processor: one stereo (or mono) bus each way, the product's
// configuration, its editor and its state block.
class Ri6Processor : public KoProcessor
{
public:
    Ri6Processor();
    // For tests and other products' tooling: the same processor made with
    // another configuration.
    explicit Ri6Processor(KoProcessorConfig* config);

    juce::StringArray getAlternateDisplayNames() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // The state block: each host parameter's normalised value as a 32-bit
    // little-endian float, in parameter order, nothing else.
    void getStateInformation(juce::MemoryBlock& block) override;
    // A block of any other size is ignored; a value that is not a finite
    // number is skipped, the others are limited to 0..1.
    void setStateInformation(const void* data, int size) override;

private:
    static BusesProperties Ri6Buses();
};
