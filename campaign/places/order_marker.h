// The destination markers of the orders screen and the campaign's list of them. The links live
// in the markers; the marker classes of the unit-orders mode draw themselves and take
// themselves out of the list in their own destructors.
#pragma once
#include "campaign/places/map_item.h"

class OrderMarker : public MapItem {
public:
    // A marker made without a point.
    OrderMarker() = default;
    explicit OrderMarker(const MapPoint& at) : MapItem(at, MapItemMarkerAt) {}

    // Markers are always drawn, on top of everything.
    int8_t mapLayer(MapView* view) override { return MapLayerTop; }

    OrderMarker* next = nullptr;
    OrderMarker* prev = nullptr;
};

class OrderMarkerList {
public:
    OrderMarkerList() = default;
    // Destroys what the list still holds.
    ~OrderMarkerList() { deleteAll(); }
    OrderMarkerList(const OrderMarkerList&) = delete;
    OrderMarkerList& operator=(const OrderMarkerList&) = delete;

    // Forgets every marker without destroying it.
    void clear() { head = tail = nullptr; }
    // The marker goes to the end; from then on deleteAll destroys it unless it is unlinked.
    void append(OrderMarker* marker);
    // Takes the marker out and returns its successor; its own links are left as they were.
    // A marker that is not in the list changes nothing.
    OrderMarker* unlink(OrderMarker* marker);
    // Destroys every marker, first to last; a marker's destructor may unlink it meanwhile.
    void deleteAll();

    // The walk: begin puts the head into the cursor; next returns the cursor's marker and
    // moves the cursor on (null at the end).
    void begin(OrderMarker*& cursor) const { cursor = head; }
    static OrderMarker* next(OrderMarker*& cursor);

    OrderMarker* head = nullptr;
    OrderMarker* tail = nullptr;
};
