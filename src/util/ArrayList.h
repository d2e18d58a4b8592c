#pragma once

#include <cstdint>

// A first-in-first-out ring of fixed-size items copied by value. The effect's
// task queue is one: it lives on the audio thread, so it takes no lock and
// allocates only when it has to grow past the room it was given.
class ArrayList
{
public:
    // A capacity of 0 is taken as 1. A growable list doubles when full; a
    // fixed one drops its oldest item to make room.
    ArrayList(unsigned capacity, unsigned long itemSize, bool growable);
    ~ArrayList();

    ArrayList(const ArrayList&) = delete;
    ArrayList& operator=(const ArrayList&) = delete;

    // Copies itemSize bytes in. False when the item could not be stored (a
    // growable list whose storage could not grow); the caller keeps it.
    bool Enqueue(const void* item);
    // Copies the oldest item out; false when the list is empty.
    bool Dequeue(void* item);
    unsigned Count() const { return count; }
    unsigned Capacity() const { return capacity; }

private:
    bool Grow();
    void* Slot(uint32_t idx) const;

    uint32_t writeIdx = 0;
    uint32_t readIdx = 0;
    uint32_t count = 0;
    uint64_t itemSize;
    uint32_t capacity;
    bool growable;
    unsigned char* storage;
};
