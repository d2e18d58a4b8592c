#pragma once

#include "fx/FxUIParam.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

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
//
// Reads never touch the effect's view: re-creating the effect (a new rate or
// layout, possibly on a host thread of its own) makes every view afresh under
// the processor's mutex, and hosts read from any thread, the render thread
// included, where that mutex may not be taken. So the parameter keeps a copy
// of the view's constant face (name, display type, flags, range, default,
// taper), taken when it is made, and mirrors the view's value after every
// write that completes; values, texts and the state block come from these.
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
    // The same with a value in parameter units.
    void SetValueLocked(float v);
    // Parks a control value for the processor to apply.
    void Park(float c);
    // Hands a parked write to the effect; true when there was one. The
    // caller decides the thread (see above).
    bool ApplyParked();
    // Message thread: gives the effect's view a parked value now, for readers
    // that cannot wait for the next block. The write stays parked, so the
    // render thread applies it once more and is never overtaken by an older
    // value from here.
    void MirrorParked();
    bool IsLatencyParam() const;
    // Counts parked writes twice, once as each begins and once as it ends: an
    // odd count means one is on its way. A reader under the processor's mutex
    // that finds the same even count before and after reading the value and
    // the view saw no parked write land between them (every other writer of
    // the view takes the mutex). Comparing values alone could not tell: the
    // automation may come back to the value read in the meantime.
    uint32_t ParkCount() const { return parkCount.load(); }

    // The view's value in parameter units as its last completed write left
    // it; a parked write is not in it until applied. Any thread.
    float GetViewValue() const { return viewValue.load(); }
    // The view's constant face: its mappings and texts for any value, on any
    // thread. Hosts learn a parameter's name, range and steps once; the
    // container makes every view afresh with the same ones.
    const FxUIParam& Shape() const { return shape; }
    // Copies the view's face and value. Only while no other thread can reach
    // the parameter: when it is made, and after construction set defaults.
    void AdoptView();
    // After a write to the view: mirrors its value (see the definition).
    void SyncFromView();

    const int index;
    FxUIParam* const param;
    KoProcessor* const owner;

protected:
    KoParameter(int index, FxUIParam* param, KoProcessor* owner, const juce::String& id);

private:
    // A parameter with named steps: the step whose text is t, if any.
    std::optional<float> StepNamed(const juce::String& t) const;

    std::atomic<float> parkedCtl{0.0f};
    std::atomic<bool> parked{false};
    std::atomic<uint32_t> parkCount{0};
    // The face's name lives here: the view's may be freed by a re-creation.
    std::string shapeName;
    FxUIParam shape;
    std::atomic<float> viewValue{0.0f};
};

// The host's bypass switch: "Enable" seen inverted. It is not in the host
// parameter list; the processor offers it as its bypass parameter. Its value
// is the "Enable" parameter's, read and written through that one: the
// bypass's own mirror of the view is not kept.
class KoBypassParameter : public KoParameter
{
public:
    KoBypassParameter(int enableIndex, FxUIParam* enableParam, KoProcessor* owner);

    float getValue() const override;
    void setValue(float v) override;
    float getDefaultValue() const override;
    juce::String getName(int) const override { return "Bypass"; }
    juce::String getLabel() const override;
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
