/*
 * Tests the product's processor through its host-facing calls: parameter names, values, defaults,
 * identifiers and the bypass switch, and the container and latency it builds. Further tests cover
 * how construction stops when the container or effect cannot be made, the order in which
 * construction hooks run, and the singletons shared and counted across instances. The rest check
 * the start-up log lines and where the preferences file and its inter-process lock live.
 * MakeProcessor builds processors over a FakeConfig whose mode decides whether creation succeeds,
 * and HookProbe records which hooks a bare KoProcessor runs. LogCapture gathers log lines, which
 * HasLine searches.
 */
#include "FakeKofx.h"
#include "KoFolders.h"
#include "KoMaxiC.h"
#include "LogCapture.h"
#include "Ri6Def.h"
#include "Ri6Editor.h"
#include "Ri6Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Hands a new FakeConfig to Ri6Processor; the default mode kWorks lets creation succeed, while the
// other modes make construction stop early.
std::unique_ptr<Ri6Processor> MakeProcessor(FakeConfig::Mode mode = FakeConfig::kWorks)
{
    return std::make_unique<Ri6Processor>(new FakeConfig(mode));
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text)
{
    // Matches a substring, so a log line with extra text before or after the wanted words still
    // counts.
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Records the hooks a product would override.
class HookProbe : public KoProcessor
{
public:
    // The calls member is constructed before this body runs, so initializeProcessor can record
    // into it, and calling it here, after the base is built, lets virtual dispatch reach the
    // overrides below.
    explicit HookProbe(FakeConfig::Mode mode)
        : KoProcessor(BusesProperties()
                          .withInput("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput("Output", juce::AudioChannelSet::stereo(), true),
                      new FakeConfig(mode))
    {
        initializeProcessor();
    }
    void onCreateEffect() override { calls.push_back("onCreateEffect"); }
    void onInitializeProcessor() override { calls.push_back("onInitializeProcessor"); }
    void onInitContext(KofxContext* ctx) override
    {
        calls.push_back("onInitContext");
        // Forwards to the base so the context is still set up; only the call is recorded.
        KoProcessor::onInitContext(ctx);
    }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
    std::vector<std::string> calls;
};
} // namespace

TEST(Processor, FreshProcessorHoldsTheDefaultPresetAsValuesAndDefaults)
{
    auto proc = MakeProcessor();
    ASSERT_EQ(proc->getNumParam(), 10);
    // Row 0 is the "Default" factory preset, so both each current value and each parameter's
    // default must equal its entry.
    const float* def = gKoRi6Def.factoryPresets[0].values;
    const char* names[10] = {"Enable",       "Limiter Enable", "Threshold", "Release",
                             "Output Level", "Dither Enable",  "Bits",      "Noise Shape",
                             "Mute Dither",  "Auto Release"};
    std::set<juce::String> ids;
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(proc->getParamName(i), names[i]);
        EXPECT_FLOAT_EQ(proc->getParamValue(i), def[i]);
        EXPECT_FLOAT_EQ(proc->getKofxParamPtr(i)->GetDefault(), def[i]);
        auto* p = proc->getHostParameter(i);
        // Only index 0, "Enable", is expected to be non-automatable; the separate bypass parameter
        // below is automatable.
        EXPECT_EQ(p->isAutomatable(), i != 0);
        // Host identifiers stay letter-first so that LV2 keeps them whole.
        const auto id = p->getParameterID();
        EXPECT_TRUE(juce::CharacterFunctions::isLetter(id[0])) << id;
        EXPECT_TRUE(
            id.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
        ids.insert(id);
    }
    // Ten distinct entries in the set show that no two host identifiers collide.
    EXPECT_EQ(ids.size(), 10u);
    // The name "Limiter Enable" becomes "limiterEnable": space removed, first letter lower-case.
    EXPECT_EQ(proc->getHostParameter(1)->getParameterID(), "limiterEnable");

    // The bypass switch is offered apart from the list, and is automatable.
    auto* bypass = proc->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    EXPECT_FALSE(proc->getParameters().contains(bypass));
    EXPECT_TRUE(bypass->isAutomatable());
    // The length limit passed is 2, yet the whole name is expected, so the name is not cut to that
    // length.
    EXPECT_EQ(bypass->getName(2), "Bypass");

    EXPECT_EQ(proc->getName(), "Brimline 6");
    EXPECT_EQ(proc->getAlternateDisplayNames(), juce::StringArray({"RI6", "BrmLin6"}));
    // 144 samples at 48 kHz is 3 ms.
    EXPECT_EQ(proc->getLatencySamples(), 144); // limiter on at 48 kHz
    EXPECT_TRUE(proc->hasEditor());
    // The product's own window, not a generic one.
    auto* editor = proc->createEditorIfNeeded();
    ASSERT_NE(dynamic_cast<Ri6Editor*>(editor), nullptr);
    // The processor is told first, so it drops its pointer to the editor before the editor is
    // deleted.
    proc->editorBeingDeleted(editor);
    delete editor;
}

TEST(Processor, TheProductMakesItsOwnContainer)
{
    // Default-constructed without a FakeConfig, so the product builds its own KoMaxiC container.
    Ri6Processor proc;
    ASSERT_NE(dynamic_cast<KoMaxiC*>(proc.kofx.get()), nullptr);
    ASSERT_EQ(proc.getNumParam(), 10);
    const float* def = gKoRi6Def.factoryPresets[0].values;
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(proc.getParamValue(i), def[i]) << i;
    // The "Default" threshold of -6 is shown with one decimal, and its unit comes separately as
    // the label.
    EXPECT_EQ(proc.getParamText(2), "-6.0");
    EXPECT_EQ(proc.getHostParameter(2)->getLabel(), "dB");
    EXPECT_EQ(proc.getHostParameter(6)->getNumSteps(), 21);
    EXPECT_EQ(proc.getLatencySamples(), 144);
    // The reported latency drops from 144 to 0 with the limiter path off.
    proc.setCtlValueNotifyingHost(1, 0.0f); // "Limiter Enable" off
    EXPECT_EQ(proc.getLatencySamples(), 0);
}

TEST(Processor, ConstructionStopsWithoutContainerOrEffect)
{
    const struct
    {
        FakeConfig::Mode mode;
        const char* line;
    } cases[] = {
        {FakeConfig::kNoContainer, "error creating kofx!"},
        {FakeConfig::kNoEffect, "CreateEffect failed: numIn 2 numOut 2, sampRate 48000.000000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The log level is held at 3 for this scope, and the capture starts before the probe so
        // that construction's lines are caught.
        LogLevelHold hold(3);
        LogCapture log;
        auto probe = std::make_unique<HookProbe>(c.mode);
        EXPECT_TRUE(HasLine(log.lines, c.line));
        // No parameters, no bypass and neither later hook: construction stopped before the effect
        // existed.
        EXPECT_EQ(probe->getNumParam(), 0);
        EXPECT_EQ(probe->getBypassParameter(), nullptr);
        EXPECT_EQ(std::count(probe->calls.begin(), probe->calls.end(), "onCreateEffect"), 0);
        EXPECT_EQ(std::count(probe->calls.begin(), probe->calls.end(), "onInitializeProcessor"), 0);
        // A stopped processor still prepares, processes and stores safely,
        // and keeps quiet: nothing would limit the signal.
        probe->prepareToPlay(44100.0, 256);
        juce::AudioBuffer<float> buf(2, 64);
        buf.clear();
        // A single nonzero sample, which must come out as 0.
        buf.setSample(0, 3, 0.25f);
        juce::MidiBuffer midi;
        probe->processBlock(buf, midi);
        EXPECT_EQ(buf.getSample(0, 3), 0.0f);
        probe->releaseResources();
    }
}

TEST(Processor, HooksRunInConstructionOrder)
{
    HookProbe probe(FakeConfig::kWorks);
    // Context first, then the effect, then the processor's own initialisation.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"onInitContext", "onCreateEffect",
                                                     "onInitializeProcessor"}));
}

