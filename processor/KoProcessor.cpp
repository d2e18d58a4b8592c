/*
 * Sets the processor up in a fixed order (preferences file under a cross-process lock, log
 * manager, effect container and effect, host parameters, bypass, latency and factory defaults),
 * then carries parameter reads and writes between the editor and preset code, the host parameters
 * and the container's views. The product's constructor must call initializeProcessor; the
 * destructor undoes it in reverse. Writes the render thread parks are applied later: non-latency
 * ones at the next block, latency ones by a message-thread timer. The timer reports the latency
 * under callbackLock, which message-thread writes and re-creation also take.
 */
#include "KoProcessor.h"

#include "KoFolders.h"
#include "KoPluginDef.h"
#include "fx/FxUIParam.h"
#include "fx/KofxC.h"
#include "fx/KofxContext.h"
#include "log/KoLog.h"

#include <cstdio>

namespace
{
// How often the message thread looks for latency-parameter writes parked by
// the render thread.
constexpr int kParkedLatencyPollMs = 30;
} // namespace

// Formats not listed here, including any added to the wrapper type later, fall to "unknown".
const char* KoWrapperName(juce::AudioProcessor::WrapperType w)
{
    switch (w)
    {
        case juce::AudioProcessor::wrapperType_VST:
            return "VST";
        case juce::AudioProcessor::wrapperType_VST3:
            return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:
            return "AU";
        case juce::AudioProcessor::wrapperType_AAX:
            return "AAX";
        case juce::AudioProcessor::wrapperType_Standalone:
            return "Standalone";
        case juce::AudioProcessor::wrapperType_LV2:
            return "LV2";
        default:
            return "unknown";
    }
}

juce::String KoProductVersionLine(const char* name, int32_t productVersion,
                                  juce::AudioProcessor::WrapperType w)
{
    char line[128];
    // The line is cut at 127 bytes. productVersion 617 becomes 6.17 and prints "v6.17"; 1250
    // prints "v12.50". A null name prints as an empty field.
    std::snprintf(line, sizeof(line), "%s v%.02f %s %s %s", name != nullptr ? name : "",
                  productVersion / 100.0, KoWrapperName(w), "64-bit", "x86");
    return juce::String::fromUTF8(line);
}

KoProcessor::KoProcessor(const BusesProperties& buses, KoProcessorConfig* c)
    : juce::AudioProcessor(buses), config(c)
{
}

KoProcessor::~KoProcessor()
{
    // Stopped first, so no parked-latency poll can run while the effect and parameters are being
    // torn down.
    stopTimer();
    if (gKoLogLevel >= 3)
        KoLog3("KoProcessor", "~KoProcessor");
    if (kofx != nullptr)
    {
        kofx->DeleteEffect();
        kofx.reset();
    }
    prefs.reset();
    prefsLock.reset();
    bypass.reset();
    // The shared log and preset managers are handed back only when initializeProcessor obtained
    // them.
    if (config != nullptr)
    {
        if (presetChangeMgr != nullptr)
            config->ReleasePresetChangeMgrInstance();
        if (logMgr != nullptr)
            config->ReleaseLogMgrInstance();
        config.reset();
    }
}

bool KoProcessor::isBuildTimeInstance() const
{
    // True only when both hold: the LV2 wrapper, and a host executable named juce_lv2_helper.
    return wrapperType == wrapperType_LV2 &&
           juce::File::getSpecialLocation(juce::File::hostApplicationPath).getFileName() ==
               "juce_lv2_helper";
}

void KoProcessor::openPreferences()
{
    const juce::String name(gKoPluginDef.name);
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;

    if (isBuildTimeInstance())
    {
        // Preferences in memory only: nothing is read from or written to the
        // home folder of whoever builds the plug-in.
        prefs = std::make_unique<juce::PropertiesFile>(juce::File(), options);
        return;
    }

    const juce::File file =
        KoGetUserAppDataDir("Kovaro").getChildFile(name).getChildFile(name + " Prefs.xml");
    // Creates the file, and its folders, before the lock and the properties file refer to it.
    file.create();
    // The lock must exist before the options point at it, and must outlive prefs. The destructor
    // therefore resets prefs before prefsLock.
    prefsLock = std::make_unique<juce::InterProcessLock>(prefsLockName(file));
    options.processLock = prefsLock.get();
    prefs = std::make_unique<juce::PropertiesFile>(file, options);
}

