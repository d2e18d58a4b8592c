// The whole plug-in as a DAW runs it: the built VST3 loaded through JUCE's
// hosting, 10 s of loud programme fed in blocks, each block copied into the
// host's buffer, processed in place and copied on to the host's output. Every configuration is
// timed over seven passes and the fastest counts (the machine is shared); the figure is nanoseconds
// per frame (per stereo frame for stereo). The plain copy is the host's own floor: the same loop
// without the plug-in.
//
// With Debian's x42-plugins installed, its look-ahead limiter x42-dpl runs
// through JUCE's LV2 hosting as the yardstick; without it the row is skipped.
//
//   bench_HostedPlugin [--plugin PATH.vst3] [--yardstick PATH.lv2] [--table-only]
//                      [benchmark flags]
// --table-only prints the tables alone, without the benchmark library's lines.
#include "DitherShapeRates.h"
#include "PluginHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double kSeconds = 10.0;
constexpr int kPasses = 7;
const double kRates[] = {44100.0, 48000.0, 96000.0};

std::string gPluginPath = BRIMLINE_VST3_BUNDLE;
std::string gYardstickPath = "/usr/lib/lv2/dpl.lv2";
const char* const kYardstickUri = "http://gareus.org/oss/lv2/dpl#stereo";

// Loud programme: two tones and noise riding around full scale with short
// bursts above it, so that the limiter works all the time.
juce::AudioBuffer<float> Programme(int channels, double rate)
{
    const int n = (int)(rate * kSeconds);
    juce::AudioBuffer<float> buf(channels, n);
    uint32_t r = 0x12345678u;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const double swell = 0.7 + 0.3 * std::sin(2.0 * M_PI * 0.25 * t);
        const double burst = std::fmod(t, 0.37) < 0.01 ? 0.6 : 0.0;
        for (int c = 0; c < channels; ++c)
        {
            r = r * 1664525u + 1013904223u;
            const double noise = 0.25 * ((double)(r >> 8) / 8388608.0 - 1.0);
            const double tone = 0.5 * std::sin(2.0 * M_PI * (110.0 + 37.0 * c) * t) +
                                0.3 * std::sin(2.0 * M_PI * (1870.0 + 213.0 * c) * t);
            buf.setSample(c, i, (float)(swell * (tone + noise) + (c ? -burst : burst)));
        }
    }
    return buf;
}

// One plug-in instance per bundle, layout, rate and block size, kept for the
// whole run: configurations change its parameters, as a user would.
struct Instance
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> programme;
    juce::AudioBuffer<float> result;
    juce::AudioBuffer<float> block;
    int blockLen = 0;
};

// Both live inside main's JUCE runtime and are released before it ends.
std::unique_ptr<PluginHost> gHost;
std::map<std::string, std::unique_ptr<Instance>> gInstances;

PluginHost& Host()
{
    if (gHost == nullptr)
        gHost = std::make_unique<PluginHost>();
    return *gHost;
}

Instance* GetInstance(const std::string& bundle, int channels, double rate, int blockLen)
{
    auto& instances = gInstances;
    const std::string key = bundle + "|" + std::to_string(channels) + "|" +
                            std::to_string((int)rate) + "|" + std::to_string(blockLen);
    auto& slot = instances[key];
    if (slot == nullptr)
    {
        auto inst = std::make_unique<Instance>();
        inst->programme = Programme(channels, rate);
        inst->result.setSize(channels, inst->programme.getNumSamples());
        inst->block.setSize(channels, blockLen);
        inst->blockLen = blockLen;
        if (!bundle.empty())
        {
            juce::String error;
            const juce::File file(bundle);
            if (file.getFileExtension() == ".lv2")
            {
                // The yardstick's bundle declares several plug-ins: take the
                // stereo one by its URI. The system's LV2 folder is read when
                // the host starts; reading it again would only make the LV2
                // library warn about every plug-in in it, so another folder
                // is read only when the plug-in is not known yet.
                juce::OwnedArray<juce::PluginDescription> types;
                for (auto* f : Host().formats.getFormats())
                    if (f->getName() == "LV2")
                    {
                        f->findAllTypesForFile(types, kYardstickUri);
                        if (types.isEmpty())
                        {
                            f->searchPathsForPlugins(
                                juce::FileSearchPath(file.getParentDirectory().getFullPathName()),
                                false, false);
                            f->findAllTypesForFile(types, kYardstickUri);
                        }
                    }
                if (!types.isEmpty())
                    inst->plugin =
                        Host().formats.createPluginInstance(*types[0], rate, blockLen, error);
                else
                    error = juce::String("no plug-in ") + kYardstickUri;
            }
            else
                inst->plugin = Host().Load(file, rate, blockLen, error);
            bool ready = inst->plugin != nullptr &&
                         PluginHostPrepare(*inst->plugin, channels, rate, blockLen);
            if (!ready && inst->plugin != nullptr &&
                inst->plugin->getTotalNumInputChannels() == channels &&
                inst->plugin->getTotalNumOutputChannels() == channels)
            {
                // A plug-in whose two ports are not named as a stereo pair
                // runs in the layout it comes with.
                inst->plugin->setRateAndBufferSizeDetails(rate, blockLen);
                inst->plugin->prepareToPlay(rate, blockLen);
                ready = true;
            }
            if (!ready)
            {
                std::fprintf(stderr, "bench_HostedPlugin: cannot run %s: %s\n", bundle.c_str(),
                             error.toRawUTF8());
                return nullptr;
            }
        }
        slot = std::move(inst);
    }
    return slot.get();
}

