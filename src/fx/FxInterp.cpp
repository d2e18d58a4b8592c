/*
 * Drives an InterpFx through each block. A running interpolation is served in chunks through
 * ProcessInterp; when none is running, queued tasks run one at a time until one starts a new
 * interpolation, and the rest of the block goes to ProcessNoInterp. A task that calls StartInterp
 * only sets interpRemaining and a pending start, which the loop's next pass picks up.
 */
#include "fx/FxInterp.h"

InterpFx::InterpFx(float rate, int nIn, int nOut, const char* name)
    : Fx(rate, nIn, nOut, name), tasks(kInterpFxTaskRoom, sizeof(Task), true)
{
}

InterpFx::~InterpFx() = default;

void InterpFx::Reset()
{
    if (interpRemaining != 0 || tasks.Count() != 0)
        FinishInterp();
    sampleCount = 0;
    SetStreaming(false);
    startPending = false;
    OnReset();
}

void InterpFx::ProcessBlock(float** in, float** out, unsigned long n)
{
    ChanPtrs p = CopyChanPtrs(in, out);
    unsigned long remaining = n;
    while (remaining > 0)
    {
        if (interpRemaining != 0)
        {
            if (startPending)
            {
                OnStartInterp();
                startPending = false;
            }
            // Example: interpLen 256 in 100-sample blocks runs 100, 100 and then 56 samples,
            // followed by OnEndInterp. The third block then continues with tasks or
            // ProcessNoInterp.
            const unsigned long chunk = interpRemaining < remaining
                                            ? static_cast<unsigned long>(interpRemaining)
                                            : remaining;
            ProcessInterp(p.in, p.out, chunk);
            p.Advance(chunk);
            sampleCount += chunk;
            remaining -= chunk;
            interpRemaining -= chunk;
            if (interpRemaining == 0)
                OnEndInterp();
            continue;
        }
        Task task;
        if (DequeueTask(&task))
        {
            task(this);
            continue;
        }
        ProcessNoInterp(p.in, p.out, remaining);
        sampleCount += remaining;
        return;
    }
}

bool InterpFx::IsReadyForUpdates()
{
    if (!streaming)
        return true;
    // When not streaming, tasks run at once, so new values never have to wait.
    return interpRemaining == 0 && tasks.Count() == 0;
}

void InterpFx::SetInterpLen(unsigned long n)
{
    interpLen = n;
    invInterpLen = n == 0 ? 0.0f : 1.0f / static_cast<float>(n);
    OnSetInterpLen(n);
}

void InterpFx::StartInterp()
{
    if (!IsInterpolating())
        return;
    interpRemaining = interpLen;
    startPending = true;
}

void InterpFx::EnqueueTask(Task task)
{
    // A task that cannot wait (the queue could not grow) runs now: a change
    // carried out without its crossfade beats a change that is lost.
    if (!IsInterpolating() || !tasks.Enqueue(&task))
        task(this);
}

bool InterpFx::DequeueTask(Task* task)
{
    return tasks.Dequeue(task);
}

void InterpFx::FinishInterp()
{
    // With interpolation disabled, StartInterp does nothing and EnqueueTask runs tasks at once, so
    // the queue drains without starting new ramps. The previous setting is restored afterwards.
    const bool previous = SetInterpolationEnable(false);
    OnEndInterp();
    interpRemaining = 0;
    Task task;
    while (DequeueTask(&task))
        task(this);
    SetInterpolationEnable(previous);
}
