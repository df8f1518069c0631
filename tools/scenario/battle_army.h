// Both orders of battle of a historical battle built with the game's formation classes, and
// where each formation stands when the fighting begins: the battle-unit record (position,
// order, facing, the order flags) that the battle units take over when they are made.
// Regiments stand in the slots their brigade arranges them in; formations coming from beyond
// the field stand off it on the line to its centre, as far out as they marched before they
// reached the edge, independent and marching on the centre.
#pragma once
#include <cstdint>
#include <vector>

#include "campaign/army/orders.h"
#include "campaign/map_point.h"
#include "tools/kit/battle/battle_sources.h"

class Formation;
class SideList;

namespace kit::battle {

struct UnitStart {
    Formation* formation = nullptr;
    MapPoint position;   // battle units from the field's centre
    BattleOrder order;
    uint16_t facing = 0;  // angle: 0 east, 0x4000 south
    bool independent = false;
    bool arriving = false;      // starts off the field
    int arrivalMinutes = 0;     // when it reaches the edge
};

// Compass degrees (0 north, clockwise) as a battle angle.
uint16_t angleOfCompass(int degrees);

// Yards an hour a formation marches on the battlefield: its slowest regiment's speed with the
// fifth that a march adds.
int marchYardsPerHour(const FormationSource& formation);

// The sides (usa, then csa) and one start per formation, parents before children.
void buildBattleArmies(const BattleSource& battle, SideList& sides, std::vector<UnitStart>& starts);

// Where the regiments of a brigade stand: its slots, guide after guide, as the battle's
// arrangement lays out a brigade in line facing its way. Six at most: artillery first, then
// infantry, then cavalry. Returns the regiments in that order with their positions.
struct Slot {
    Formation* regiment;
    MapPoint position;
};
std::vector<Slot> brigadeSlots(Formation& brigade, MapPoint at, uint16_t facing);

// Gives every formation of the starts its battle unit, the current battle's, and fills it from
// its start.
void giveStartsToUnits(const std::vector<UnitStart>& starts);

} // namespace kit::battle
