// The rail and water networks on the map view: the water nodes as map items, and the route a
// search with labels found.
#pragma once
#include <cstdint>

#include "campaign/transport/route_labels.h"
#include "campaign/world/id_array.h"

class Facility;
class MapView;
class Viewport;
class WaterNetwork;

// Every node, in id order, to the view's map items.
void drawWaterNodes(WaterNetwork& network, MapView& view);

// The route a search with labels found: a line in colour 255 between each node and the one
// before it, from to back to from.
void drawWaterRoute(const RouteLabels* labels, const WaterNetwork& network, MapView& view, Viewport& viewport,
                    uint16_t from, uint16_t to);

// The route a search with labels found, from its end back to from: a line in colour 255 from
// each place to the next, and a small square round every place on the way with more than two
// links.
void drawRailRoute(const RouteLabels* labels, MapView& view, Viewport& viewport, const IdArray<Facility>& places,
                   uint16_t from, uint16_t to);
