#pragma once

#include "fx/Fx.h"
#include "util/ArrayList.h"

#include <cstdint>

// Room in the task queue: a switch posts a couple of tasks and the
// readiness gate lets only one parameter's callbacks through per block, so
// this many never has to grow (and allocate) on the audio thread.
constexpr unsigned kInterpFxTaskRoom = 64;

// An effect whose parameter changes must not click. A change is carried out by
// a task that a set callback posts; a task may start an interpolation of
// interpLen samples, during which ProcessInterp takes the place of
// ProcessNoInterp. While streaming, tasks wait in a queue and run on the audio
// thread at block boundaries, one interpolation at a time; meanwhile the effect
// is not ready for updates, so later parameter values stay pending.
class InterpFx : public Fx
{
public:
    using Task = void (*)(InterpFx*);

    InterpFx(float sampRate, int nIn, int nOut, const char* name);
    ~InterpFx() override;

    //==========================================================================
    // Ends any interpolation and runs the waiting tasks, then stops streaming.
    void Reset() override;
    void ProcessBlock(float** in, float** out, unsigned long n) override;
    bool IsReadyForUpdates() override;

    virtual void OnSetInterpLen(unsigned long n) {}
    // n samples of a running interpolation.
    virtual void ProcessInterp(float** in, float** out, unsigned long n) = 0;
    // n samples outside an interpolation.
    virtual void ProcessNoInterp(float** in, float** out, unsigned long n) = 0;
    // An interpolation has run its length or was cut short.
    virtual void OnEndInterp() {}
    // Before the first chunk of an interpolation.
    virtual void OnStartInterp() {}

    //==========================================================================
    void SetInterpLen(unsigned long n);
    unsigned long GetInterpLen() const { return interpLen; }
    float GetInvInterpLen() const { return invInterpLen; }

    // Starts an interpolation when streaming with interpolation enabled;
    // otherwise the change simply takes effect at once.
    void StartInterp();
    // Runs the task at once unless interpolating, when it waits its turn.
    void EnqueueTask(Task task);
    bool DequeueTask(Task* task);
    // Ends everything at once, without audio.
    void FinishInterp();

    unsigned GetNumQueuedTasks() const { return tasks.Count(); }
    bool IsInterpRunning() const { return interpRemaining != 0; }
    uint64_t GetSampleCount() const { return sampleCount; }

protected:
    uint64_t interpRemaining = 0;
    uint64_t interpLen = 0;
    float invInterpLen = 0.0f;
    bool startPending = false;
    ArrayList tasks;
    uint64_t sampleCount = 0;
};
