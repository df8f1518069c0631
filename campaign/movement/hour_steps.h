// The steps of one hour of movement that the walk over the order of battle calls: what the
// hour acts on, the placing of following siblings and the transport choice made.
#pragma once
#include <cstdint>

#include "campaign/game_time.h"
#include "campaign/map_point.h"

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
// beside the left and right ends in turn (in a column, behind them), or onto the brigade it
// goes by where that stands ashore and its place would be in the water.
void placeFollower(const CampaignWorld& world, Formation* formation, SiblingGroup& group);
// The brigade at the head of a formation (down the first following child at every level), and
// the one at its tail (down the last following child, else the first); null when none.
Formation* leadingBrigade(Formation* formation);
Formation* rearmostBrigade(Formation* formation);

// Where an independent formation goes on foot: to its parent while it is away from it, else to
// its order's point.
MapPoint goalOnFoot(const Formation& formation);
// That journey toward its goal on foot ordered, or the stop made on the nearest ground.
void chooseTransport(const Hour& hour, Formation* formation);
