#include "util/ArrayList.h"

#include "log/KoLog.h"
#include "util/LibAlloc.h"

#include <cstring>

ArrayList::ArrayList(unsigned cap, unsigned long size, bool grow)
    : itemSize(size), capacity(cap == 0 ? 1 : cap), growable(grow)
{
    storage = static_cast<unsigned char*>(LibAlloc(capacity * itemSize));
    // Without storage the list is simply full from the start.
    if (storage == nullptr)
        capacity = 0;
}

ArrayList::~ArrayList()
{
    LibFree(storage);
}

void* ArrayList::Slot(uint32_t idx) const
{
    return storage + idx * itemSize;
}

bool ArrayList::Grow()
{
    // A queue that reaches its room on the audio thread has outgrown what its
    // owner planned for: say so loudly, since growing allocates there.
    const uint32_t newCap = capacity == 0 ? 1 : capacity * 2;
    if (newCap <= capacity)
        return false;
    if (gKoLogLevel >= 2)
        KoLog2("ArrayList", "growing array from %u to %u items", capacity, newCap);
    auto* bigger = static_cast<unsigned char*>(LibAlloc(newCap * itemSize));
    if (bigger == nullptr)
        return false;
    // Oldest first: from the read index to the end, then the wrapped part.
    const uint32_t head = capacity - readIdx < count ? capacity - readIdx : count;
    if (head > 0)
        std::memcpy(bigger, Slot(readIdx), head * itemSize);
    if (count > head)
        std::memcpy(bigger + head * itemSize, storage, (count - head) * itemSize);
    LibFree(storage);
    storage = bigger;
    readIdx = 0;
    writeIdx = count;
    capacity = newCap;
    return true;
}

bool ArrayList::Enqueue(const void* item)
{
    if (count == capacity)
    {
        if (growable)
        {
            if (!Grow())
            {
                if (gKoLogLevel >= 2)
                    KoLog2("ArrayList", "array full (%u items), cannot grow", count);
                return false;
            }
        }
        else
        {
            if (gKoLogLevel >= 2)
                KoLog2("ArrayList", "array full (%u items), discarding oldest", count);
            if (capacity == 0)
                return false;
            readIdx = readIdx + 1 == capacity ? 0 : readIdx + 1;
            --count;
        }
    }
    std::memcpy(Slot(writeIdx), item, itemSize);
    writeIdx = writeIdx + 1 == capacity ? 0 : writeIdx + 1;
    ++count;
    return true;
}

bool ArrayList::Dequeue(void* item)
{
    if (count == 0)
        return false;
    std::memcpy(item, Slot(readIdx), itemSize);
    readIdx = readIdx + 1 == capacity ? 0 : readIdx + 1;
    --count;
    return true;
}
