#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

class FxUIParam;
class KoProcessor;

// One effect parameter as the host sees it: its value is the normalised
// control value 0..1 of the effect's user-facing parameter.
//
// Writes from the message thread take the processor's mutex and reach the
// effect at once. Hosts also write from their render thread (VST3 and LV2
// deliver automation there); such a write never waits: it is parked here and
// the processor hands it to the effect at the start of its next block, or, for
// a parameter that changes the latency, on the message thread, which then
// reports the new latency.
class KoParameter : public juce::AudioProcessorParameterWithID
{
public:
    KoParameter(int index, FxUIParam* param, KoProcessor* owner);

    float getValue() const override;
    void setValue(float v) override;
    float getDefaultValue() const override;
    juce::String getName(int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getText(float v, int maximumStringLength) const override;
    float getValueForText(const juce::String& t) const override;
    bool isAutomatable() const override;

    // A stable host identifier made of letters and digits only, so that
    // every format keeps it as it is: "Limiter Enable" gives "limiterEnable".
    static juce::String MakeID(const char* displayName, int index);

    // The control value for the effect now, under the processor's mutex.
    void SetCtlLocked(float c);
    // Parks a control value for the processor to apply.
    void Park(float c);
    // Hands a parked write to the effect; true when there was one. The
    // caller decides the thread (see above).
    bool ApplyParked();
    bool IsLatencyParam() const;

    const int index;
    FxUIParam* const param;
    KoProcessor* const owner;

protected:
    KoParameter(int index, FxUIParam* param, KoProcessor* owner, const juce::String& id);

private:
    std::atomic<float> parkedCtl{0.0f};
    std::atomic<bool> parked{false};
};

// The host's bypass switch: "Enable" seen inverted. It is not in the host
// parameter list; the processor offers it as its bypass parameter.
class KoBypassParameter : public KoParameter
{
public:
    KoBypassParameter(int enableIndex, FxUIParam* enableParam, KoProcessor* owner);

    float getValue() const override;
    void setValue(float v) override;
    float getDefaultValue() const override;
    juce::String getName(int) const override { return "Bypass"; }
    juce::String getText(float v, int) const override;

    // True for a host value that means "bypassed": 0.5 and above.
    static bool IsBypassValue(float v);

private:
    // JUCE's LV2 wrapper writes the host's enabled state on every block. Only
    // a change of it is a host decision; acting on every write would undo the
    // editor's "Enable" at the next block. A host that never connects the
    // port reports "enabled" throughout, hence the start value.
    std::atomic<float> lastLv2Write{0.0f};
};

// True where a parameter write to this processor may take its mutex and
// reach the effect at once: on JUCE's message thread (editor, construction),
// when there is no message thread at all, and inside a KoHostCallScope of the
// processor on the calling thread.
bool KoIsMessageThread(const KoProcessor& owner);

// Marks a host call that never comes from the render thread (state restore,
// preparation) on whatever thread the host makes it: parameter writes inside
// it apply at once instead of waiting for the next block. Hosts call these
// from their own main thread, which a plug-in's JUCE need not share.
class KoHostCallScope
{
public:
    explicit KoHostCallScope(KoProcessor& owner);
    ~KoHostCallScope();
    KoHostCallScope(const KoHostCallScope&) = delete;
    KoHostCallScope& operator=(const KoHostCallScope&) = delete;

private:
    KoProcessor& owner;
    // The processor's slot this scope holds, -1 when all were taken.
    int slot = -1;
};