TEST(Processor, InstancesShareSingletonsAndTheLastReleasesThem)
{
    // No log manager may be alive from an earlier test, or the reference counts below would be
    // off.
    ASSERT_EQ(Ri6LogMgr::Peek(), nullptr);
    auto first = MakeProcessor();
    auto second = MakeProcessor();
    EXPECT_EQ(first->logMgr, second->logMgr);
    EXPECT_EQ(first->presetChangeMgr, second->presetChangeMgr);
    EXPECT_EQ(Ri6LogMgr::GetReferenceCount(), 2);
    EXPECT_EQ(Ri6PresetChangeMgr::GetReferenceCount(), 2);

    // Releasing one of two instances leaves both singletons alive; releasing the last frees them,
    // and a new instance starts a count of 1.
    first.reset();
    EXPECT_NE(Ri6LogMgr::Peek(), nullptr);
    EXPECT_NE(Ri6PresetChangeMgr::Peek(), nullptr);
    second.reset();
    EXPECT_EQ(Ri6LogMgr::Peek(), nullptr);
    EXPECT_EQ(Ri6PresetChangeMgr::Peek(), nullptr);

    auto third = MakeProcessor();
    EXPECT_NE(third->presetChangeMgr, nullptr);
    EXPECT_EQ(Ri6PresetChangeMgr::GetReferenceCount(), 1);
}

