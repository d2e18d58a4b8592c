// Command-line host: loads an installed (or any) VST3 or LV2 bundle of the
// plug-in as a DAW does, runs a WAV file or a built-in loud test signal
// through it with parameters set by name, writes the result and prints the
// peak levels and the latency the plug-in reports.
#include "PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>

namespace
{
struct Options
{
    juce::String format = "vst3";
    juce::File plugin;
    juce::File input;
    juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile("brimline-out.wav");
    double rate = 48000.0;
    int block = 512;
    double seconds = 4.0;
    juce::StringArray sets;
    bool list = false;
};

void Usage()
{
    std::printf("usage: brimline-host [options]\n"
                "  --format vst3|lv2   which installed bundle to load (default vst3)\n"
                "  --plugin PATH       a .vst3 or .lv2 bundle (default: the installed one,\n"
                "                      ~/.vst3/" BRIMLINE_DEFAULT_VST3
                " or ~/.lv2/" BRIMLINE_DEFAULT_LV2 ")\n"
                "  --in FILE.wav       audio to process (default: a built-in loud test signal)\n"
                "  --out FILE.wav      where the result goes (default ./brimline-out.wav)\n"
                "  --rate HZ           sample rate of the test signal (default 48000)\n"
                "  --seconds S         length of the test signal (default 4)\n"
                "  --block N           samples per processing call (default 512)\n"
                "  --set NAME=VALUE    set a parameter before processing; VALUE in the\n"
                "                      parameter's units or one of its choices (\"Bits=16\",\n"
                "                      \"Threshold=-12\"), or @X for a normalised value 0..1;\n"
                "                      may be repeated\n"
                "  --list              print the parameters and their values, then stop\n");
}

bool Parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--list")
            o.list = true;
        else if (!hasValue)
            return false;
        else if (arg == "--format")
            o.format = juce::String(argv[++i]).toLowerCase();
        else if (arg == "--plugin")
            o.plugin = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
        else if (arg == "--in")
            o.input = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
        else if (arg == "--out")
            o.output = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
        else if (arg == "--rate")
            o.rate = juce::String(argv[++i]).getDoubleValue();
        else if (arg == "--seconds")
            o.seconds = juce::String(argv[++i]).getDoubleValue();
        else if (arg == "--block")
            o.block = juce::String(argv[++i]).getIntValue();
        else if (arg == "--set")
            o.sets.add(argv[++i]);
        else
            return false;
    }
    if (o.format != "vst3" && o.format != "lv2")
        return false;
    if (o.plugin == juce::File())
        o.plugin = o.format == "vst3" ? juce::File("~/.vst3").getChildFile(BRIMLINE_DEFAULT_VST3)
                                      : juce::File("~/.lv2").getChildFile(BRIMLINE_DEFAULT_LV2);
    return o.rate >= 8000.0 && o.rate <= 192000.0 && o.block > 0 && o.seconds > 0.0;
}

// A stereo tone that rises from -12 to +6 dBFS, with short bursts on top: far
// above any sensible ceiling, so the limiter has work to do.
juce::AudioBuffer<float> TestSignal(double rate, double seconds)
{
    const int n = (int)(rate * seconds);
    juce::AudioBuffer<float> buf(2, n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const double amp = std::pow(10.0, (-12.0 + 18.0 * i / n) / 20.0);
        const double burst = std::fmod(t, 0.5) < 0.02 ? 0.5 : 0.0;
        buf.setSample(0, i, (float)(amp * std::sin(2.0 * M_PI * 997.0 * t) + burst));
        buf.setSample(1, i, (float)(amp * std::sin(2.0 * M_PI * 1499.0 * t) - burst));
    }
    return buf;
}

bool ReadWav(const juce::File& file, juce::AudioBuffer<float>& buf, double& rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > 2)
        return false;
    buf.setSize((int)reader->numChannels, (int)reader->lengthInSamples);
    rate = reader->sampleRate;
    return reader->read(&buf, 0, (int)reader->lengthInSamples, 0, true, true);
}

bool WriteWav(const juce::File& file, const juce::AudioBuffer<float>& buf, int offset, int length,
              double rate)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), rate, (unsigned)buf.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer(buf, offset, length);
}

double Db(float v)
{
    return v > 0.0f ? 20.0 * std::log10(v) : -200.0;
}

