#pragma once

#include "KoParameter.h"
#include "KoProcessorConfig.h"
#include "ParamEditIFace.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

class FxUIParam;
class KofxC;
class KofxContext;

// The host-facing processor of the framework. It owns the effect container
// and hands it the host's contexts, blocks, parameter writes and state; the
// product derives from it and supplies its configuration, editor and state
// block. Construction, preparation, state and the editor run on the message
// thread; processBlock on the host's render thread, which never waits on a
// lock of ours.
class KoProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster, private juce::Timer
{
public:
    // How a rotary knob follows the mouse; stored as "KnobDragMode" in the
    // preferences and handed to the editor through its setKnobDragMode hook.
    enum KnobDragMode
    {
        kKnobDragCircular = 0,
        kKnobDragHorizontal = 1,
        kKnobDragVertical = 2,
        kKnobDragHorizontalVertical = 3,
    };

    // Takes ownership of config. Only makes the members: the product's
    // constructor then calls initializeProcessor, so that every hook reaches
    // the product's overrides.
    KoProcessor(const BusesProperties& buses, KoProcessorConfig* config);
    ~KoProcessor() override;

    //==========================================================================
    // Construction: preferences, log, start lines, preset broadcaster, effect
    // container and effect, host parameters and bypass, latency, and the first
    // factory preset as every parameter's value and default. Stops early,
    // without parameters, when the container or the effect cannot be made.
    void initializeProcessor();
    virtual void onInitializeProcessor() {}
    virtual void createParameters();
    virtual void onCreateEffect() {}
    virtual void initContextFromLayout(const BusesLayout& layout, KofxContext* ctx);

    //==========================================================================
    // The parameter interface of the editor, toolbar and preset code. Values
    // are in parameter units, control values normalised 0..1; i is a host
    // parameter index.
    virtual int getNumParam();
    // The value the effect's view holds, as its last completed write left it
    // (a write the render thread parked is not in it yet).
    virtual float getParamValue(int i);
    // The value, in parameter units, that host parameter i holds now, a
    // write the render thread parked and has not applied yet included: the
    // parked write reaches the effect's view first, so that the container
    // answers for the same value (KoParameter::MirrorParked). Message thread
    // (elsewhere it is getParamValue); 0 outside the list.
    float syncParamValue(int i);
    virtual void setParamValue(int i, float value);
    virtual void setParamValueNotifyingHost(int i, float value);
    virtual void setCtlValueNotifyingHost(int i, float c);
    virtual float getCtlValue(int i);
    virtual void setCtlValue(int i, float c);
    // Re-reports the latency after a change of a latency parameter.
    virtual void onSetParamValue(KoParameter* p);
    // Tells the edit listener and, for "Enable", the host's bypass switch.
    virtual void onSetValueNotifyHost(KoParameter* p);
    // After a change of "Enable" through p: the host's bypass switch is told
    // too, as hosts follow bypass through it alone. Nothing for any other
    // parameter.
    void reportBypassOf(KoParameter* p);
    virtual juce::String getParamName(int i);
    virtual juce::String getParamText(int i);
    // Called on every new context before it is filled from the layout.
    virtual void onInitContext(KofxContext* ctx);
    virtual FxUIParam* getKofxParamPtr(int index);
    // Re-reports the latency after a state restore.
    virtual void onSetStateInformation();
    // Tells the host's listeners every parameter's value and the bypass after
    // a state restore, as after a preset load, but as no user's edit (the
    // edit listener hears nothing). Nothing during re-creation, which only
    // puts back what was there.
    void reportRestoredValues();
    // The editor scale choices in percent.
    virtual juce::Array<int> getInterfaceScalePctArray();
    // Reads the preferences file again: each instance holds the copy it read
    // when it was made, and another instance (of this format or another one
    // in the same host) may have written the file since. False, logged, when
    // the file cannot be read; the values held stay. Message thread.
    bool reloadPrefs();
    // The modal "Preferences" window over the preferences file (the logging
    // row only with showLogging); true when OK wrote the settings, after
    // which the caller lets the editor apply them (onPreferencesUpdated).
    // Message thread. Its body lives with the editor's dialogs.
    virtual bool runPreferencesDialog(bool showLogging);

