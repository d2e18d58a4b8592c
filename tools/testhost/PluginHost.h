#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a plug-in bundle the way a DAW does, through JUCE's own VST3 and LV2
// hosting, and runs audio through it. All calls belong on the message thread
// except Process, which a test may run on a thread of its own.
class PluginHost
{
public:
    PluginHost();

    // The plug-in in a VST3 bundle (".vst3" folder) or an LV2 bundle (".lv2"
    // folder, whose manifest names the plug-in's URI), instantiated for the
    // rate and block size but not yet prepared. Null with error set when it
    // cannot be loaded.
    std::unique_ptr<juce::AudioPluginInstance> Load(const juce::File& bundle, double rate,
                                                    int block, juce::String& error);

    juce::AudioPluginFormatManager formats;
};

// Applies a mono or stereo layout (same on input and output), prepares the
// instance and runs one silent block, which gives an LV2 plug-in the chance
// to report its latency; false when the plug-in refuses the layout.
bool PluginHostPrepare(juce::AudioPluginInstance& plugin, int numChannels, double rate, int block);

// Lets parameter changes settle as they would in a DAW that has been running
// a moment: a silent block hands them to the plug-in, the message loop runs
// (a plug-in may apply some of them, and report a new latency, from there),
// and a second silent block brings the plug-in's latency report back.
void PluginHostSettle(juce::AudioPluginInstance& plugin, int block);

// Runs the buffer through the plug-in in place, in blocks of at most block
// samples, the way a host's render callback does.
void PluginHostProcess(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer,
                       int block);

// The host parameter of that name, or null.
juce::AudioProcessorParameter* PluginHostFindParameter(juce::AudioPluginInstance& plugin,
                                                       const juce::String& name);

// The largest absolute sample of all channels.
float PluginHostPeak(const juce::AudioBuffer<float>& buffer);

// The URI of the first plug-in that an LV2 bundle's manifest declares, or "".
juce::String PluginHostLv2Uri(const juce::File& bundle);
