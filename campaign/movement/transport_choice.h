// The transport choice of a formation standing on ground it cannot cross: a boat from the
// landing nearest it, else a train from the station nearest it, toward a point just short of
// where it is going (its order's point, or its command when it is away from it). The hourly
// movement makes it; the computer opponent and the whole-war check ask what it would give.
#pragma once
#include <cstdint>

#include "campaign/army/orders.h"
#include "campaign/map_point.h"
#include "campaign/places/facility.h"

class CampaignWorld;
class Formation;

// Whether the water network would carry a formation of the side from the one place toward the
// other: joined by water at all, and not boarding in water the enemy holds (there it is landed
// again at once).
bool waterCarries(const CampaignWorld& world, uint8_t side, uint16_t fromPlace, uint16_t toPlace);

// The journey a formation standing on ground it cannot cross takes toward its order's point:
// by water or rail when a landing or station serves it (the means and its two places);
// else on foot, stopping (on the nearest ground; the computer opponent is told) unless no
// station is near at all (then it walks on).
struct StrandedJourney {
    uint8_t transport = TransportRoad;
    uint16_t from = NoPlaceId, to = NoPlaceId;
    bool stops = false;
};
StrandedJourney strandedJourney(const CampaignWorld& world, const Formation& formation, const MapPoint& target);
// The same for a formation of the side and level standing at the point.
StrandedJourney strandedJourney(const CampaignWorld& world, uint8_t side, uint8_t level, const MapPoint& at,
                                const MapPoint& target);
