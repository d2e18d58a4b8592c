/*
 * Checks the intrusive singly linked list, whose nodes carry their own next pointer and whose
 * ListHead keeps head and tail. A fixture links three nodes as 1, 2, 3 and keeps a spare that is
 * never enqueued. The tests cover enqueue, dequeue, delete, replace, sorted insert, prepend and
 * the visiting function, checking the head and tail updates and the 1/0 found results.
 */
#include "util/KoList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The list functions read and write the next pointer at the start of each node, so next must stay
// the first field.
struct Node
{
    Node* next;
    int key;
};

std::vector<int> Keys(ListHead* list)
{
    std::vector<int> keys;
    // Follows next from head until nullptr, giving the keys in list order.
    for (auto* n = static_cast<Node*>(list->head); n != nullptr; n = n->next)
        keys.push_back(n->key);
    return keys;
}

struct ThreeNodes : testing::Test
{
    Node a{nullptr, 1}, b{nullptr, 2}, c{nullptr, 3}, spare{nullptr, 9};
    ListHead list{};
    void SetUp() override
    {
        listInit(&list);
        listEnqueue(&list, &a);
        listEnqueue(&list, &b);
        listEnqueue(&list, &c);
    }
};
} // namespace

TEST(KoList, EnqueueAndDequeueTheOnlyNode)
{
    ListHead list;
    listInit(&list);
    EXPECT_EQ(listIsEmpty(&list), 1);
    EXPECT_EQ(listDequeue(&list), nullptr);
    Node n{reinterpret_cast<Node*>(&list), 4}; // a stale next pointer is overwritten
    listEnqueue(&list, &n);
    EXPECT_EQ(list.head, &n);
    EXPECT_EQ(list.tail, &n);
    EXPECT_EQ(n.next, nullptr);
    EXPECT_EQ(listDequeue(&list), &n);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
}

TEST_F(ThreeNodes, DeleteMovesTheTailAndReportsAbsentNodes)
{
    // Removing c, the last node, must move tail back to b. Deleting spare, which was never
    // enqueued, returns 0 and leaves the list as it was.
    EXPECT_EQ(listDelete(&list, &c), 1);
    EXPECT_EQ(list.tail, &b);
    EXPECT_EQ(listDelete(&list, &spare), 0);
    EXPECT_EQ(listDelete(&list, &a), 1);
    EXPECT_EQ(listDelete(&list, &b), 1);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
}

TEST_F(ThreeNodes, ReplaceTakesThePlaceAtHeadMiddleAndTail)
{
    struct Case
    {
        Node* old;
        std::vector<int> keys;
    } cases[] = {{&a, {9, 2, 3}}, {&b, {1, 9, 3}}, {&c, {1, 2, 9}}};
    for (auto& k : cases)
    {
        // SetUp runs again for each case to rebuild 1, 2, 3, because the previous replace left
        // spare in the list. The replaced node's next is cleared, and tail moves only when c is
        // the one replaced.
        SetUp();
        ASSERT_EQ(listReplace(&list, k.old, &spare), 1);
        EXPECT_EQ(Keys(&list), k.keys);
        EXPECT_EQ(k.old->next, nullptr);
        EXPECT_EQ(list.tail, k.old == &c ? &spare : &c);
    }
    SetUp();
    // spare is not in the list, so nothing is replaced and a keeps its place.
    EXPECT_EQ(listReplace(&list, &spare, &a), 0);
    EXPECT_EQ(Keys(&list), (std::vector<int>{1, 2, 3}));
}

TEST_F(ThreeNodes, ReplaceByItselfChangesNothing)
{
    for (Node* n : {&a, &b, &c})
    {
        // Putting a node in its own place must keep every link and still report success.
        EXPECT_EQ(listReplace(&list, n, n), 1);
        EXPECT_EQ(Keys(&list), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(list.tail, &c);
    }
    EXPECT_EQ(listReplace(&list, &spare, &spare), 0);
}

TEST(KoList, ReplaceTheOnlyNode)
{
    ListHead list;
    listInit(&list);
    // b.next starts out pointing at a; the replace must clear it, or the only node would link back
    // to the one it replaced.
    Node a{nullptr, 1}, b{&a, 2};
    listEnqueue(&list, &a);
    EXPECT_EQ(listReplace(&list, &a, &b), 1);
    EXPECT_EQ(list.head, &b);
    EXPECT_EQ(list.tail, &b);
    EXPECT_EQ(b.next, nullptr);
}

TEST(KoList, InsertKeepsEqualKeysInOrder)
{
    ListHead list;
    listInit(&list);
    Node n[4] = {{nullptr, 5}, {nullptr, 1}, {nullptr, 5}, {nullptr, 3}};
    // With a strict less-than, a new node goes after any equal keys. Inserting 5a, 1, 5b, 3 gives
    // [5a], [1,5a], [1,5a,5b], [1,3,5a,5b], so n[0] stays ahead of n[2].
    auto before = [](void* x, void* y) -> int
    { return static_cast<Node*>(x)->key < static_cast<Node*>(y)->key; };
    for (auto& node : n)
        listInsert(&list, &node, before);
    EXPECT_EQ(Keys(&list), (std::vector<int>{1, 3, 5, 5}));
    EXPECT_EQ(static_cast<Node*>(list.head)->next->next, &n[0]);
    EXPECT_EQ(list.tail, &n[2]);
    EXPECT_EQ(listCount(&list), 4u);
}

TEST(KoList, PrependAndVisitThatFrees)
{
    ListHead list;
    listInit(&list);
    Node a{nullptr, 1}, b{nullptr, 2};
    // listPrepend returns the former head, which is nullptr on an empty list; the first prepend
    // also sets tail.
    EXPECT_EQ(listPrepend(&list, &a), nullptr);
    EXPECT_EQ(list.tail, &a);
    EXPECT_EQ(listPrepend(&list, &b), &a);
    EXPECT_EQ(Keys(&list), (std::vector<int>{2, 1}));

    // The visitor may destroy each node: the next pointer is read first.
    static int visited;
    // The counter is static because the lambda captures nothing, so it can be passed where a plain
    // function is expected.
    visited = 0;
    listFunc(&list,
             [](void* node)
             {
                 // If listFunc read next after this call, the walk would stop after the first node
                 // and visited would be 1.
                 static_cast<Node*>(node)->next = nullptr;
                 ++visited;
             });
    EXPECT_EQ(visited, 2);
}
