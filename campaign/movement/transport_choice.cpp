// A formation on ground it cannot cross looks for a boat, then a train, toward a point just
// short of its target.
#include "campaign/movement/transport_choice.h"

#include "campaign/army/formation.h"
#include "campaign/movement/hour_steps.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/transport/transport_places.h"
#include "campaign/world/campaign_war.h"
#include "campaign/world/campaign_world.h"

namespace {

const Facility* placeOf(const CampaignWorld& world, uint16_t id) {
    const Facility* place = world.places.at(id);
    if (!place) throw Error::format("Array out of range (id=%d)", int(id));
    return place;
}

// The order by that means from place a to place b, for the old target; the formation waits
// where it stands until the order is taken up. The journey is the stranded formation's own:
// handed up to its command (as a night's order is when every sibling has one of its own), it
// would move a command whose troops have gone their ways, and the stranded formation, still on
// its ground, would choose again for it hour after hour.
void orderJourney(Formation* f, uint8_t transport, uint16_t a, uint16_t b) {
    OrderRecord order;
    order.set(f->currentOrder.type, transport, f->currentOrder.point);
    order.originPlace = int16_t(a);
    order.destinationPlace = int16_t(b);
    f->giveOwnOrder(order);
    f->currentOrder.point = f->position;
}

// The boat from the landing nearest the formation toward the point, or none.
bool byWater(const CampaignWorld& world, const MapPoint& at, uint8_t level, uint8_t side, const MapPoint& nearTarget,
             StrandedJourney& journey) {
    const uint16_t from = nearestLanding(world, at, side);
    if (from == NoPlaceId) return false;
    // A brigade lands only where its side may; a headquarters goes to any place on the water.
    const uint16_t to =
        level == LevelBrigade ? nearestLanding(world, nearTarget, side) : nearestWaterPlace(world, nearTarget);
    // Boarding in water the enemy holds, the boat would land it again at once, and it would
    // choose the boat again hour after hour.
    if (to == NoPlaceId || to == from || !waterCarries(world, side, from, to)) return false;
    // A landing no nearer the target than the formation stands would carry it back, as a rail
    // end would: walking on from there it would be stranded again and sail back, day after day.
    if (campaignDistance(placeOf(world, to)->position, nearTarget) >= campaignDistance(at, nearTarget))
        return false;
    journey = {TransportWater, from, to, false};
    return true;
}

} // namespace

bool waterCarries(const CampaignWorld& world, uint8_t side, uint16_t fromPlace, uint16_t toPlace) {
    const Facility* from = placeOf(world, fromPlace);
    const Facility* to = placeOf(world, toPlace);
    if (!world.waterRouteExists(from, to)) return false;
    // Boarding in water the enemy holds, it is landed again at once at a port there; and a boat
    // stopped on its way in such water lands its men at a port there: where his ships lie, they
    // storm the empty town, the ships take it back at dawn, and the boat is given again.
    if (from->waterNode == to->waterNode) return true;
    return ((world.waterNetwork.nodeAt(from->waterNode).owner ^ side) & 3) != 3 &&
           !world.waterNetwork.landsShort(world, *from, *to, side);
}

StrandedJourney strandedJourney(const CampaignWorld& world, const Formation& f, const MapPoint& target) {
    return strandedJourney(world, f.side(), f.level, f.position, target);
}

StrandedJourney strandedJourney(const CampaignWorld& world, uint8_t side, uint8_t level, const MapPoint& at,
                                const MapPoint& target) {
    const MapPoint nearTarget = target - (target - at) / 8;
    StrandedJourney journey;
    if (byWater(world, at, level, side, nearTarget, journey)) return journey;
    const uint16_t from = nearestRailStation(world, at, side);
    uint16_t to = from != NoPlaceId ? railEndNear(world, from, nearTarget) : NoPlaceId;
    // An end no nearer the target than the formation stands would carry it back; walking on from
    // there it would be stranded here again and ride back again, for good. No journey is then to
    // be had along the rails, and the formation walks on.
    if (to != NoPlaceId &&
        campaignDistance(placeOf(world, to)->position, nearTarget) >= campaignDistance(at, nearTarget))
        to = from;
    if (from != NoPlaceId && to != NoPlaceId && from != to && railRoute(world, from, to, side, nullptr) != NoRoute)
        return {TransportRail, from, to, false};
    // A station within reach that leads nowhere useful: it stops and waits for new orders.
    journey.stops = from != to;
    return journey;
}

void chooseTransport(const Hour& hour, Formation* f) {
    // Toward where it is going: a formation away from its command walks to the command, and a
    // journey toward its order's point carried it away from it; walking back it met the water
    // again and sailed off again, week after week.
    const StrandedJourney journey = strandedJourney(hour.world, *f, goalOnFoot(*f));
    if (journey.transport != TransportRoad) {
        orderJourney(f, journey.transport, journey.from, journey.to);
    } else if (journey.stops) {
        // Its ground cannot be crossed: stopped where it stands, it would stand in the water for
        // good, nothing taking it off. It stops on the nearest ground instead.
        f->currentOrder.point = hour.world.nearestGround(f->position);
        // One walking back to its command goes there whatever its order says: stopped so, it
        // waded on into the sea toward a command across it, crawled back ashore to rest, and
        // did so every week for the rest of the war. It stops on its own instead.
        if (f->isSeparated()) {
            f->setOwnOrders(true);
            f->flags &= uint8_t(~FormationSeparated);
        }
        hour.reportStuck(f);
        if (hour.war && hour.war->observer) hour.war->observer->stoppedStranded(*f);
    }
}
