// Following siblings in line: the first on the parent's way point, the next ones to the left
// and the right of the line's ends in turn, or behind them in a column.
#include "campaign/army/formation.h"
#include "campaign/movement/hour_steps.h"
#include "campaign/movement/hourly_movement.h"
#include "campaign/world/campaign_world.h"
#include "framework/core/fixed_trig.h"

namespace {

constexpr uint16_t QuarterTurn = 0x4000;
constexpr uint16_t HalfTurn = 0x8000;

MapPoint offset(const MapPoint& from, int32_t distance, uint16_t angle) {
    return {from.x + fixedCos(distance, angle), from.y + fixedSin(distance, angle)};
}

Formation* firstFollower(const Formation* f) {
    for (Formation* c = f->firstChild; c; c = c->nextSibling)
        if (!c->isIndependent()) return c;
    return nullptr;
}

Formation* lastFollower(const Formation* f) {
    Formation* last = nullptr;
    for (Formation* c = f->firstChild; c; c = c->nextSibling)
        if (!c->isIndependent()) last = c;
    return last ? last : f->firstChild;
}

} // namespace

Formation* leadingBrigade(Formation* f) {
    while (f && f->level < LevelBrigade) f = firstFollower(f);
    return f && f->level == LevelBrigade ? f : nullptr;
}

Formation* rearmostBrigade(Formation* f) {
    while (f && f->level < LevelBrigade) f = lastFollower(f);
    return f && f->level == LevelBrigade ? f : nullptr;
}

void placeFollower(const CampaignWorld& world, Formation* f, SiblingGroup& group) {
    if (!group.leftEnd) {
        if (f->parent) f->waypoint = f->parent->waypoint;
        group.leftEnd = group.rightEnd = f;
        return;
    }
    const bool right = group.flags & PlacementRightWing;
    Formation* reference = right ? group.rightEnd : group.leftEnd;
    Formation* lead = group.flags & PlacementColumn ? nullptr : leadingBrigade(reference);
    if (lead) {
        const uint16_t side = right ? uint16_t(lead->heading + QuarterTurn) : uint16_t(lead->heading - QuarterTurn);
        f->waypoint = offset(lead->position, sideBySideSpacing, side);
    } else if (Formation* rear = rearmostBrigade(reference)) {
        f->waypoint = offset(rear->position, columnSpacing, uint16_t(rear->heading + HalfTurn));
    }
    // Beside or behind a brigade on ground that can be crossed, a place in the water (the line
    // or column on a shore) is not taken: there the follower would stand in the water for as
    // long as its command stood on the shore. It closes up on that brigade.
    const Formation* beside = lead ? lead : rearmostBrigade(reference);
    if (beside && !world.isImpassable(beside->position) && world.isImpassable(f->waypoint))
        f->waypoint = beside->position;
    if (right) {
        group.rightEnd = f;
        group.flags &= uint8_t(~PlacementRightWing);
    } else {
        group.leftEnd = f;
        group.flags |= PlacementRightWing;
    }
}
