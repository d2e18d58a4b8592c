// The main command's host, brimline-host, run as a user runs it: every
// example command that the README, the main script and the user manual give,
// word for word through the shell, with a mono and a stereo song.wav; the
// same settings through both formats; and arguments it cannot use. The
// built bundles are installed in the test's own home folder first, where the
// host looks for them.
#include "TestHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
const juce::File kSource(BRIMLINE_SOURCE_DIR);
const juce::File kHost(BRIMLINE_HOST_PROGRAM);

juce::File Home()
{
    return juce::File(juce::String(TestHomeDir()));
}

// The built bundles where the installation puts them, in the test's home.
void Install()
{
    const struct
    {
        const char* bundle;
        const char* folder;
    } bundles[] = {{BRIMLINE_VST3_BUNDLE, ".vst3"}, {BRIMLINE_LV2_BUNDLE, ".lv2"}};
    for (const auto& b : bundles)
    {
        const juce::File from(b.bundle);
        const juce::File to = Home().getChildFile(b.folder).getChildFile(from.getFileName());
        if (!to.isDirectory())
        {
            ASSERT_TRUE(to.getParentDirectory().createDirectory());
            ASSERT_TRUE(from.copyDirectoryTo(to)) << to.getFullPathName();
        }
    }
}

struct Result
{
    int exitCode = -1;
    std::string output; // stdout and stderr
};

std::string Quoted(const juce::String& s)
{
    return "'" + s.replace("'", "'\\''").toStdString() + "'";
}

// Runs the host with the arguments as a shell reads them, in folder.
Result RunHost(const juce::File& folder, const std::string& arguments)
{
    const std::string command = "cd " + Quoted(folder.getFullPathName()) + " && " +
                                Quoted(kHost.getFullPathName()) + " " + arguments + " 2>&1";
    Result r;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            r.output.append(buf, n);
        const int status = pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return r;
}

// The arguments of every "./scripts/main.sh ..." example in a text: a code
// line (continued after a backslash, a comment's "#" left out) or a
// command in quotes. The main command without arguments does not run the
// host with any.
std::vector<std::string> MainCommandExamples(const juce::File& file)
{
    const juce::String command = "./scripts/main.sh";
    juce::StringArray lines;
    file.readLines(lines);
    std::vector<std::string> found;
    for (int i = 0; i < lines.size(); ++i)
    {
        const int at = lines[i].indexOf(command);
        if (at < 0)
            continue;
        // In backquotes (markdown) or double quotes (a groff macro's argument).
        const juce::String quote = lines[i].substring(at - 1, at);
        const bool quoted = quote == "`" || quote == "\"";
        juce::String args = lines[i].substring(at + command.length());
        if (quoted)
            args = args.upToFirstOccurrenceOf(quote, false, false);
        while (!quoted && args.trimEnd().endsWithChar('\\') && i + 1 < lines.size())
            args = args.trimEnd().dropLastCharacters(1) + " " +
                   lines[++i].trimStart().trimCharactersAtStart("#");
        // groff's minus, in the manual.
        args = args.replace("\\-", "-").trim();
        if (args.isNotEmpty() && !args.startsWithChar('#'))
            found.push_back(args.toStdString());
    }
    return found;
}

// A loud song of one second, mono or stereo, 16-bit as a user's file might be.
void WriteSong(const juce::File& file, int channels)
{
    juce::AudioBuffer<float> song(channels, 48000);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < song.getNumSamples(); ++i)
            song.setSample(c, i,
                           (float)(0.99 * std::sin(2.0 * M_PI * (220.0 + 110 * c) * i / 48000.0)));
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE(stream, nullptr);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), 48000.0, (unsigned)channels, 16, {}, 0));
    ASSERT_NE(writer, nullptr);
    stream.release();
    ASSERT_TRUE(writer->writeFromAudioSampleBuffer(song, 0, song.getNumSamples()));
}

// The file the host says it wrote.
juce::File Written(const std::string& output)
{
    const juce::String text(output);
    const auto at = text.indexOf("wrote:");
    return at < 0 ? juce::File()
                  : juce::File(
                        text.substring(at + 6).upToFirstOccurrenceOf("\n", false, false).trim());
}

class HostCommand : public testing::Test
{
protected:
    void SetUp() override { Install(); }

