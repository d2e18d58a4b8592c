/*
 * Checks how an ArrayList of fixed capacity behaves once it is full: a growable list doubles and
 * keeps its items in order, a fixed one drops its oldest, and each says so once in the log.
 * FillWrapped leaves the list full and wrapped, and Drain empties it so the order can be compared.
 */
#include "ArrayList.h"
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
    // The two placeholders move the start of the list forward by two slots, so the four real items
    // that follow run past the end and wrap.
    for (int64_t v : {-2, -1})
        list.Enqueue(&v);
    int64_t out;
    list.Dequeue(&out);
    list.Dequeue(&out);
    for (int64_t v : {1, 2, 3, 4})
        list.Enqueue(&v);
}

// Dequeues until the list reports empty, oldest first, so the list is empty afterwards.
std::vector<int64_t> Drain(ArrayList& list)
{
    std::vector<int64_t> items;
    int64_t v;
    while (list.Dequeue(&v))
        items.push_back(v);
    return items;
}
} // namespace

TEST(ArrayList, GrowableListKeepsItsOrderWhenItDoubles)
{
    LogCapture log;
    gKoLogLevel = 2;
    ArrayList list(4, sizeof(int64_t), true);
    FillWrapped(list);
    const int64_t five = 5;
    // The fifth item into the full, wrapped list of 4 is what must make it grow to 8.
    EXPECT_TRUE(list.Enqueue(&five));
    EXPECT_EQ(list.Capacity(), 8u);
    EXPECT_EQ(CountLines(log.lines, "growing array from 4 to 8 items"), 1);
    EXPECT_EQ(Drain(list), (std::vector<int64_t>{1, 2, 3, 4, 5}));
}

TEST(ArrayList, FixedListDropsItsOldestAndSaysSo)
{
    LogCapture log;
    gKoLogLevel = 2;
    ArrayList list(4, sizeof(int64_t), false);
    FillWrapped(list);
    const int64_t five = 5;
    // Enqueue still reports success on a full fixed list: 1, the oldest, goes to make room for 5.
    EXPECT_TRUE(list.Enqueue(&five));
    EXPECT_EQ(list.Capacity(), 4u);
    EXPECT_EQ(CountLines(log.lines, "array full (4 items), discarding oldest"), 1);
    EXPECT_EQ(Drain(list), (std::vector<int64_t>{2, 3, 4, 5}));
}

TEST(ArrayList, EmptyListAndZeroCapacity)
{
    ArrayList list(0, sizeof(int32_t), false);
    // A capacity of 0 is raised to 1.
    EXPECT_EQ(list.Capacity(), 1u);
    int32_t v = 7;
    EXPECT_FALSE(list.Dequeue(&v));
    // A failed Dequeue leaves the output untouched.
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(list.Enqueue(&v));
    EXPECT_EQ(list.Count(), 1u);
}
