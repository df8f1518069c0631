/*
 * Finds where formations join and leave the rail and water networks. The station, landing and
 * water lookups are each one linear pass of nearestPlace over the world's place ids, with a test
 * and a distance limit. railEndNear instead walks rail links outward from a place, each time
 * following the neighbour nearest the target.
 */
#include "campaign/transport/transport_places.h"

#include "campaign/army/formation.h"
#include "campaign/world/campaign_world.h"

namespace {

// The two low bits must differ in both places: owner 1 against side 2 gives 3, so the place is
// hostile; owner 0 against side 1 gives 1, so it is not.
bool hostile(const Facility& place, uint8_t side) { return ((place.owner() ^ side) & 3) == 3; }

int32_t distance(const MapPoint& a, const MapPoint& b) { return octagonalDistance(b.x - a.x, b.y - a.y); }

Facility& placeOf(const CampaignWorld& world, int32_t id) {
    Facility* place = world.places.at(id);
    if (!place) throw Error::format("Array out of range (id=%d)", int(id));
    return *place;
}

// The nearest place that passes the test and lies nearer than the limit; the first of equals.
template <class Test>
uint16_t nearestPlace(const CampaignWorld& world, const MapPoint& point, int64_t limit, Test test) {
    uint16_t best = NoPlaceId;
    int64_t bestDistance = limit;
    // The comparison is strict, so a place exactly at the limit is rejected, and a later place at
    // an equal distance never displaces an earlier one.
    for (uint16_t id = 0; id < world.places.count(); ++id) {
        const Facility* place = world.places.find(id);
        if (!place || !test(*place)) continue;
        const int32_t d = distance(point, place->position);
        if (d < bestDistance) {
            best = id;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

uint16_t nearestRailStation(const CampaignWorld& world, const Formation& f, uint8_t side) {
    return nearestRailStation(world, f.position, side);
}

uint16_t nearestRailStation(const CampaignWorld& world, const MapPoint& point, uint8_t side) {
    const uint16_t own =
        nearestPlace(world, point, StationReach, [&](const Facility& p) { return p.railStation && !hostile(p, side); });
    // The second pass accepts an enemy's station only when the first pass found none.
    if (own != NoPlaceId) return own;
    return nearestPlace(world, point, StationReach, [](const Facility& p) { return p.railStation != 0; });
}

uint16_t nearestLanding(const CampaignWorld& world, const Formation& f, uint8_t side) {
    return nearestLanding(world, f.position, side);
}

uint16_t nearestLanding(const CampaignWorld& world, const MapPoint& point, uint8_t side) {
    return nearestPlace(world, point, INT64_MAX, [&](const Facility& p) { return p.landing && !hostile(p, side); });
}

uint16_t nearestWaterPlace(const CampaignWorld& world, const MapPoint& point) {
    return nearestPlace(world, point, INT64_MAX, [](const Facility& p) { return p.waterNode != NoPlaceId; });
}

uint16_t railEndNear(const CampaignWorld& world, uint16_t a, const MapPoint& target, int depth, uint16_t excluded) {
    // Only calls at depths 0 to 5 do any work, so the search reaches at most six levels out from
    // a.
    if (depth > 5) return NoPlaceId;
    const Facility& from = placeOf(world, a);
    uint16_t best = NoPlaceId;
    int32_t bestDistance = 0;
    for (uint32_t i = 0; i < from.railLinkCount; ++i) {
        const uint32_t link = uint32_t(from.firstRailLink) + i;
        if (link >= world.railLinks.size()) throw Error::format("Array out of range (id=%d)", int(link));
        const uint16_t id = world.railLinks[link];
        if (id == excluded || id == NoPlaceId) continue;
        const Facility& place = placeOf(world, id);
        // Dead ends, with one link or none, are skipped unless from itself has exactly one link,
        // so the search can still leave the end of a branch.
        if (place.railLinkCount <= 1 && from.railLinkCount != 1) continue;
        const int32_t d = distance(place.position, target);
        if (best == NoPlaceId || d < bestDistance) {
            best = id;
            bestDistance = d;
            if (d < RailEndCloseEnough) return best;
        }
    }
    if (best == NoPlaceId) return NoPlaceId;
    // Excluding a stops the walk from stepping straight back; the deeper result wins only when it
    // is strictly nearer than the best neighbour.
    const uint16_t further = railEndNear(world, best, target, depth + 1, a);
    if (further != NoPlaceId && distance(placeOf(world, further).position, target) < bestDistance) return further;
    return best;
}
