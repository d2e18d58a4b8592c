/*
 * Checks the ArrayList queue of fixed-size items. One helper leaves a capacity-4 list wrapped past
 * the end of its storage, and another empties a list in dequeue order. The tests check that a full
 * list either doubles or drops its oldest item, logging one line either way, and that a requested
 * capacity of zero still yields one slot.
 */
#include "util/ArrayList.h"
#include "LogCapture.h"
#include "LogLines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// Fills a list of capacity 4 so that it has wrapped: 1..4 with 1 at slot 2.
void FillWrapped(ArrayList& list)
{
    // -2 and -1 are pushed and popped only to move the read position forward by two, so the four
    // items that follow wrap past the end of the storage.
    for (int64_t v : {-2, -1})
        list.Enqueue(&v);
    int64_t out;
    list.Dequeue(&out);
    list.Dequeue(&out);
    for (int64_t v : {1, 2, 3, 4})
        list.Enqueue(&v);
}

std::vector<int64_t> Drain(ArrayList& list)
{
    std::vector<int64_t> items;
    int64_t v;
    // Dequeue returns false once the list is empty, which ends the loop; the vector holds the
    // items in first-in, first-out order.
    while (list.Dequeue(&v))
        items.push_back(v);
    return items;
}
} // namespace

TEST(ArrayList, FullListGrowsOrDropsItsOldestAndSaysSo)
{
    const struct
    {
        bool growable;
        unsigned capacity;
        const char* line;
        std::vector<int64_t> items;
    } cases[] = {
        {true, 8, "growing array from 4 to 8 items", {1, 2, 3, 4, 5}},
        {false, 4, "array full (4 items), discarding oldest", {2, 3, 4, 5}},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        // The level must let the growth or discard message through, or CountLines finds nothing.
        gKoLogLevel = 2;
        ArrayList list(4, sizeof(int64_t), c.growable);
        FillWrapped(list);
        const int64_t five = 5;
        // A fifth item goes into a full, wrapped list. The growable list goes from 4 to 8 slots
        // and keeps 1..5. The fixed list discards 1, leaving 2..5, and still reports success.
        EXPECT_TRUE(list.Enqueue(&five));
        EXPECT_EQ(list.Capacity(), c.capacity);
        EXPECT_EQ(CountLines(log.lines, c.line), 1);
        EXPECT_EQ(Drain(list), c.items);
    }
}

TEST(ArrayList, EmptyListAndZeroCapacity)
{
    ArrayList list(0, sizeof(int32_t), false);
    EXPECT_EQ(list.Capacity(), 1u);
    int32_t v = 7;
    // On an empty list Dequeue returns false and leaves the output untouched, so v stays 7.
    EXPECT_FALSE(list.Dequeue(&v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(list.Enqueue(&v));
    EXPECT_EQ(list.Count(), 1u);
}
