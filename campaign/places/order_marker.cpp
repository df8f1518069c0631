#include "campaign/places/order_marker.h"

void OrderMarkerList::append(OrderMarker* marker) {
    marker->next = nullptr;
    marker->prev = tail;
    if (tail)
        tail->next = marker;
    else
        head = marker;
    tail = marker;
}

OrderMarker* OrderMarkerList::unlink(OrderMarker* marker) {
    // Links left behind by an earlier unlink must not be followed: they would rewrite
    // neighbours (or the head and tail) that no longer belong to this marker.
    const bool linked = marker->prev ? marker->prev->next == marker : head == marker;
    if (!linked) return marker->next;
    OrderMarker* successor = marker->next;
    if (successor)
        successor->prev = marker->prev;
    else
        tail = marker->prev;
    if (marker->prev)
        marker->prev->next = successor;
    else
        head = successor;
    return successor;
}

void OrderMarkerList::deleteAll() {
    // Each marker is taken off the head before it is destroyed, so no neighbour is left
    // pointing at it, whether or not its destructor unlinks it.
    while (OrderMarker* marker = head) {
        head = marker->next;
        if (head)
            head->prev = nullptr;
        else
            tail = nullptr;
        delete marker;
    }
    tail = nullptr;
}

OrderMarker* OrderMarkerList::next(OrderMarker*& cursor) {
    OrderMarker* marker = cursor;
    if (marker) cursor = marker->next;
    return marker;
}
