// Where a formation boards and leaves the rail and water networks: the nearest station,
// landing or place on the water, and the place where a rail journey toward a point should
// end.
#pragma once
#include <cstdint>

#include "campaign/map_point.h"

class CampaignWorld;
class Formation;

// Stations are looked for within 187.5 map units.
constexpr int32_t StationReach = 12288000;
// A rail end this near the target is taken at once.
constexpr int32_t RailEndCloseEnough = 368640;

// The nearest station within reach that is not the enemy's; when there is none, the nearest
// station within reach at all; the first of equals; NoPlaceId when none is in reach.
uint16_t nearestRailStation(const CampaignWorld& world, const Formation& f, uint8_t side);
// The same from a point.
uint16_t nearestRailStation(const CampaignWorld& world, const MapPoint& point, uint8_t side);
// The nearest landing not held by the enemy of the side, however far; NoPlaceId for none.
uint16_t nearestLanding(const CampaignWorld& world, const Formation& f, uint8_t side);
// The same from a point.
uint16_t nearestLanding(const CampaignWorld& world, const MapPoint& point, uint8_t side);
// The nearest place on the water, whoever holds it; NoPlaceId for none.
uint16_t nearestWaterPlace(const CampaignWorld& world, const MapPoint& point);
// From place a along the rail links, the place nearest to the target: the neighbours of a
// (never back to excluded, and never into a dead end unless a is one) and, from the nearest
// of them, up to six levels on. NoPlaceId when a has no such neighbour.
uint16_t railEndNear(const CampaignWorld& world, uint16_t a, const MapPoint& target, int depth = 0,
                     uint16_t excluded = 0xFFFF);
