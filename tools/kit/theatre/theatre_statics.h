// The campaign's history as the fixed chunks of the scenario want it: states, places, rail
// link runs and the water network, placed on the map by its projection.
#pragma once
#include "tools/kit/files/scenario_writer.h"
#include "tools/kit/geo/map_projection.h"
#include "tools/kit/theatre/theatre_sources.h"

namespace kit {

// Every city starts with this much of each store kind per level of its production.
constexpr int StartingStoresPerLevel = 16;

// Positions are the projection's pixels in 16.16 map units. Places get no supplier; a port
// gets landing 1 (the world's reader sets the port and shipyard flags); a place off the
// railways gets no station. Water nodes' owners are side bits (1 USA, 2 CSA), their types 0
// harbour, 1 sea, 2 river.
ScenarioStatics theatreStatics(const TheatreSources& sources, const geo::MapProjection& projection);

// Every place's position: the terrain grid keeps the cell of each on land.
std::vector<geo::LatLon> placeLandmarks(const TheatreSources& sources);

} // namespace kit
