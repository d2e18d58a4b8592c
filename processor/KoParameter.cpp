#include "KoParameter.h"

#include "KoPluginDef.h"
#include "KoProcessor.h"
#include "log/KoLog.h"

#include <cmath>

// The scope is kept in the processor as the threads that make host calls,
// not in thread-local storage: a plug-in's thread-local variables are
// allocated on a thread's first use, which could be the render thread's.
KoHostCallScope::KoHostCallScope(KoProcessor& o) : owner(o)
{
    const std::thread::id self = std::this_thread::get_id();
    for (int i = 0; i < KoProcessor::kHostCallSlots; ++i)
    {
        std::thread::id empty;
        if (owner.hostCallThreads[(size_t)i].compare_exchange_strong(empty, self))
        {
            slot = i;
            return;
        }
    }
    // More host calls at once than any host makes: this one's parameter
    // writes are parked and reach the effect with the next block.
    if (gKoLogLevel >= 2)
        KoLog2("KoProcessor", "too many host calls at once: writes wait for the next block");
}

KoHostCallScope::~KoHostCallScope()
{
    if (slot >= 0)
        owner.hostCallThreads[(size_t)slot].store(std::thread::id());
}

bool KoIsMessageThread(const KoProcessor& owner)
{
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& t : owner.hostCallThreads)
        if (t.load() == self)
            return true;
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread();
}

juce::String KoParameter::MakeID(const char* displayName, int index)
{
    juce::String id;
    bool upper = false;
    for (const char* s = displayName; s != nullptr && *s != 0; ++s)
    {
        const char c = *s;
        if (juce::CharacterFunctions::isLetterOrDigit(c) && (c & 0x80) == 0)
        {
            const juce::juce_wchar w = id.isEmpty() ? juce::CharacterFunctions::toLowerCase(c)
                                       : upper      ? juce::CharacterFunctions::toUpperCase(c)
                                                    : (juce::juce_wchar)c;
            id += juce::String::charToString(w);
            upper = false;
        }
        else
            upper = !id.isEmpty();
    }
    if (id.isEmpty() || !juce::CharacterFunctions::isLetter(id[0]))
        id = "param" + juce::String(index) + id;
    return id;
}

KoParameter::KoParameter(int i, FxUIParam* p, KoProcessor* o)
    : KoParameter(i, p, o, MakeID(p->GetDispName(), i))
{
}

KoParameter::KoParameter(int i, FxUIParam* p, KoProcessor* o, const juce::String& id)
    : juce::AudioProcessorParameterWithID(juce::ParameterID(id, 1), p->GetDispName()), index(i),
      param(p), owner(o)
{
    AdoptView();
}

void KoParameter::AdoptView()
{
    shapeName = param->GetDispName();
    // A detached view: it maps and formats, and owns nothing it could free.
    shape.Init(shapeName.c_str(), param->GetPdt(), (int)(param->GetFlags() & ~kFxUIParamOwnsName),
               nullptr);
    shape.SetMin(param->GetMin());
    shape.SetMax(param->GetMax());
    shape.SetDefault(param->GetDefault());
    shape.SetWarp(param->GetWarp());
    viewValue.store(param->GetValue());
}

void KoParameter::SyncFromView()
{
    // Two writers can reach the view at once (the render thread applying a
    // parked write, another thread writing under the mutex), each followed by
    // its own mirroring. Whoever mirrors last checks that the view still holds
    // what it stored and stores again if not, so when the writers stop the
    // mirror holds the view's last value. Lock-free, as the render thread
    // needs. Every writer of the view is kept off it while re-creation makes
    // it afresh (the mutex, or the host's render lock), so no mirroring ever
    // sees a half-made view.
    for (;;)
    {
        const float v = param->GetValue();
        viewValue.store(v);
        if (param->GetValue() == v || std::isnan(v))
            return;
    }
}

float KoParameter::getValue() const
{
    if (parked.load(std::memory_order_acquire))
        return parkedCtl.load(std::memory_order_relaxed);
    return shape.MapParamToCtl(viewValue.load());
}

