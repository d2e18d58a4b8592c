// Command-line host: loads an installed (or any) VST3 or LV2 bundle of the
// plug-in as a DAW does, runs a WAV file or a built-in loud test signal
// through it with parameters set by name, writes the result and prints the
// peak levels and the latency the plug-in reports.
#include "EffectUnits.h"
#include "PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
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
                "  --in FILE.wav       a mono or stereo WAV to process (default: a built-in\n"
                "                      loud test signal); a plug-in that takes stereo only\n"
                "                      gets a mono file on both inputs\n"
                "  --out FILE.wav      where the result goes (default ./brimline-out.wav)\n"
                "  --rate HZ           sample rate of the test signal, 8000 to 192000\n"
                "                      (default 48000)\n"
                "  --seconds S         length of the test signal (default 4)\n"
                "  --block N           samples per processing call (default 512)\n"
                "  --set NAME=VALUE    set a parameter before processing; VALUE in the\n"
                "                      parameter's units or one of its choices (\"Bits=16\",\n"
                "                      \"Threshold=-12\"), or @X for a normalised value 0..1,\n"
                "                      the same for VST3 and LV2; may be repeated\n"
                "  --list              print the parameters and their values, then stop\n");
}

// The lowest and highest rate of the test signal: the plug-in runs at no rate
// above the highest, and its noise shapes are made for none below the lowest.
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 192000.0;

// Reads the arguments into o; the reason they cannot be used, or "".
juce::String Parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--list")
        {
            o.list = true;
            continue;
        }
        const bool known = arg == "--format" || arg == "--plugin" || arg == "--in" ||
                           arg == "--out" || arg == "--rate" || arg == "--seconds" ||
                           arg == "--block" || arg == "--set";
        if (!known)
            return "unknown option \"" + arg + "\"";
        if (i + 1 >= argc)
            return arg + " needs a value";
        const juce::String value(argv[++i]);
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        if (arg == "--format")
            o.format = value.toLowerCase();
        else if (arg == "--plugin")
            o.plugin = cwd.getChildFile(value);
        else if (arg == "--in")
            o.input = cwd.getChildFile(value);
        else if (arg == "--out")
            o.output = cwd.getChildFile(value);
        else if (arg == "--rate")
            o.rate = value.getDoubleValue();
        else if (arg == "--seconds")
            o.seconds = value.getDoubleValue();
        else if (arg == "--block")
            o.block = value.getIntValue();
        else
            o.sets.add(value);
    }
    if (o.format != "vst3" && o.format != "lv2")
        return "--format takes vst3 or lv2, not \"" + o.format + "\"";
    if (!(o.rate >= kMinRate && o.rate <= kMaxRate))
        return "--rate " + juce::String(o.rate, 0) + " Hz: the test signal runs at " +
               juce::String(kMinRate, 0) + " to " + juce::String(kMaxRate, 0) +
               " Hz, as the plug-in does (it refuses higher rates, and its noise shapes are made "
               "for none lower); a WAV file given with --in keeps its own rate";
    if (o.block <= 0)
        return "--block takes a number of samples from 1 up";
    if (!(o.seconds > 0.0))
        return "--seconds takes a length above 0";
    if (o.plugin == juce::File())
        o.plugin = o.format == "vst3" ? juce::File("~/.vst3").getChildFile(BRIMLINE_DEFAULT_VST3)
                                      : juce::File("~/.lv2").getChildFile(BRIMLINE_DEFAULT_LV2);
    return {};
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
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(stream.release(), true));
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

// A peak level as the user reads it.
juce::String PeakText(float v)
{
    return v > 0.0f ? juce::String::formatted("%+.2f dBFS", 20.0 * std::log10(v))
                    : juce::String("silence");
}

// The texts of a discrete parameter's steps. JUCE's VST3 hosting lists none
// itself, but names each step when asked.
juce::StringArray Choices(const juce::AudioProcessorParameter& p)
{
    auto choices = p.getAllValueStrings();
    const int steps = p.getNumSteps();
    if (choices.isEmpty() && p.isDiscrete() && steps >= 2 && steps <= 1000)
        for (int i = 0; i < steps; ++i)
            choices.add(p.getText((float)i / (float)(steps - 1), 1024));
    return choices;
}

// The one of choices that text names, exactly or in other letter case, as
// the parameter names it; "" when it names none.
juce::String Choice(const juce::StringArray& choices, const juce::String& text)
{
    for (const auto& c : choices)
        if (c == text)
            return c;
    for (const auto& c : choices)
        if (c.equalsIgnoreCase(text))
            return c;
    return {};
}

bool StartsWithNumber(const juce::String& text)
{
    const auto t = text.trimStart();
    const int from = t.startsWithChar('-') || t.startsWithChar('+') ? 1 : 0;
    const auto first = t[from];
    return juce::CharacterFunctions::isDigit(first) ||
           (first == '.' && juce::CharacterFunctions::isDigit(t[from + 1]));
}

bool IsLv2(const juce::AudioPluginInstance& plugin)
{
    return plugin.getPluginDescription().pluginFormatName == "LV2";
}