    const juce::File folder = Home().getChildFile("host-command");
};
} // namespace

TEST_F(HostCommand, EveryExampleOfTheReadmeTheMainScriptAndTheManualRunsAsWritten)
{
    std::vector<std::string> examples;
    for (const char* file : {"README.md", "scripts/main.sh", "docs/manual/manual.ms"})
    {
        const auto found = MainCommandExamples(kSource.getChildFile(file));
        EXPECT_FALSE(found.empty()) << file << " gives no example of the main command";
        examples.insert(examples.end(), found.begin(), found.end());
    }
    ASSERT_TRUE(folder.createDirectory());
    for (const auto& args : examples)
        for (const int channels : {1, 2})
        {
            SCOPED_TRACE("./scripts/main.sh " + args + " with a song of " +
                         std::to_string(channels) + " channel(s)");
            WriteSong(folder.getChildFile("song.wav"), channels);
            const Result r = RunHost(folder, args);
            ASSERT_EQ(r.exitCode, 0) << r.output;
            // The result has the song's channels and length.
            const juce::File out = Written(r.output);
            ASSERT_TRUE(out.existsAsFile()) << r.output;
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader(
                wav.createReaderFor(out.createInputStream().release(), true));
            ASSERT_NE(reader, nullptr) << r.output;
            EXPECT_EQ((int)reader->numChannels, channels);
            EXPECT_EQ(reader->lengthInSamples, 48000);
            reader.reset();
            out.deleteFile();
        }
}

TEST_F(HostCommand, BothFormatsTakeAndShowTheSameValues)
{
    const std::string sets = "--set Threshold=-12 --set Release=250 --set 'Output Level=-1 dB' "
                             "--set 'Auto Release=off' --set 'Dither Enable=On' --set Bits=20 "
                             "--set 'Noise Shape=96 kHz' --list";
    ASSERT_TRUE(folder.createDirectory());
    std::vector<juce::StringArray> lists;
    for (const char* format : {"vst3", "lv2"})
    {
        SCOPED_TRACE(format);
        const Result r = RunHost(folder, std::string("--format ") + format + " " + sets);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // The parameter lines, in the order of their names (JUCE's LV2
        // hosting sorts them): not the line that names the plug-in and its
        // format, nor the banner that JUCE prints in a Debug build (the
        // sanitizer trees), once for the host and once for the plug-in.
        juce::StringArray lines;
        for (const auto& l : juce::StringArray::fromLines(juce::String(r.output)))
            if (l.startsWith("  "))
                lines.add(l);
        lines.sort(false);
        lists.push_back(lines);
    }
    EXPECT_EQ(lists[0], lists[1]);
    for (const char* line :
         {"Threshold        -12.0 dB", "Release          250 ms", "Output Level     -1.0 dB",
          "Auto Release     Off", "Bits             20", "Noise Shape      96 kHz"})
        EXPECT_TRUE(lists[1].contains(juce::String("  ") + line)) << line << "\n"
                                                                  << lists[1].joinIntoString("\n");
}

TEST_F(HostCommand, ArgumentsItCannotUseAreRefusedWithTheReason)
{
    const struct
    {
        const char* arguments;
        int exitCode;
        const char* reason;
    } cases[] = {
        {"--rate 384000", 2, "--rate 384000 Hz: the test signal runs at 8000 to 192000 Hz"},
        {"--rate 4000", 2, "--rate 4000 Hz: the test signal runs at 8000 to 192000 Hz"},
        {"--format au", 2, "--format takes vst3 or lv2"},
        {"--block 0", 2, "--block takes a number of samples"},
        {"--out", 2, "--out needs a value"},
        {"--loud", 2, "unknown option \"--loud\""},
        {"--in missing.wav", 1, "cannot read"},
        {"--format lv2 --set Threshold=loud", 1, "\"loud\" is no value of \"Threshold\""},
        {"--set Treble=3", 1, "no parameter \"Treble\""},
        {"--format lv2 --set \"Noise Shape=48 kHz Shape2\"", 1,
         "\"48 kHz Shape2\" is none of the choices of \"Noise Shape\""},
        {"--set \"Dither Enable=1\"", 1, "\"1\" is none of the choices of \"Dither Enable\""},
    };
    ASSERT_TRUE(folder.createDirectory());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const Result r = RunHost(folder, c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
    }
}
