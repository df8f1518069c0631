// The markers of a transport order on the map: where the formation boards, where it is going
// and the way between, and the water route of a fleet order. They draw from the order state
// they belong to: the route part of the orders screen's unit-orders mode.
#pragma once
#include <cstdint>

#include "campaign/places/order_marker.h"
#include "campaign/transport/route_labels.h"

class CampaignWorld;
class MapView;

// How a chosen route was found: none (colour 240), with the own side (255), or only through
// the enemy's places (23).
constexpr uint8_t RouteNone = 0;
constexpr uint8_t RouteFound = 1;
constexpr uint8_t RouteThroughEnemy = 2;
uint8_t routeColour(uint8_t state);

class StartMarker;
class DestinationMarker;
class FleetTargetMarker;

struct TransportOrderState {
    // The markers go.
    ~TransportOrderState();

    CampaignWorld* world = nullptr;
    MapView* view = nullptr;
    OrderMarkerList* markers = nullptr;  // the campaign's list the markers join
    MapItem* selected = nullptr;
    uint8_t transport = 0;
    bool markersVisible = true;
    uint16_t startPlace = NoRoute;
    uint16_t endPlace = NoRoute;
    uint16_t startWaterNode = NoRoute;
    uint16_t endWaterNode = NoRoute;
    uint8_t routeState = RouteNone;
    RouteLabels labels;  // of the route found
    StartMarker* start = nullptr;
    DestinationMarker* destination = nullptr;
    FleetTargetMarker* fleetTarget = nullptr;  // of a fleet order
};

// After the transport choice changed: both markers go; by rail a start marker on the nearest
// station and a destination marker on the formation, by water the same on the nearest
// landing (which also names the start node); by road none.
void updateTransportMarkers(TransportOrderState& state);

class RouteMarker : public OrderMarker {
public:
    RouteMarker(TransportOrderState& state, const MapPoint& at);
    // Out of the campaign's list first.
    ~RouteMarker() override;

protected:
    TransportOrderState& state_;
};

class StartMarker : public RouteMarker {
public:
    using RouteMarker::RouteMarker;
    // A small square, the line from the formation to it and, by water, on to the start node.
    void draw(MapView* view, Viewport& viewport, Point screen) override;
};

class DestinationMarker : public RouteMarker {
public:
    using RouteMarker::RouteMarker;
    // A cross, and the chosen end place with its line and the route in the route's colour.
    void draw(MapView* view, Viewport& viewport, Point screen) override;
};

class FleetTargetMarker : public RouteMarker {
public:
    using RouteMarker::RouteMarker;
    // The water route from the fleet's node to its target, once both are set, differ, the
    // target is highlighted and a route was found.
    void draw(MapView* view, Viewport& viewport, Point screen) override;

    bool highlighted = false;
};
