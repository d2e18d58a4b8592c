#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// A process-wide object shared by every instance of the plug-in: the first
// Get makes it, every Get counts, and the Release that brings the count to 0
// deletes it. A later Get makes it afresh. Gets and releases may come from
// different threads.
template <typename T>
class KoSingleton
{
public:
    template <typename... Args>
    static T* Get(Args&&... args)
    {
        const juce::ScopedLock sl(_singletonLock);
        if (_instance == nullptr)
            _instance = new T(std::forward<Args>(args)...);
        ++_referenceCount;
        return _instance;
    }

    static void Release()
    {
        const juce::ScopedLock sl(_singletonLock);
        if (_referenceCount > 0)
            --_referenceCount;
        if (_referenceCount == 0 && _instance != nullptr)
        {
            delete _instance;
            _instance = nullptr;
        }
    }

    static T* Peek()
    {
        const juce::ScopedLock sl(_singletonLock);
        return _instance;
    }
    static int32_t GetReferenceCount()
    {
        const juce::ScopedLock sl(_singletonLock);
        return _referenceCount;
    }

private:
    static inline T* _instance = nullptr;
    static inline int32_t _referenceCount = 0;
    static inline juce::CriticalSection _singletonLock;
};