bool KoProcessor::reloadPrefs()
{
    // False when openPreferences never ran.
    if (prefs == nullptr)
        return false;
    // Preferences in memory only (the build-time instance): nothing to read.
    if (prefs->getFile() == juce::File())
        return true;
    if (prefs->reload())
        return true;
    if (gKoLogLevel >= 2)
        KoLog2("KoProcessor", "cannot read the preferences %s again; keeping the values held",
               prefs->getFile().getFullPathName().toRawUTF8());
    return false;
}

juce::String KoProcessor::prefsLockName(const juce::File& prefsFile)
{
    // JUCE turns the lock name into a file in the temporary folder: a name
    // with slashes would lock the preferences file itself, which a save
    // replaces. The path's hash keeps users and products apart.
    return "Kovaro-" + prefsFile.getFileNameWithoutExtension().replaceCharacter(' ', '_') + "-" +
           juce::String::toHexString(prefsFile.getFullPathName().hashCode64());
}

void KoProcessor::logStartLines()
{
    if (gKoLogLevel < 3)
        return;
    const juce::String product =
        KoProductVersionLine(gKoPluginDef.name, gKoPluginDef.productVersion, wrapperType);
    KoLog3("KoProcessor", "product: %s, platform %s, host %s", product.toRawUTF8(), "Linux",
           juce::PluginHostType().getHostDescription());
#ifdef NDEBUG
    const char* buildConfig = "Release 64-bit";
#else
    const char* buildConfig = "Debug 64-bit";
#endif
    KoLog3("KoProcessor", "build date: %s, config: %s", KoGetPlugBuildDate().toRawUTF8(),
           buildConfig);
}

void KoProcessor::initializeProcessor()
{
    openPreferences();
    // The log manager is given the preferences, so these must be open first. The start lines then
    // go through that log.
    logMgr = config->GetLogMgrInstance(prefs.get());
    logStartLines();
    presetChangeMgr = config->GetPresetChangeMgrInstance();

    kofx.reset(config->CreateKofx());
    if (kofx == nullptr)
    {
        if (gKoLogLevel >= 1)
            KoLog1("KoProcessor", "error creating kofx!");
        return;
    }

    // The container's defaults (48000 Hz, stereo); preparation applies the
    // host's layout and rate later. The container owns ctx from here on.
    KofxContext* ctx = kofx->MakeContext();
    onInitContext(ctx);
    // Copied now because the container owns ctx once CreateEffect has it, and the failure log
    // still needs them.
    const int numIn = ctx->numIn;
    const int numOut = ctx->numOut;
    const float rate = ctx->sampleRate;
    if (!kofx->CreateEffect(ctx))
    {
        if (gKoLogLevel >= 1)
            KoLog1("KoProcessor", "CreateEffect failed: numIn %d numOut %d, sampRate %f", numIn,
                   numOut, rate);
        return;
    }

    createParameters();
    const int enable = gKoPluginDef.enableParamIndex;
    // Without an in-range "Enable" index the host gets no bypass parameter, and getBypassParameter
    // returns null.
    if (enable >= 0 && enable < numParam)
        bypass = std::make_unique<KoBypassParameter>(enable, getKofxParamPtr(enable), this);
    onCreateEffect();
    updateLatency();
    applyFactoryDefaults(true);
    // The parameters took their faces before the factory defaults were set.
    for (auto* p : getParameters())
        static_cast<KoParameter*>(p)->AdoptView();
    onInitializeProcessor();
    startTimer(kParkedLatencyPollMs);
}

void KoProcessor::applyFactoryDefaults(bool values)
{
    const KoPluginDef& def = gKoPluginDef;
    // Only the first factory preset is used; its values array must hold numParams entries.
    if (def.factoryPresets == nullptr || def.numFactoryPresets <= 0 || def.numParams <= 0)
        return;
    const float* preset = def.factoryPresets[0].values;
    // false is re-creation's case: only the defaults are set, because the saved state restores the
    // values.
    if (values)
        for (int i = 0; i < def.numParams; ++i)
            if (auto* p = getKofxParamPtr(i))
                p->SetValue(preset[i]);
    for (int i = 0; i < def.numParams; ++i)
        if (auto* p = getKofxParamPtr(i))
            p->SetDefault(preset[i]);
}

