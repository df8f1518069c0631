// Contact between regiments: after every move (and once more when it halts) a regiment looks
// at every regiment of the other side, notices who can fire at it and whom it can fire at,
// takes the nearest enemy in reach and sight as its target, closes into hand-to-hand fighting
// when the two blocks touch, and reacts to the enemy by its order type.
#pragma once
#include <cstdint>

#include "campaign/army/orders.h"
#include "campaign/map_point.h"

class Formation;
class FormationUnit;
class RegimentUnit;

// How a regiment stands towards an enemy in one scan.
struct ContactRecord {
    RegimentUnit* unit = nullptr;
    int32_t reach = 0;          // the longer of its fire range and its close distance
    int32_t closeDistance = 0;  // by its experience, or the middle band while that is off
};

ContactRecord contactRecord(RegimentUnit& unit);

// How far a block reaches from its centre toward a point, by its footprint and facing.
int32_t extentToward(const FormationUnit& unit, MapPoint point);

// Restarts of one reaction after changes of order type: two machines stop alike.
constexpr int MaxReactionRestarts = 16;

void scanEnemy(RegimentUnit& regiment);
// Drops a target whose unit is gone or destroyed.
void checkTargetAlive(RegimentUnit& regiment);
// Ends the engagement, forgets the target and takes the brigade's order again (when the
// brigade has a unit).
void dropTarget(RegimentUnit& regiment);
// The engagement state, with the disengaged marks up the tree.
void setEngagement(RegimentUnit& regiment, uint8_t state);
// A new order type starts the approach afresh; a withdrawal turns away from the target.
void changeOrderType(RegimentUnit& regiment, OrderType type);
// The reaction of own to the enemy at distance d, by own's order type; after a change of type
// it starts again, at most that many times.
void reactToEnemy(const ContactRecord& own, const ContactRecord& enemy, int32_t d, int restarts = MaxReactionRestarts);
// Two blocks that touch fight hand to hand; both take their losses.
void closeCombat(RegimentUnit& regiment, RegimentUnit& enemy);