void KoParameter::setValue(float v)
{
    // A parked value is what getValue shows the host: a write that is no
    // number never gets that far. (The effect's views drop NaN themselves;
    // this door also keeps it out of the parking place.)
    if (!std::isfinite(v))
    {
        if (gKoLogLevel >= 4)
            KoLog4("KoProcessor", "%s: non-finite value ignored", shape.GetDispName());
        return;
    }
    if (KoIsMessageThread(*owner))
    {
        SetCtlLocked(v);
        // Host automation of a latency parameter moves the latency as much as
        // the editor does.
        if (IsLatencyParam())
            owner->updateLatency();
    }
    else
        Park(v);
}

void KoParameter::SetCtlLocked(float c)
{
    const juce::ScopedLock sl(owner->callbackLock);
    // A newer value replaces whatever the render thread left parked. Not so
    // the values a re-creation puts back: they are what the host saw before
    // it, a parked write included, and a write parked since is newer.
    if (!owner->isRecreatingEffect())
        parked.store(false, std::memory_order_release);
    param->SetCtlValue(c);
    SyncFromView();
}

void KoParameter::SetValueLocked(float v)
{
    const juce::ScopedLock sl(owner->callbackLock);
    if (!owner->isRecreatingEffect())
        parked.store(false, std::memory_order_release);
    param->SetValue(v);
    SyncFromView();
}

void KoParameter::Park(float c)
{
    parkCount.fetch_add(1);
    parkedCtl.store(c);
    parked.store(true);
    parkCount.fetch_add(1);
    owner->noteParkedWrite(IsLatencyParam());
}

bool KoParameter::ApplyParked()
{
    if (!parked.load(std::memory_order_acquire))
        return false;
    // The view takes the value before the parking place is emptied: a reader
    // that finds it empty then finds the value in the view, never the older
    // one the view held while the write was on its way (the editor would show
    // the new value and keep the old one in its bank).
    for (;;)
    {
        const float c = parkedCtl.load();
        param->SetCtlValue(c);
        SyncFromView();
        // Sequentially consistent, as Park's stores: a write parked meanwhile
        // stored its value before raising the flag again, so either the value
        // shows here or its flag comes after ours.
        parked.store(false);
        if (parkedCtl.load() == c)
            return true;
        parked.store(true);
    }
}

void KoParameter::MirrorParked()
{
    if (!KoIsMessageThread(*owner) || !parked.load(std::memory_order_acquire))
        return;
    const juce::ScopedLock sl(owner->callbackLock);
    // A write under the mutex may have replaced the parked one meanwhile.
    if (!parked.load(std::memory_order_acquire))
        return;
    // The render thread may park and apply a newer value while this one is on
    // its way into the view; the newest parked value always stays in
    // parkedCtl, so writing until the view holds it leaves no older one behind.
    for (;;)
    {
        const float c = parkedCtl.load(std::memory_order_acquire);
        if (std::isnan(c))
            return; // the view ignores it, and it never equals itself
        param->SetCtlValue(c);
        SyncFromView();
        if (parkedCtl.load(std::memory_order_acquire) == c)
            return;
    }
}

bool KoParameter::IsLatencyParam() const
{
    return (shape.GetFlags() & kFxUIParamLatency) != 0;
}

float KoParameter::getDefaultValue() const
{
    return shape.MapParamToCtl(shape.GetDefault());
}

juce::String KoParameter::getName(int maximumStringLength) const
{
    char buf[128];
    shape.DisplayName(buf, sizeof(buf));
    juce::String name(buf);
    if (maximumStringLength >= 0 && name.length() > maximumStringLength)
        name = name.substring(0, maximumStringLength);
    return name;
}

juce::String KoParameter::getLabel() const
{
    char buf[128];
    shape.MapParamToUnits(viewValue.load(), buf, sizeof(buf));
    return juce::String(buf);
}

int KoParameter::getNumSteps() const
{
    if ((shape.GetFlags() & kFxUIParamDiscrete) != 0)
        return (int)(shape.GetMax() - shape.GetMin() + 1.0);
    return owner->wrapperType == juce::AudioProcessor::wrapperType_AAX ? 2048 : 0x7FFFFFFF;
}