    // Host change gestures for the parameters listed in gestureList (filled
    // by the caller beforehand), bracketing the edit listener's edit.
    void beginChangeGesture();
    void endChangeGesture();

    // Host parameter i, or null outside the list.
    KoParameter* getHostParameter(int i) const;
    // Reports the container's latency to the host when it changed.
    void updateLatency();
    // A parameter parked a render-thread write (see KoParameter).
    void noteParkedWrite(bool latencyParam);
    // True while re-creation puts the saved values back, on the thread that
    // re-creates, which holds callbackLock throughout.
    bool isRecreatingEffect() const { return recreating.load(); }
    // The sample rate the effect runs at once a host has prepared it (a
    // preparation the container accepted); 0 before that, and without an
    // effect. Takes callbackLock, under which re-creation replaces the effect.
    float getPreparedRate() const;
    // True when this instance exists only for JUCE's LV2 build step, which
    // loads the plug-in to describe it: it must leave no file behind.
    bool isBuildTimeInstance() const;
    // The name of the lock guarding a preferences file across processes.
    static juce::String prefsLockName(const juce::File& prefsFile);

    //==========================================================================
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypass.get(); }

    //==========================================================================
    std::unique_ptr<KoProcessorConfig> config;
    std::unique_ptr<KofxC> kofx;
    // Held by every parameter write of the message thread, by effect
    // re-creation and by the editor's meter reads; recursive and
    // priority-inheriting.
    juce::CriticalSection callbackLock;
    std::unique_ptr<juce::PropertiesFile> prefs;
    std::unique_ptr<juce::InterProcessLock> prefsLock;
    std::unique_ptr<KoBypassParameter> bypass;
    KoLogMgr* logMgr = nullptr;
    KoPresetChangeMgr* presetChangeMgr = nullptr;
    // Set and cleared by the preset manager of an open editor.
    ParamEditIFace* editListener = nullptr;
    juce::Array<int> gestureList;
    int32_t numParam = 0;

private:
    void openPreferences();
    void logStartLines();
    void applyFactoryDefaults(bool values);
    void prepareEffect(double sampleRate, int samplesPerBlock);
    bool recreateEffect(KofxContext* ctx);
    // True when the effect exists for the channel counts of the current layout.
    bool effectFitsLayout() const;
    // Logs, once, that the output is muted for want of a fitting effect.
    void reportEffectFit(double sampleRate);
    void applyParkedWrites();
    void timerCallback() override;

    // Message thread: the muted output has been logged since the effect last fitted.
    bool mutedReported = false;
    // Set while re-creation restores the values it saved: not news to the host.
    std::atomic<bool> recreating{false};
    // A host has prepared the effect: its rate is the host's, not the default's.
    std::atomic<bool> prepared{false};
    std::atomic<bool> parkedWrites{false};
    std::atomic<bool> parkedLatencyWrites{false};
    // The threads inside a KoHostCallScope of this processor, one slot per
    // open scope (an empty id marks a free slot): scopes of different
    // threads may overlap and end in any order.
    static constexpr int kHostCallSlots = 8;
    std::array<std::atomic<std::thread::id>, kHostCallSlots> hostCallThreads{};
    friend class KoHostCallScope;
    friend bool KoIsMessageThread(const KoProcessor& owner);
};

// The short name of a plug-in format, "unknown" for one this product is not
// built as.
const char* KoWrapperName(juce::AudioProcessor::WrapperType w);
// "Brimline 6 v6.17 VST3 64-bit x86": name, version in hundredths printed
// with two decimals, the format's short name, word size and processor family.
// The log's start lines and the About window show it.
juce::String KoProductVersionLine(const char* name, int32_t productVersion,
                                  juce::AudioProcessor::WrapperType w);

// Lowest sample rate prepared: below it the effect's 1 ms crossfade and its
// 1.5 ms limiter block would hold no sample.
constexpr double kKoMinSampleRate = 1000.0;
