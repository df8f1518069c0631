// Stand-in for the rail network of the transport rules: the trains and requests are not here
// yet, only the route search and its drawing, with the contract the real ones keep. The search
// is a plain breadth-first search over the world's rail links (cost: the number of legs); the
// real one weighs the legs by their length.
#pragma once
#include <cstdint>

#include "campaign/transport/route_labels.h"
#include "framework/graphics/rect.h"

class CampaignWorld;
class Facility;
class MapView;
class Viewport;
template <class T>
class IdArray;

class RailNetwork {
public:
    // Frees the trains and the transport requests (none yet).
    void clear() {}
};

// The first place after from on a rail route to to, NoRoute when there is none, when either
// end is NoRoute or when they are the same place. Side 0 may use every place; side 1 or 2
// never passes a place of its enemy. With labels the route stays there for drawRailRoute.
// Place ids and link indices are checked against their tables.
uint16_t railRoute(const CampaignWorld& world, uint16_t from, uint16_t to, uint8_t side, RouteLabels* labels);

// The route a search with labels found, from its end back to from: a line in colour 255 from
// each place to the next, and a small square round every place on the way with more than two
// links.
void drawRailRoute(const RouteLabels* labels, MapView& view, Viewport& viewport, const IdArray<Facility>& places,
                   uint16_t from, uint16_t to);