const juce::String KoProcessor::getName() const
{
    return gKoPluginDef.name;
}

//==============================================================================
void KoProcessor::createParameters()
{
    // Host parameter i wraps container parameter i, so host and container indices agree.
    numParam = kofx->GetNumParam();
    for (int i = 0; i < numParam; ++i)
        addParameter(new KoParameter(i, kofx->GetParamPtr(i), this));
}

KoParameter* KoProcessor::getHostParameter(int i) const
{
    const auto& list = getParameters();
    if (i < 0 || i >= list.size())
        return nullptr;
    return static_cast<KoParameter*>(list.getUnchecked(i));
}

FxUIParam* KoProcessor::getKofxParamPtr(int index)
{
    return kofx != nullptr ? kofx->GetParamPtr(index) : nullptr;
}

// Counts the host list. This is 0 when initialisation stopped before createParameters, even though
// numParam may be set.
int KoProcessor::getNumParam()
{
    return getParameters().size();
}

float KoProcessor::getParamValue(int i)
{
    auto* p = getHostParameter(i);
    return p != nullptr ? p->GetViewValue() : 0.0f;
}

float KoProcessor::syncParamValue(int i)
{
    auto* p = getHostParameter(i);
    if (p == nullptr)
        return 0.0f;
    // The parked write goes to the view first, so the value returned is the one the host holds.
    p->MirrorParked();
    return p->GetViewValue();
}

void KoProcessor::setParamValue(int i, float value)
{
    auto* p = getHostParameter(i);
    if (p == nullptr)
        return;
    // Under the mutex, as every other write: a host thread may be re-creating
    // the effect, and the view is made afresh then.
    p->SetValueLocked(value);
    // The control value is taken from the view after the write, so listeners hear what the view
    // holds, not the raw argument.
    p->sendValueChangedMessageToListeners(p->Shape().MapParamToCtl(p->GetViewValue()));
    onSetParamValue(p);
}

void KoProcessor::setParamValueNotifyingHost(int i, float value)
{
    auto* p = getHostParameter(i);
    if (p == nullptr)
        return;
    // Unlike setParamValue, this also reaches the host parameter, the edit listener and the bypass
    // report.
    const float c = p->Shape().MapParamToCtl(value);
    p->setValue(c);
    p->sendValueChangedMessageToListeners(c);
    onSetParamValue(p);
    onSetValueNotifyHost(p);
}

void KoProcessor::setCtlValueNotifyingHost(int i, float c)
{
    auto* p = getHostParameter(i);
    if (p == nullptr)
        return;
    p->setValue(c);
    p->sendValueChangedMessageToListeners(c);
    onSetParamValue(p);
    onSetValueNotifyHost(p);
}

float KoProcessor::getCtlValue(int i)
{
    auto* p = getHostParameter(i);
    return p != nullptr ? p->getValue() : 0.0f;
}

void KoProcessor::setCtlValue(int i, float c)
{
    auto* p = getHostParameter(i);
    if (p == nullptr)
        return;
    // A quiet write: no value-change listeners, no edit listener, no bypass report.
    p->setValue(c);
    onSetParamValue(p);
}

void KoProcessor::onSetParamValue(KoParameter* p)
{
    if (p != nullptr && p->IsLatencyParam())
        updateLatency();
}

void KoProcessor::onSetStateInformation()
{
    updateLatency();
}

void KoProcessor::reportRestoredValues()
{
    if (recreating)
        return;
    // JUCE's LV2 wrapper reports to its host only the changes it is told of;
    // without this the host would keep showing, and automating from, the
    // values before the restore.
    for (auto* p : getParameters())
        p->sendValueChangedMessageToListeners(p->getValue());
    if (bypass != nullptr)
        bypass->sendValueChangedMessageToListeners(bypass->getValue());
}

