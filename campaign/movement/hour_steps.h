// The steps of one hour of movement that the walk over the order of battle calls: what the
// hour acts on, the placing of following siblings and the search for a train or a boat.
#pragma once
#include <cstdint>

#include "campaign/army/orders.h"
#include "campaign/game_time.h"
#include "campaign/places/facility.h"

class CampaignWar;
class CampaignWorld;
class Formation;

struct Hour {
    CampaignWorld& world;
    CampaignWar* war;  // the war whose world this is; null for a world on its own
    GameTime now;
    uint32_t dt;

    // The computer opponent drops its plan for a formation that cannot go on.
    void reportStuck(Formation* formation) const;
};

// SiblingGroup::flags
constexpr uint8_t PlacementRightWing = 0x01;  // the next one goes on the right end
constexpr uint8_t PlacementColumn = 0x02;     // one behind the other instead of side by side
constexpr uint8_t PlacementColumnMarches = 0x04;  // advancing, its lead could not keep a step ahead

// The following children of one parent placed so far this hour: the ends of the line.
struct SiblingGroup {
    Formation* leftEnd = nullptr;
    Formation* rightEnd = nullptr;
    uint8_t flags = 0;
};

// The way point of a following formation: the first takes the parent's, every later one goes
// beside the left and right ends in turn (in a column, behind them).
void placeFollower(Formation* formation, SiblingGroup& group);
// The brigade at the head of a formation (down the first following child at every level), and
// the one at its tail (down the last following child, else the first); null when none.
Formation* leadingBrigade(Formation* formation);
Formation* rearmostBrigade(Formation* formation);

// Whether the water network would carry a formation of the side from the one place toward the
// other: joined by water at all, and not boarding in water the enemy holds (there it is landed
// again at once).
bool waterCarries(const CampaignWorld& world, uint8_t side, uint16_t fromPlace, uint16_t toPlace);

// The journey a formation standing on ground it cannot cross takes toward its order's point:
// by water or rail when a landing or station serves it (the means and its two places);
// else on foot, stopping where it is (the computer opponent is told) unless no station is near
// at all (then it walks on).
struct StrandedJourney {
    uint8_t transport = TransportRoad;
    uint16_t from = NoPlaceId, to = NoPlaceId;
    bool stops = false;
};
StrandedJourney strandedJourney(const CampaignWorld& world, const Formation& formation, const MapPoint& target);
// That journey toward the current order's point ordered, or the stop made.
void chooseTransport(const Hour& hour, Formation* formation);