// Sets the parameter that "NAME=VALUE" names: VALUE one of its choices, a
// number in its units or @X, a normalised value 0..1. Both formats take the
// same values: where JUCE's LV2 hosting knows only 0..1, the plug-in's own
// units are mapped here.
bool ApplySetting(juce::AudioPluginInstance& plugin, const EffectUnits& units,
                  const juce::String& setting)
{
    const auto name = setting.upToFirstOccurrenceOf("=", false, false).trim();
    const auto value = setting.fromFirstOccurrenceOf("=", false, false).trim();
    auto* p = PluginHostFindParameter(plugin, name);
    if (p == nullptr)
    {
        std::fprintf(stderr, "brimline-host: no parameter \"%s\" (--list names them)\n",
                     name.toRawUTF8());
        return false;
    }
    const auto choices = Choices(*p);
    const auto choice = Choice(choices, value);
    const bool normalised = value.startsWithChar('@') && StartsWithNumber(value.substring(1));
    // A parameter of named steps takes only those names: a mistyped one that
    // starts with a digit ("48 kHz Shape2") must not be read as a number.
    if (choice.isEmpty() && !normalised && !choices.isEmpty())
    {
        std::fprintf(stderr,
                     "brimline-host: \"%s\" is none of the choices of \"%s\": %s, or @X (0..1)\n",
                     value.toRawUTF8(), name.toRawUTF8(), choices.joinIntoString(", ").toRawUTF8());
        return false;
    }
    if (choice.isEmpty() && !normalised && !StartsWithNumber(value))
    {
        std::fprintf(stderr,
                     "brimline-host: \"%s\" is no value of \"%s\": give a number in its units, "
                     "one of its choices or @X (0..1)\n",
                     value.toRawUTF8(), name.toRawUTF8());
        return false;
    }
    const bool viaUnits = IsLv2(plugin) && choice.isEmpty() && !normalised;
    if (viaUnits && !units.Knows(name))
    {
        std::fprintf(stderr, "brimline-host: LV2 takes \"%s\" as @X (0..1) or one of its choices\n",
                     name.toRawUTF8());
        return false;
    }
    const float v = normalised            ? value.substring(1).getFloatValue()
                    : choice.isNotEmpty() ? p->getValueForText(choice)
                    : viaUnits            ? units.ToNormalised(name, value)
                                          : p->getValueForText(value);
    p->setValue(juce::jlimit(0.0f, 1.0f, v));
    return true;
}

void List(juce::AudioPluginInstance& plugin, const EffectUnits& units)
{
    for (auto* p : plugin.getParameters())
    {
        const auto name = p->getName(64);
        const auto text = IsLv2(plugin) && units.Knows(name)
                              ? units.ToText(name, p->getValue())
                              : (p->getText(p->getValue(), 64) + " " + p->getLabel()).trimEnd();
        std::printf("  %-16s %s\n", name.toRawUTF8(), text.toRawUTF8());
    }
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
    // A plug-in with stereo ports only (the LV2) gets a mono file as a DAW's
    // mono track can feed it: the one channel on both inputs. The left output
    // is written back.
    const int fileChannels = audio.getNumChannels();
    int channels = fileChannels;
    if (!PluginHostPrepare(*plugin, channels, rate, o.block))
    {
        if (channels == 1 && PluginHostPrepare(*plugin, 2, rate, o.block))
            channels = 2;
        else
        {
            std::fprintf(stderr, "brimline-host: the plug-in refuses %d channels\n", channels);
            return 1;
        }
    }
    const EffectUnits units;
    for (const auto& s : o.sets)
        if (!ApplySetting(*plugin, units, s))
            return 1;
    PluginHostSettle(*plugin, o.block);

    std::printf("plug-in:     %s (%s) from %s\n", plugin->getName().toRawUTF8(),
                plugin->getPluginDescription().pluginFormatName.toRawUTF8(),
                o.plugin.getFullPathName().toRawUTF8());
    if (o.list)
    {
        List(*plugin, units);
        return 0;
    }

    // A DAW compensates the reported latency: run that many samples more and
    // drop them from the front, so the result lines up with the input.
    const int latency = plugin->getLatencySamples();
    const int n = audio.getNumSamples();
    juce::AudioBuffer<float> work(channels, n + latency);
    work.clear();
    for (int c = 0; c < channels; ++c)
        work.copyFrom(c, 0, audio, std::min(c, fileChannels - 1), 0, n);
    PluginHostProcess(*plugin, work, o.block);
    plugin->releaseResources();

    juce::AudioBuffer<float> result(work.getArrayOfWritePointers(), fileChannels, latency, n);
    std::printf("signal:      %s, %d channel(s), %.0f Hz, %.2f s, blocks of %d\n",
                o.input == juce::File() ? "built-in test signal"
                                        : o.input.getFullPathName().toRawUTF8(),
                fileChannels, rate, n / rate, o.block);
    if (channels != fileChannels)
        std::printf("layout:      the plug-in takes stereo only: the mono signal went to both "
                    "inputs, the left output is written\n");
    if (rate > kMaxRate)
        std::printf("note:        the plug-in runs at rates up to %.0f Hz; at %.0f Hz a new "
                    "instance %s (see the user manual)\n",
                    kMaxRate, rate,
                    channels == 1 ? "on a mono track stays silent"
                                  : "keeps running as set up for 48000 Hz");
    std::printf("latency:     %d samples (%.2f ms)\n", latency, 1000.0 * latency / rate);
    std::printf("input peak:  %s\n", PeakText(PluginHostPeak(audio)).toRawUTF8());
    std::printf("output peak: %s\n", PeakText(PluginHostPeak(result)).toRawUTF8());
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
    const juce::String problem = Parse(argc, argv, o);
    if (problem.isNotEmpty())
    {
        std::fprintf(stderr, "brimline-host: %s\n", problem.toRawUTF8());
        Usage();
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    return Run(o);
}
