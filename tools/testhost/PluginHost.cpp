/*
 * Loads a VST3 or LV2 bundle through JUCE's plug-in hosting and drives the instance for a
 * command-line host. The order the host follows is Load, then PluginHostPrepare, then parameter
 * changes, then PluginHostSettle, then PluginHostProcess. PluginHostPrepare leaves the plug-in
 * unprepared when it refuses a layout, so the caller can try another.
 */
#include "PluginHost.h"

PluginHost::PluginHost()
{
    formats.addFormat(new juce::VST3PluginFormat());
    formats.addFormat(new juce::LV2PluginFormat());
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::Load(const juce::File& bundle, double rate,
                                                            int block, juce::String& error)
{
    if (!bundle.isDirectory())
    {
        error = "no plug-in bundle at " + bundle.getFullPathName();
        return nullptr;
    }

    juce::AudioPluginFormat* format = nullptr;
    juce::String identifier;
    const auto ext = bundle.getFileExtension().toLowerCase();
    for (auto* f : formats.getFormats())
    {
        // The format follows the bundle's extension in any letter case: a VST3 loads by its path,
        // an LV2 by the URI in its manifest.
        if (ext == ".vst3" && f->getName() == "VST3")
        {
            format = f;
            identifier = bundle.getFullPathName();
        }
        else if (ext == ".lv2" && f->getName() == "LV2")
        {
            format = f;
            identifier = PluginHostLv2Uri(bundle);
        }
    }
    // An LV2 bundle whose manifest names no plug-in ends here too, with an empty identifier.
    if (format == nullptr || identifier.isEmpty())
    {
        error = "not a VST3 or LV2 bundle: " + bundle.getFullPathName();
        return nullptr;
    }

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile(types, identifier);
    if (types.isEmpty() && ext == ".lv2")
    {
        // LV2 plug-ins are known by URI once their folder has been read; the
        // default folders (~/.lv2 and the system ones) are read at start.
        format->searchPathsForPlugins(
            juce::FileSearchPath(bundle.getParentDirectory().getFullPathName()), false, false);
        format->findAllTypesForFile(types, identifier);
    }
    if (types.isEmpty())
    {
        error = "no plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }
    // Only the first type the bundle describes is loaded.
    return formats.createPluginInstance(*types[0], rate, block, error);
}

namespace
{
void ProcessSilence(juce::AudioPluginInstance& plugin, int block)
{
    // The buffer is sized by the output channels; after PluginHostPrepare the input bus has the
    // same set, so it fits both.
    juce::AudioBuffer<float> silence(plugin.getTotalNumOutputChannels(), block);
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock(silence, midi);
}
} // namespace

bool PluginHostPrepare(juce::AudioPluginInstance& plugin, int numChannels, double rate, int block)
{
    // Any count other than 1 asks for stereo.
    const auto set =
        numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    if (!plugin.setBusesLayout(layout))
        return false;
    plugin.setRateAndBufferSizeDetails(rate, block);
    plugin.prepareToPlay(rate, block);
    // An LV2 plug-in reports its latency through a port that is written when
    // it runs: like a DAW, run one silent block to learn it. It also takes
    // the host's first parameter values.
    ProcessSilence(plugin, block);
    return true;
}

void PluginHostSettle(juce::AudioPluginInstance& plugin, int block)
{
    ProcessSilence(plugin, block);
    // The first silent block runs with the values just set. The message loop then gets up to 200
    // ms to handle what is queued on the message thread, and a second block runs after that.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    ProcessSilence(plugin, block);
}

void PluginHostProcess(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer,
                       int block)
{
    juce::MidiBuffer midi;
    const int numChannels = buffer.getNumChannels();
    for (int pos = 0; pos < buffer.getNumSamples(); pos += block)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 run as 512 then 488. The
        // view points into buffer, so the plug-in processes it in place.
        const int n = std::min(block, buffer.getNumSamples() - pos);
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), numChannels, pos, n);
        midi.clear();
        plugin.processBlock(view, midi);
    }
}

juce::AudioProcessorParameter* PluginHostFindParameter(juce::AudioPluginInstance& plugin,
                                                       const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName(1024) == name)
            return p;
    return nullptr;
}

float PluginHostPeak(const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = std::max(peak, buffer.getMagnitude(c, 0, buffer.getNumSamples()));
    return peak;
}

juce::String PluginHostLv2Uri(const juce::File& bundle)
{
    juce::StringArray lines;
    bundle.getChildFile("manifest.ttl").readLines(lines);
    // Only a subject in angle brackets directly followed by a line starting "a lv2:Plugin" is
    // recognised, so "<urn:x>" gives urn:x. A missing manifest reads no lines and gives an empty
    // string.
    for (int i = 0; i + 1 < lines.size(); ++i)
    {
        const auto subject = lines[i].trim();
        if (subject.startsWithChar('<') && subject.endsWithChar('>') &&
            lines[i + 1].trim().startsWith("a lv2:Plugin"))
            return subject.substring(1, subject.length() - 1);
    }
    return {};
}