// One pass over the programme; the plug-in may be null (the plain copy).
void Pass(Instance& inst)
{
    juce::MidiBuffer midi;
    const int n = inst.programme.getNumSamples();
    const int channels = inst.programme.getNumChannels();
    for (int pos = 0; pos < n; pos += inst.blockLen)
    {
        const int len = std::min(inst.blockLen, n - pos);
        inst.block.setSize(channels, len, false, false, true);
        for (int c = 0; c < channels; ++c)
            inst.block.copyFrom(c, 0, inst.programme, c, pos, len);
        if (inst.plugin != nullptr)
            inst.plugin->processBlock(inst.block, midi);
        for (int c = 0; c < channels; ++c)
            inst.result.copyFrom(c, pos, inst.block, c, 0, len);
        benchmark::ClobberMemory();
    }
}

bool SetParams(Instance& inst, const std::vector<std::pair<const char*, juce::String>>& values)
{
    for (const auto& [name, text] : values)
    {
        auto* p = PluginHostFindParameter(*inst.plugin, name);
        if (p == nullptr)
            return false;
        p->setValue(p->getValueForText(text));
    }
    // The switches crossfade and the parameters arrive with the next blocks:
    // one unmeasured pass leaves the plug-in in its steady state.
    PluginHostSettle(*inst.plugin, inst.blockLen);
    Pass(inst);
    return true;
}

// Fastest pass, in ns per frame, by table row and column.
std::map<std::string, std::map<std::string, double>> gFigures;

void Record(const std::string& row, const std::string& column, double ns)
{
    gFigures[row][column] = ns;
}

// Times kPasses passes; the fastest goes into the table.
void TimePasses(benchmark::State& state, Instance& inst, const std::string& row,
                const std::string& column)
{
    double best = 1e300;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        Pass(inst);
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    const double ns = best / inst.programme.getNumSamples();
    state.counters["ns_per_frame"] = ns;
    Record(row, column, ns);
}

using Params = std::vector<std::pair<const char*, juce::String>>;

std::string Column(int channels, double rate, int blockLen)
{
    return std::string(channels == 1 ? "mono " : "stereo ") + std::to_string((int)rate / 1000) +
           (std::fmod(rate, 1000.0) != 0.0 ? ".1" : "") + "k/" + std::to_string(blockLen);
}

void RegisterConfig(const std::string& row, const std::string& bundle, const Params& params,
                    int channels, double rate, int blockLen)
{
    const std::string column = Column(channels, rate, blockLen);
    benchmark::RegisterBenchmark((row + " [" + column + "]").c_str(),
                                 [=](benchmark::State& state)
                                 {
                                     Instance* inst = GetInstance(bundle, channels, rate, blockLen);
                                     if (inst == nullptr ||
                                         (inst->plugin != nullptr && !SetParams(*inst, params)))
                                     {
                                         state.SkipWithError("cannot load or set up the plug-in");
                                         return;
                                     }
                                     if (inst->plugin == nullptr)
                                         Pass(*inst);
                                     TimePasses(state, *inst, row, column);
                                 })
        ->Iterations(kPasses)
        ->Unit(benchmark::kMillisecond);
}

const char* const kCopy = "plain copy (the host's floor)";
const char* const kEnableOff = "\"Enable\" off (bypass delay only)";
const char* const kLimOffDithOff = "limiter off, dither off";
const char* const kLimOnDithOff = "limiter on, dither off";
const char* const kLimOnDithDefault = "limiter on, 16-bit dither, default shape";
const char* const kYardstick = "x42-dpl (LV2), the free look-ahead limiter";

std::string ShapeRow(const char* shape)
{
    return std::string("16-bit dither, ") + shape;
}

Params Base(bool limiter, bool dither)
{
    return {{"Enable", "On"},
            {"Limiter Enable", limiter ? "On" : "Off"},
            {"Dither Enable", dither ? "On" : "Off"},
            {"Bits", "16"},
            {"Noise Shape", "44.1 kHz Shape2"},
            {"Mute Dither", "Off"}};
}