bool KoParameter::isDiscrete() const
{
    return (shape.GetFlags() & kFxUIParamDiscrete) != 0;
}

juce::String KoParameter::getText(float v, int maximumStringLength) const
{
    char buf[128] = {};
    shape.MapParamToText(shape.MapCtlToParam(v), buf, sizeof(buf));
    juce::String text(buf);
    if (maximumStringLength > 0 && text.length() > maximumStringLength)
        text = text.substring(0, maximumStringLength);
    return text;
}

float KoParameter::getValueForText(const juce::String& t) const
{
    // A host that converts a step's name ("44.1 kHz Shape1") must get that
    // step: read as a number, the name would be its leading figures.
    if (const auto step = StepNamed(t))
        return shape.MapParamToCtl(*step);
    return shape.MapParamToCtl(shape.ScanTextValue(t.toRawUTF8()));
}

std::optional<float> KoParameter::StepNamed(const juce::String& t) const
{
    if ((shape.GetFlags() & kFxUIParamDiscrete) == 0)
        return std::nullopt;
    const juce::String wanted = t.trim();
    const int steps = (int)(shape.GetMax() - shape.GetMin() + 1.0);
    // The exact name first, then the same letters in any case.
    for (const bool anyCase : {false, true})
        for (int i = 0; i < steps; ++i)
        {
            const float v = shape.GetMin() + (float)i;
            char buf[128] = {};
            shape.MapParamToText(v, buf, sizeof(buf));
            const auto name = juce::String(juce::CharPointer_UTF8(buf));
            if (anyCase ? name.equalsIgnoreCase(wanted) : name == wanted)
                return v;
        }
    return std::nullopt;
}

bool KoParameter::isAutomatable() const
{
    const int enable = gKoPluginDef.enableParamIndex;
    if (enable < 0 || getParameterIndex() != enable)
        return true;
    return this == owner->getBypassParameter();
}

KoBypassParameter::KoBypassParameter(int enableIndex, FxUIParam* enableParam, KoProcessor* o)
    : KoParameter(enableIndex, enableParam, o, "bypass")
{
}

float KoBypassParameter::getValue() const
{
    // Follows "Enable", including a value parked on it by the render thread.
    return owner->getCtlValue(index) == 0.0f ? 1.0f : 0.0f;
}

float KoBypassParameter::getDefaultValue() const
{
    // Not bypassed: a host resetting its parameters to their defaults must
    // leave the limiter running, whatever "Enable"'s own default reads as.
    return 0.0f;
}

juce::String KoBypassParameter::getLabel() const
{
    const KoParameter* enable = owner->getHostParameter(index);
    return enable != nullptr ? enable->getLabel() : juce::String();
}

juce::String KoBypassParameter::getText(float v, int) const
{
    return IsBypassValue(v) ? "On" : "Off";
}

bool KoBypassParameter::IsBypassValue(float v)
{
    // A two-state host parameter: VST3 and JUCE's own wrappers read the upper
    // half as on.
    return v >= 0.5f;
}

void KoBypassParameter::setValue(float v)
{
    if (!std::isfinite(v))
    {
        if (gKoLogLevel >= 4)
            KoLog4("KoProcessor", "KoBypassParameter: non-finite value ignored");
        return;
    }
    // Writes go to "Enable" itself, so that both read the same value at once.
    KoParameter* enable = owner->getHostParameter(index);
    if (enable == nullptr)
        return;
    const float c = IsBypassValue(v) ? 0.0f : 1.0f;
    if (KoIsMessageThread(*owner))
    {
        if (gKoLogLevel >= 3)
            KoLog3("KoProcessor", "KoBypassParameter::setValue %f", v);
        enable->SetCtlLocked(c);
        return;
    }
    if (owner->wrapperType == juce::AudioProcessor::wrapperType_LV2 &&
        lastLv2Write.exchange(v) == v)
        return;
    enable->Park(c);
}