bool ApplySetting(juce::AudioPluginInstance& plugin, const juce::String& setting)
{
    const auto name = setting.upToFirstOccurrenceOf("=", false, false).trim();
    const auto value = setting.fromFirstOccurrenceOf("=", false, false).trim();
    auto* p = PluginHostFindParameter(plugin, name);
    if (p == nullptr || value.isEmpty())
    {
        std::fprintf(stderr, "brimline-host: no parameter \"%s\" or no value\n", name.toRawUTF8());
        return false;
    }
    // JUCE's LV2 plug-ins exchange normalised values and name only their
    // choices; a number in the parameter's units would be misread there.
    const bool lv2 = plugin.getPluginDescription().pluginFormatName == "LV2";
    if (!value.startsWithChar('@') && lv2 && !p->getAllValueStrings().contains(value))
    {
        std::fprintf(stderr, "brimline-host: LV2 takes \"%s\" as @X (0..1) or one of its choices\n",
                     name.toRawUTF8());
        return false;
    }
    const float v =
        value.startsWithChar('@') ? value.substring(1).getFloatValue() : p->getValueForText(value);
    p->setValue(juce::jlimit(0.0f, 1.0f, v));
    return true;
}

int Run(const Options& o)
{
    juce::AudioBuffer<float> audio;
    double rate = o.rate;
    if (o.input != juce::File())
    {
        if (!ReadWav(o.input, audio, rate))
        {
            std::fprintf(stderr, "brimline-host: cannot read %s (mono or stereo WAV)\n",
                         o.input.getFullPathName().toRawUTF8());
            return 1;
        }
    }
    else
        audio = TestSignal(o.rate, o.seconds);

    PluginHost host;
    juce::String error;
    auto plugin = host.Load(o.plugin, rate, o.block, error);
    if (plugin == nullptr)
    {
        std::fprintf(stderr, "brimline-host: %s\n", error.toRawUTF8());
        return 1;
    }
    if (!PluginHostPrepare(*plugin, audio.getNumChannels(), rate, o.block))
    {
        std::fprintf(stderr, "brimline-host: the plug-in refuses %d channels\n",
                     audio.getNumChannels());
        return 1;
    }
    for (const auto& s : o.sets)
        if (!ApplySetting(*plugin, s))
            return 1;
    PluginHostSettle(*plugin, o.block);

    std::printf("plug-in:     %s (%s) from %s\n", plugin->getName().toRawUTF8(),
                plugin->getPluginDescription().pluginFormatName.toRawUTF8(),
                o.plugin.getFullPathName().toRawUTF8());
    if (o.list)
    {
        for (auto* p : plugin->getParameters())
            std::printf("  %-16s %s %s\n", p->getName(64).toRawUTF8(),
                        p->getText(p->getValue(), 64).toRawUTF8(), p->getLabel().toRawUTF8());
        return 0;
    }

    // A DAW compensates the reported latency: run that many samples more and
    // drop them from the front, so the result lines up with the input.
    const int latency = plugin->getLatencySamples();
    const int n = audio.getNumSamples();
    juce::AudioBuffer<float> work(audio.getNumChannels(), n + latency);
    work.clear();
    for (int c = 0; c < audio.getNumChannels(); ++c)
        work.copyFrom(c, 0, audio, c, 0, n);
    PluginHostProcess(*plugin, work, o.block);
    plugin->releaseResources();

    juce::AudioBuffer<float> result(work.getArrayOfWritePointers(), work.getNumChannels(), latency,
                                    n);
    std::printf("signal:      %s, %d channel(s), %.0f Hz, %.2f s, blocks of %d\n",
                o.input == juce::File() ? "built-in test signal"
                                        : o.input.getFullPathName().toRawUTF8(),
                audio.getNumChannels(), rate, n / rate, o.block);
    std::printf("latency:     %d samples (%.2f ms)\n", latency, 1000.0 * latency / rate);
    std::printf("input peak:  %+.2f dBFS\n", Db(PluginHostPeak(audio)));
    std::printf("output peak: %+.2f dBFS\n", Db(PluginHostPeak(result)));
    if (!WriteWav(o.output, result, 0, n, rate))
    {
        std::fprintf(stderr, "brimline-host: cannot write %s\n",
                     o.output.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf("wrote:       %s\n", o.output.getFullPathName().toRawUTF8());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!Parse(argc, argv, o))
    {
        Usage();
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    return Run(o);
}