void RegisterAll()
{
    struct Layout
    {
        int channels;
        double rate;
        int blockLen;
    };
    const Layout layouts[] = {{2, 48000.0, 512}, {2, 48000.0, 64}, {1, 48000.0, 512}};
    for (const Layout& l : layouts)
    {
        RegisterConfig(kCopy, "", {}, l.channels, l.rate, l.blockLen);
        Params off = Base(true, false);
        off[0].second = "Off";
        RegisterConfig(kEnableOff, gPluginPath, off, l.channels, l.rate, l.blockLen);
        RegisterConfig(kLimOffDithOff, gPluginPath, Base(false, false), l.channels, l.rate,
                       l.blockLen);
        RegisterConfig(kLimOnDithOff, gPluginPath, Base(true, false), l.channels, l.rate,
                       l.blockLen);
        RegisterConfig(kLimOnDithDefault, gPluginPath, Base(true, true), l.channels, l.rate,
                       l.blockLen);
    }
    if (juce::File(gYardstickPath).isDirectory())
        RegisterConfig(kYardstick, gYardstickPath, {}, 2, 48000.0, 512);

    // Every shape at the three rates, stereo in blocks of 512.
    for (double rate : kRates)
    {
        RegisterConfig(kCopy, "", {}, 2, rate, 512);
        for (const char* shape : kDitherShapeNames)
        {
            Params p = Base(true, true);
            p[4].second = shape;
            RegisterConfig(ShapeRow(shape), gPluginPath, p, 2, rate, 512);
        }
    }
}

// Reports nothing: the tables say it all.
struct Silent : benchmark::BenchmarkReporter
{
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>&) override {}
};

// Every column as wide as the widest of its header and the figures.
constexpr int kFigureWidth = 13;

int ColumnWidth(const std::string& column)
{
    return std::max(kFigureWidth, (int)column.size());
}

void PrintRow(const std::string& row, const std::vector<std::string>& columns, int width)
{
    const auto found = gFigures.find(row);
    if (found == gFigures.end())
        return;
    std::printf("| %-*s |", width, row.c_str());
    for (const auto& c : columns)
    {
        const auto v = found->second.find(c);
        if (v == found->second.end())
            std::printf(" %*s |", ColumnWidth(c), "-");
        else
            std::printf(" %*.1f |", ColumnWidth(c), v->second);
    }
    std::printf("\n");
}

void PrintTable(const std::vector<std::string>& rows, const std::vector<std::string>& columns)
{
    int width = kFigureWidth;
    for (const auto& r : rows)
        width = std::max(width, (int)r.size());
    std::printf("| %-*s |", width, "ns per frame");
    for (const auto& c : columns)
        std::printf(" %*s |", ColumnWidth(c), c.c_str());
    std::printf("\n|%s|", std::string(width + 2, '-').c_str());
    for (const auto& c : columns)
        std::printf("%s|", std::string(ColumnWidth(c) + 2, '-').c_str());
    std::printf("\n");
    for (const auto& r : rows)
        PrintRow(r, columns, width);
    std::printf("\n");
}

void PrintTables()
{
    std::printf("\nThe plug-in through JUCE's VST3 hosting, %.0f s of loud programme, fastest of "
                "%d passes:\n\n",
                kSeconds, kPasses);
    PrintTable({kCopy, kEnableOff, kLimOffDithOff, kLimOnDithOff, kLimOnDithDefault, kYardstick},
               {Column(2, 48000.0, 512), Column(2, 48000.0, 64), Column(1, 48000.0, 512)});
    std::vector<std::string> rows = {kCopy};
    for (const char* shape : kDitherShapeNames)
        rows.push_back(ShapeRow(shape));
    PrintTable(rows, {Column(2, 44100.0, 512), Column(2, 48000.0, 512), Column(2, 96000.0, 512)});
}
} // namespace

int main(int argc, char** argv)
{
    // Our own options first; the rest belongs to the benchmark library.
    std::vector<char*> rest = {argv[0]};
    bool tableOnly = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if ((arg == "--plugin" || arg == "--yardstick") && i + 1 < argc)
            (arg == "--plugin" ? gPluginPath : gYardstickPath) = argv[++i];
        else if (arg == "--table-only")
            tableOnly = true;
        else
            rest.push_back(argv[i]);
    }
    int restCount = (int)rest.size();
    benchmark::Initialize(&restCount, rest.data());
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    RegisterAll();
    if (tableOnly)
    {
        Silent silent;
        benchmark::RunSpecifiedBenchmarks(&silent);
    }
    else
        benchmark::RunSpecifiedBenchmarks();
    PrintTables();
    gInstances.clear();
    gHost.reset();
    benchmark::Shutdown();
    return 0;
}
