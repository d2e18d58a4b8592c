/*
 * Keeps an intrusive list by reading and writing each node's first field as its next pointer. Head
 * and tail are kept together: every operation that can empty the list, or add at an end, updates
 * tail too. Deletion and replacement find the link that points at a node by walking from the head,
 * so they cost one pass. Callers must give nodes that are not already linked into another list.
 */
#include "util/KoList.h"

namespace
{
// Returns a reference, so callers can assign through it as well as read it.
void*& Next(void* node)
{
    return *static_cast<void**>(node);
}

// The link that points at node (the head field or a predecessor's next), and
// the predecessor itself (null at the head); null link when node is absent.
void** FindLink(ListHead* list, void* node, void** prev)
{
    *prev = nullptr;
    // Walking by the address of each link treats the head field and a predecessor's next alike, so
    // the caller can rewrite either with one store.
    for (void** link = &list->head; *link != nullptr; link = &Next(*link))
    {
        if (*link == node)
            return link;
        *prev = *link;
    }
    return nullptr;
}
} // namespace

void listInit(ListHead* list)
{
    list->head = nullptr;
    list->tail = nullptr;
}

void listEnqueue(ListHead* list, void* node)
{
    // Cleared first so that the new tail ends the list even if the node held a stale link.
    Next(node) = nullptr;
    if (list->tail == nullptr)
        list->head = node;
    else
        Next(list->tail) = node;
    list->tail = node;
}

void* listDequeue(ListHead* list)
{
    void* node = list->head;
    if (node == nullptr)
        return nullptr;
    list->head = Next(node);
    // Without this, a later enqueue would write into the node just handed out.
    if (list->head == nullptr)
        list->tail = nullptr;
    Next(node) = nullptr;
    return node;
}

int listDelete(ListHead* list, void* node)
{
    void* prev = nullptr;
    void** link = FindLink(list, node, &prev);
    if (link == nullptr)
        return 0;
    *link = Next(node);
    // Deleting the tail moves it back to the predecessor, e.g. A->B minus B leaves tail A;
    // removing a lone node gives a null prev and so an empty list.
    if (list->tail == node)
        list->tail = prev;
    return 1;
}

int listReplace(ListHead* list, void* oldNode, void* newNode)
{
    void* prev = nullptr;
    void** link = FindLink(list, oldNode, &prev);
    if (link == nullptr)
        return 0;
    // Replacing a node by itself is a no-op; going on would clear its next
    // pointer and cut the list after it.
    if (oldNode == newNode)
        return 1;
    *link = newNode;
    if (list->tail == oldNode)
        list->tail = newNode;
    // newNode takes over oldNode's successor, so the rest of the list stays attached.
    Next(newNode) = Next(oldNode);
    Next(oldNode) = nullptr;
    return 1;
}

void* listPrepend(ListHead* list, void* node)
{
    void* oldHead = list->head;
    Next(node) = oldHead;
    list->head = node;
    // Prepending to an empty list makes the node the tail as well.
    if (list->tail == nullptr)
        list->tail = node;
    return oldHead;
}

void listFunc(ListHead* list, ListFn fn)
{
    void* node = list->head;
    while (node != nullptr)
    {
        // Read before fn runs, because fn may free the node.
        void* next = Next(node);
        fn(node);
        node = next;
    }
}

uint32_t listCount(ListHead* list)
{
    uint32_t n = 0;
    for (void* node = list->head; node != nullptr; node = Next(node))
        ++n;
    return n;
}

void listInsert(ListHead* list, void* node, ListBeforeFn before)
{
    void* prev = nullptr;
    for (void* cur = list->head; cur != nullptr; cur = Next(cur))
    {
        if (before(node, cur) != 0)
        {
            Next(node) = cur;
            // Tail needs no update here, since the node always lands before an existing node; an
            // empty list or no match falls through to listEnqueue, which sets it.
            if (prev == nullptr)
                list->head = node;
            else
                Next(prev) = node;
            return;
        }
        prev = cur;
    }
    listEnqueue(list, node);
}

int listIsEmpty(ListHead* list)
{
    return list->head == nullptr ? 1 : 0;
}
