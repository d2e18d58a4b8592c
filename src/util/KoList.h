#pragma once

#include <cstdint>

// An intrusive singly linked list. A node is any record whose first field is
// its next pointer; the list never allocates or frees nodes, and emptying it
// leaves them to their owner.

struct ListHead
{
    void* head;
    void* tail;
};

using ListFn = void (*)(void* node);
// Non-zero when a belongs before b.
using ListBeforeFn = int (*)(void* a, void* b);

// An empty list.
void listInit(ListHead* list);
// Appends node at the tail.
void listEnqueue(ListHead* list, void* node);
// Removes and returns the head, with its next cleared; null when empty.
void* listDequeue(ListHead* list);
// Unlinks node: 1 when it was in the list, else 0 and nothing changes. The
// node's own next pointer is left as it was.
int listDelete(ListHead* list, void* node);
// Puts newNode in oldNode's place: 1 when oldNode was in the list, else 0 and
// nothing changes. oldNode comes out with a null next.
int listReplace(ListHead* list, void* oldNode, void* newNode);
// Makes node the head; returns the old head.
void* listPrepend(ListHead* list, void* node);
// Calls fn on each node from head to tail; fn may free the node it is given.
void listFunc(ListHead* list, ListFn fn);
uint32_t listCount(ListHead* list);
// Sorted insertion: before the first node that node belongs before, else at the
// tail, so nodes that compare equal keep their order of insertion.
void listInsert(ListHead* list, void* node, ListBeforeFn before);
int listIsEmpty(ListHead* list);
