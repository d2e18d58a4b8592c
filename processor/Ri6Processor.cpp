/*
 * Builds the product's processor on the framework's KoProcessor: one stereo bus each way,
 * Ri6ProcessorConfig unless another configuration is given, Ri6Editor as its editor, and a state
 * block of raw normalised values. getStateInformation writes one 4-byte little-endian float per
 * host parameter. setStateInformation reads the same layout back inside a host-call scope and
 * reports the restored values. It ends with onSetStateInformation whether or not the block was
 * accepted.
 */
#include "Ri6Processor.h"

#include "Ri6Editor.h"
#include "Ri6ProcessorConfig.h"
#include "log/KoLog.h"

#include <cmath>
#include <cstring>

juce::AudioProcessor::BusesProperties Ri6Processor::Ri6Buses()
{
    return juce::AudioProcessor::BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

Ri6Processor::Ri6Processor() : Ri6Processor(new Ri6ProcessorConfig()) {}

Ri6Processor::Ri6Processor(KoProcessorConfig* c) : KoProcessor(Ri6Buses(), c)
{
    initializeProcessor();
}

juce::StringArray Ri6Processor::getAlternateDisplayNames() const
{
    return {"RI6", "BrmLin6"};
}

juce::AudioProcessorEditor* Ri6Processor::createEditor()
{
    return new Ri6Editor(*this);
}

void Ri6Processor::getStateInformation(juce::MemoryBlock& block)
{
    if (gKoLogLevel >= 3)
        KoLog3("KoProcessor", "getRawStateInformation");
    const int n = getNumParam();
    // Four bytes per parameter: for example, 10 parameters give a 40-byte block.
    block.setSize((size_t)n * 4);
    auto* bytes = static_cast<char*>(block.getData());
    for (int i = 0; i < n; ++i)
    {
        const float v = getHostParameter(i)->getValue();
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        // The bits are swapped only on big-endian machines, so the block has the same
        // little-endian layout on every platform.
        bits = juce::ByteOrder::swapIfBigEndian(bits);
        std::memcpy(bytes + 4 * i, &bits, 4);
    }
}

void Ri6Processor::setStateInformation(const void* data, int size)
{
    const KoHostCallScope hostCall(*this);
    if (gKoLogLevel >= 3)
        KoLog3("KoProcessor", "setRawStateInformation, size %d", size);
    const int n = getNumParam();
    // Only exactly n × 4 bytes is read; a shorter or longer block, or no data, changes no
    // parameter.
    if (data == nullptr || size != n * 4)
    {
        if (gKoLogLevel >= 2)
            KoLog2("KoProcessor", "setRawStateInformation: unexpected state size %d", size);
    }
    else
    {
        const auto* bytes = static_cast<const char*>(data);
        for (int i = 0; i < n; ++i)
        {
            uint32_t bits;
            std::memcpy(&bits, bytes + 4 * i, 4);
            bits = juce::ByteOrder::swapIfBigEndian(bits);
            float v;
            std::memcpy(&v, &bits, 4);
            // A NaN or infinity leaves that parameter as it was; a finite 1.5 is stored as 1 and
            // -0.2 as 0.
            if (std::isfinite(v))
                getHostParameter(i)->setValue(juce::jlimit(0.0f, 1.0f, v));
        }
        reportRestoredValues();
    }
    onSetStateInformation();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Ri6Processor();
}