void KoProcessor::updateLatency()
{
    if (kofx == nullptr)
        return;
    // The message thread (editor, parked latency writes) and a host's own
    // thread (preparation, state restore) both report; JUCE's figure is a
    // plain one. Never the render thread, which parks latency writes.
    const juce::ScopedLock sl(callbackLock);
    const int latency = kofx->GetLatency();
    // An unchanged figure is not re-reported, so repeated calls from preparation, restores and the
    // timer cost one container query each.
    if (latency == getLatencySamples())
        return;
    if (gKoLogLevel >= 4)
        KoLog4("KoProcessor", "UpdateLatency: %d samples", latency);
    setLatencySamples(latency);
}

void KoProcessor::onSetValueNotifyHost(KoParameter* p)
{
    if (editListener != nullptr)
    {
        const float value = p->GetViewValue();
        // An edit already open takes the value into it. Otherwise the write is wrapped in its own
        // start and end, so it counts as one complete edit.
        if (editListener->IsEditing())
            editListener->SetEditParam(p->index, value, true);
        else
        {
            editListener->StartEdit();
            editListener->SetEditParam(p->index, value, true);
            editListener->EndEdit();
        }
    }
    reportBypassOf(p);
}

void KoProcessor::reportBypassOf(KoParameter* p)
{
    const int enable = gKoPluginDef.enableParamIndex;
    // p != bypass keeps a change made through the bypass parameter itself from being reported back
    // to it.
    if (enable >= 0 && p != nullptr && p->getParameterIndex() == enable && bypass != nullptr &&
        p != bypass.get())
    {
        // Inverse sense: an Enable value of exactly 0 gives bypass 1; any other value gives bypass
        // 0.
        const float b = p->getValue() == 0.0f ? 1.0f : 0.0f;
        bypass->setValue(b);
        bypass->sendValueChangedMessageToListeners(b);
    }
}

juce::String KoProcessor::getParamName(int i)
{
    auto* p = getHostParameter(i);
    // Names and texts are cut to 128 characters.
    return p != nullptr ? p->getName(128) : juce::String();
}

juce::String KoProcessor::getParamText(int i)
{
    auto* p = getHostParameter(i);
    return p != nullptr ? p->getText(p->getValue(), 128) : juce::String();
}

juce::Array<int> KoProcessor::getInterfaceScalePctArray()
{
    return {100, 125, 150, 200};
}

void KoProcessor::beginChangeGesture()
{
    // Only begin reads gestureList; endChangeGesture clears it. A begin must therefore be paired
    // with an end before the list is refilled.
    for (int i : gestureList)
        if (auto* p = getHostParameter(i))
            p->beginChangeGesture();
    if (editListener != nullptr)
        editListener->StartEdit();
}

void KoProcessor::endChangeGesture()
{
    for (int i : gestureList)
        if (auto* p = getHostParameter(i))
            p->endChangeGesture();
    gestureList.clear();
    if (editListener != nullptr)
        editListener->EndEdit();
}

//==============================================================================
void KoProcessor::noteParkedWrite(bool latencyParam)
{
    (latencyParam ? parkedLatencyWrites : parkedWrites).store(true, std::memory_order_release);
}

void KoProcessor::applyParkedWrites()
{
    // The flag is cleared before the loop. A write parked while the loop runs sets it again and is
    // applied at the next block.
    if (!parkedWrites.exchange(false, std::memory_order_acq_rel))
        return;
    for (auto* p : getParameters())
    {
        auto* kp = static_cast<KoParameter*>(p);
        // Latency parameters are left for timerCallback, because reporting latency must not happen
        // on the render thread.
        if (!kp->IsLatencyParam())
            kp->ApplyParked();
    }
}

void KoProcessor::timerCallback()
{
    if (!parkedLatencyWrites.exchange(false, std::memory_order_acq_rel))
        return;
    bool applied = false;
    {
        const juce::ScopedLock sl(callbackLock);
        for (auto* p : getParameters())
        {
            auto* kp = static_cast<KoParameter*>(p);
            if (kp->IsLatencyParam())
                applied = kp->ApplyParked() || applied;
        }
    }
    if (applied)
        updateLatency();
}