TEST(Processor, StartLinesNameProductWrapperAndPlatform)
{
    LogLevelHold hold(3);
    LogCapture log;
    // The wrapper type is read by the next constructed processor; it is set back to Undefined so
    // later tests do not inherit LV2.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST3);
    auto vst3 = MakeProcessor();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_LV2);
    auto lv2 = MakeProcessor();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_TRUE(
        HasLine(log.lines, "product: Brimline 6 v6.17 VST3 64-bit x86, platform Linux, host"));
    EXPECT_TRUE(HasLine(log.lines, "product: Brimline 6 v6.17 LV2 64-bit x86, platform Linux"));
    EXPECT_TRUE(HasLine(log.lines, "build date: " + KoGetPlugBuildDate().toStdString()));
    lv2.reset();
    vst3.reset();
    EXPECT_TRUE(HasLine(log.lines, "~KoProcessor"));
}

TEST(Processor, PreferencesLiveInTheMakersConfigFolder)
{
    auto proc = MakeProcessor();
    const juce::File prefs =
        KoGetUserAppDataDir("Kovaro").getChildFile("Brimline 6/Brimline 6 Prefs.xml");
    EXPECT_TRUE(prefs.existsAsFile());
    ASSERT_NE(proc->prefs, nullptr);
    EXPECT_EQ(proc->prefs->getFile(), prefs);
    // The inter-process lock really locks: another process cannot take the
    // lock file while this one holds it.
    ASSERT_NE(proc->prefsLock, nullptr);
    // The name must have no '/', so that it stays one file name inside the lock folder.
    EXPECT_FALSE(KoProcessor::prefsLockName(prefs).containsChar('/'));
    // A timeout of 0 takes the lock without waiting.
    ASSERT_TRUE(proc->prefsLock->enter(0));
    const juce::File lockDir =
        juce::File("/var/tmp").isDirectory() ? juce::File("/var/tmp") : juce::File("/tmp");
    const std::string lockFile =
        lockDir.getChildFile(KoProcessor::prefsLockName(prefs)).getFullPathName().toStdString();
    // A separate process is needed because fcntl record locks belong to a process, so a thread of
    // this one would not be refused; the child exits 0 if it gets a write lock and 1 if the open
    // or the lock fails.
    const pid_t child = fork();
    if (child == 0)
    {
        const int fd = open(lockFile.c_str(), O_RDWR);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        // _exit leaves the child without running exit handlers or test teardown inherited from the
        // parent.
        _exit(fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The lock is released only after the child has finished trying.
    proc->prefsLock->exit();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "a second process took the preferences lock";
    // A value changed after the lock is released must still save.
    proc->prefs->setValue("KnobDragMode", 1);
    EXPECT_TRUE(proc->prefs->saveIfNeeded());
}
