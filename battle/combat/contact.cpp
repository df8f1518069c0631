#include "battle/combat/contact.h"

#include <algorithm>

#include "battle/combat/combat_tables.h"
#include "battle/combat/fire.h"
#include "battle/combat/morale.h"
#include "battle/state/battle_state.h"
#include "battle/ground/battle_distances.h"
#include "battle/ground/line_of_sight.h"
#include "battle/units/battle_geometry.h"
#include "battle/units/command_unit.h"
#include "battle/units/regiment_unit.h"
#include "campaign/army/side_list.h"
#include "shell/options/game_options.h"

using namespace battlegeo;

namespace {

// Within this distance the blocks' extents are taken off the distance between their centres.
constexpr int32_t ExtentRange = 122880;
// A regiment marching in column halts for an enemy nearer than this.
constexpr int32_t ColumnHaltRange = 34909;
constexpr int32_t NearRange = 3490;

// No regiment reaches farther than this.
constexpr int32_t longestReach() {
    int32_t most = 0;
    for (const auto& arm : battledistance::fireRange)
        for (int32_t r : arm) most = std::max(most, r);
    for (int32_t c : battledistance::closeDistance) most = std::max(most, c);
    return most;
}
constexpr int32_t LongestReach = longestReach();
static_assert(LongestReach >= ExtentRange, "beyond the longest reach the extents never count");

bool isCavalry(const RegimentUnit& u) { return u.arm() == ArmCavalry; }
bool isArtillery(const RegimentUnit& u) { return u.arm() == ArmArtillery; }

// Whether the walk below goes into an army, corps or division.
bool enteredByScan(const Formation& f) {
    return f.battleUnit || (f.flags & FormationDescendantIndependent) || f.hasIndependentDescendant() ||
           f.hasDescendantWithOwnOrders();
}

// The enemy regiments in tree order: into armies, corps and divisions that have a unit or
// independent or ordered descendants, into brigades with a unit. Brigades that farFrom says
// hold nothing to look at are passed over. Stops when visit says so.
template <class Visit, class Far>
bool forEachEnemyRegiment(Formation* f, Visit& visit, Far& farFrom) {
    for (; f; f = f->nextSibling) {
        if (f->level == LevelBrigade) {
            if (!f->battleUnit || farFrom(*f)) continue;
            for (Formation* x = f->firstChild; x; x = x->nextSibling)
                if (x->level == LevelRegiment && !visit(x)) return false;
        } else if (f->level < LevelBrigade) {
            if (enteredByScan(*f))
                if (!forEachEnemyRegiment(f->firstChild, visit, farFrom)) return false;
        }
    }
    return true;
}

// The same walk through the unit update's grid: only the brigades that may lie within reach,
// and those the regiment is bound to by a target, in the order of the tree. A brigade the walk
// would not reach is passed over; whether a command lets the walk in is asked once a scan, at
// the first brigade below it, as the walk asks it once on its way down (no visit between the
// two can have changed it, for only visits change anything).
template <class Visit, class Far>
void forEachNearEnemyRegiment(ContactGrid& grid, const SideRoot& enemySide, RegimentUnit& r, Visit& visit,
                              Far& farFrom) {
    grid.begin(enemySide.sideNumber, r.position.x, r.position.y, LongestReach);
    auto alsoBrigadeOf = [&](const Formation* x) {
        if (x && x->parent && x->parent->level == LevelBrigade && x->parent->battleUnit)
            grid.also(static_cast<const BrigadeUnit*>(x->parent->battleUnit.get())->gridIndex());
    };
    alsoBrigadeOf(r.target());
    for (const Formation* e : r.engagedBy()) alsoBrigadeOf(e);
    for (uint32_t i : grid.found()) {
        Formation* f = grid.brigade(i);
        if (!f->battleUnit || !grid.reached(i, enteredByScan) || farFrom(*f)) continue;
        for (Formation* x = f->firstChild; x; x = x->nextSibling)
            if (x->level == LevelRegiment && !visit(x)) return;
    }
}

// Takes the enemy as the target at that distance, unless a nearer target is held.
bool takeTarget(RegimentUnit& r, Formation& enemy, int32_t d) {
    if (r.target() && d >= r.targetDistance && r.target() != &enemy) return false;
    if (r.target() != &enemy) {
        r.combat &= uint8_t(~(CombatApproachTest | CombatCloseTest));
        r.setTarget(&enemy);
    }
    r.targetDistance = d;
    return true;
}

// changeOrderType that says whether the type changed.
bool change(RegimentUnit& r, OrderType type) {
    if (r.order.type == type) return false;
    changeOrderType(r, type);
    return true;
}

// One round of reactToEnemy: true when the order type changed (the reaction starts again).
bool reactOnce(const ContactRecord& own, const ContactRecord& enemy, int32_t d) {
    RegimentUnit& r = *own.unit;
    Formation& e = enemy.unit->formation;
    switch (r.order.type) {
    case OrderMarch:
        if (d > ColumnHaltRange || !takeTarget(r, e, d)) return false;
        r.wantedShape = ShapeLine;
        return change(r, OrderHold);
    case OrderAdvance: {
        if (!takeTarget(r, e, d)) return false;
        int32_t limit;
        if (isArtillery(r)) {
            if (d <= enemy.closeDistance) return change(r, OrderDefend);
            if (!(r.combat & CombatCloseTest) && d <= own.closeDistance) {
                r.combat |= CombatCloseTest;
                if (moraleValue(r) < 50 && change(r, OrderHold)) return true;
            }
            limit = own.reach / 2;
        } else {
            if (!(r.combat & CombatCloseTest) && d <= enemy.closeDistance) {
                r.combat |= CombatCloseTest;
                const int32_t v = moraleValue(r);
                if (v < 30) return change(r, OrderHold);
                if (v < 60) return change(r, isCavalry(r) && !r.canDismount() ? OrderEntrench : OrderDefend);
                return change(r, OrderAttack);
            }
            limit = own.reach;
        }
        if (!(r.combat & CombatApproachTest) && d <= limit) {
            r.combat |= CombatApproachTest;
            if (moraleValue(r) < 50) return change(r, OrderHold);
        }
        return false;
    }
    case OrderAttack: {
        if (!takeTarget(r, e, d)) return false;
        if (!(r.combat & CombatApproachTest) && d <= enemy.closeDistance) {
            r.combat |= CombatApproachTest;
            const int32_t v = moraleValue(r);
            bool changed = false;
            if (isCavalry(r) && !r.canDismount()) {
                if (v < 25) changed = change(r, OrderWithdrawShort);
                else if (v < 50) changed = change(r, OrderWithdrawMedium);
                else if (v < 75) changed = change(r, OrderWithdrawLong);
            } else if (isArtillery(r)) {
                if (v < 25) changed = change(r, OrderWithdrawShort);
                else if (v < 50) changed = change(r, OrderWithdrawMedium);
                else changed = change(r, OrderHold);
            } else {
                if (isCavalry(r)) r.combat |= CombatDeploy;
                if (v < 30) changed = change(r, OrderHold);
                else if (v < 60) changed = change(r, OrderAdvance);
            }
            if (changed) return true;
        }
        if (isCavalry(r)) return false;
        const int32_t limit = isArtillery(r) ? own.closeDistance : NearRange;
        if (!(r.combat & CombatCloseTest) && d < limit) {
            r.combat |= CombatCloseTest;
            if (moraleValue(r) < 50) return change(r, OrderHold);
        }
        return false;
    }
    case OrderHold:
    case OrderDefend:
        if (!takeTarget(r, e, d)) return false;
        setEngagement(r, EngagementFiring);
        if (!(r.combat & CombatApproachTest)) {
            r.combat |= CombatApproachTest;
            if (d <= (isArtillery(r) ? NearRange : own.closeDistance)) return moraleTestOrder(r);
        }
        return false;
    case OrderEntrench: {
        const int32_t limit = isArtillery(r) ? ColumnHaltRange : own.closeDistance;
        if (d > limit) {
            if (!r.target() && !enemy.unit->isMoving() && battleRoll(100) < 50) return change(r, OrderDefend);
            return false;
        }
        if (!takeTarget(r, e, d)) return false;
        if (!isArtillery(r) && !(r.combat & CombatApproachTest)) {
            r.combat |= CombatApproachTest;
            if (moraleTestOrder(r)) return true;
        }
        setEngagement(r, EngagementFiring);
        if (isArtillery(r) && !(r.combat & CombatApproachTest)) {
            r.combat |= CombatApproachTest;
            if (d <= NearRange) return moraleTestOrder(r);
        }
        return false;
    }
    case OrderWithdrawShort:
    case OrderWithdrawMedium:
    case OrderWithdrawLong: {
        if (!takeTarget(r, e, d)) return false;
        const int32_t stop = isCavalry(r) ? enemy.closeDistance : own.reach;
        if (stop < d)
            r.combat |= CombatOutOfReach;
        else
            r.combat &= uint8_t(~CombatOutOfReach);
        return false;
    }
    default: return false;
    }
}

// The end of a scan for a withdrawing regiment: it turns to fight once caught, and otherwise
// gets on the move (or back to firing once far enough).
void withdrawAfterScan(RegimentUnit& r) {
    if (!r.isMoving()) {
        if (!r.target()) return;
        if (isCavalry(r)) r.combat |= CombatDeploy;
        const OrderType type = isCavalry(r) && !r.canDismount() && r.order.type != OrderWithdrawLong ? OrderEntrench : OrderHold;
        changeOrderType(r, type);
        return;
    }
    if (r.engagement == EngagementFiring) {
        setEngagement(r, EngagementNone);
        r.distanceWalked = 0;
        return;
    }
    if (!(r.combat & CombatOutOfReach)) {
        if (isCavalry(r) || isArtillery(r)) r.combat |= CombatTravel;
        return;
    }
    if ((r.order.type == OrderWithdrawShort && r.distanceWalked >= NearRange) || (r.order.type == OrderWithdrawMedium && r.distanceWalked >= 6981))
        setEngagement(r, EngagementFiring);
}

} // namespace

namespace {

ContactRecord recordOf(RegimentUnit& unit, bool byExperience) {
    ContactRecord c;
    c.unit = &unit;
    const uint8_t band = byExperience ? combat::qualityBand(unit.regiment().quality) : battledistance::PlainCloseBand;
    c.closeDistance = battledistance::closeDistance[band];
    c.reach = std::max(battledistance::fireRange[unit.arm()][unit.kind()], c.closeDistance);
    return c;
}

bool closeByExperience() { return realismLevel(RealismCommand) >= 2; }

// Half a block's frontage and depth, and its extent toward a point that lies along the bearing
// from its centre.
struct HalfBlock {
    int32_t across = 0, deep = 0;
    uint16_t facing = 0;

    explicit HalfBlock(const FormationUnit& unit) : facing(unit.facing) {
        int32_t frontage, depth;
        unit.footprint(frontage, depth);
        across = frontage / 2;
        deep = depth / 2;
    }
    int32_t extentAlong(uint16_t towards) const {
        const uint16_t a = uint16_t(facing - towards);
        return octagonalDistance(fixedCos(across, a), fixedSin(deep, a));
    }
    // No extent of the block is longer.
    int64_t longestExtent() const { return std::max(across, deep) + std::min(across, deep) / 2; }
};


} // namespace

ContactRecord contactRecord(RegimentUnit& unit) { return recordOf(unit, closeByExperience()); }

int32_t extentToward(const FormationUnit& unit, MapPoint point) {
    return HalfBlock(unit).extentAlong(bearing(unit.position, point));
}

void dropTarget(RegimentUnit& r) {
    setEngagement(r, EngagementNone);
    r.combat &= uint8_t(~(CombatApproachTest | CombatCloseTest | CombatOutOfReach));
    r.setTarget(nullptr);
    // A regiment whose brigade has no unit keeps its own order.
    if (const BrigadeUnit* brigade = brigadeUnitOf(r.formation)) r.order = brigade->order;
}

void checkTargetAlive(RegimentUnit& r) {
    if (r.target() && !liveUnitOf(r.target())) dropTarget(r);
}

void setEngagement(RegimentUnit& r, uint8_t state) {
    if (state == r.engagement) return;
    if (state == EngagementNone)
        markDisengaged(r);
    else
        clearDisengaged(r);
    r.engagement = state;
    if (state == EngagementFiring && (isCavalry(r) || isArtillery(r))) r.combat |= CombatDeploy;
}

void changeOrderType(RegimentUnit& r, OrderType type) {
    if (type == r.order.type) return;
    r.order.type = type;
    r.combat &= uint8_t(~(CombatApproachTest | CombatCloseTest | CombatOutOfReach));
    setEngagement(r, EngagementNone);
    if (orderCategory(type) != 2) return;
    // A withdrawal counts its own distance: with the march before it counted too, a withdrawal
    // out of reach would turn to fire at once instead of after its 3490 or 6981.
    r.distanceWalked = 0;
    const BrigadeUnit* brigade = brigadeUnitOf(r.formation);
    if (brigade && brigade->order.type == OrderWithdrawShort) return;
    const FormationUnit* t = unitOf(r.target());
    const uint16_t away = uint16_t((t ? bearing(r.position, t->position) : r.heading) + 0x8000);
    const int32_t k = type == OrderWithdrawShort ? 3490 : type == OrderWithdrawMedium ? 6981 : 13963;
    r.order.point = along(r.position, k, away);
    BattleState& b = r.battle();
    if (PlannerCalls* planner = b.plannerOf(r.side())) planner->reactToFallBack(*r.formation.independentAncestor());
}

void reactToEnemy(const ContactRecord& own, const ContactRecord& enemy, int32_t d, int restarts) {
    for (int round = 0; round <= restarts; ++round) {
        if (own.unit->engagement == EngagementClose) return;
        if (!reactOnce(own, enemy, d)) return;
    }
}

void closeCombat(RegimentUnit& r, RegimentUnit& x) {
    bool changed = false;
    const uint32_t minute = r.battle().clock.timeOfDay / CentisecondsPerMinute;
    for (RegimentUnit* side : {&x, &r}) {
        RegimentUnit& u = *side;
        if (u.engagement == EngagementClose) continue;
        if (u.target()) dropTarget(u);
        setEngagement(u, EngagementClose);
        Formation& other = side == &x ? r.formation : x.formation;
        if (u.target() != &other) u.combat &= uint8_t(~(CombatApproachTest | CombatCloseTest));
        u.setTarget(&other);
        u.targetDistance = 0;
        u.meleeUntil = uint16_t(minute + 5);
        changed = true;
    }
    if (changed) r.battle().playEffect(BattleEffect::Melee, x.position);
    const uint32_t lossesOfR = meleeLosses(x);
    const uint32_t lossesOfX = meleeLosses(r);
    applyLosses(x, lossesOfX);
    applyLosses(r, lossesOfR);
}

void scanEnemy(RegimentUnit& r) {
    const bool byExperience = closeByExperience();
    const ContactRecord own = recordOf(r, byExperience);
    const SideRoot* enemySide = r.battle().sides->find(uint8_t(r.side() ^ 3));
    if (!enemySide) return;
    const Terrain& terrain = *r.battle().terrain;
    BattleState::ScanAid& aid = r.battle().scanAid;
    prepareScanAid(r.battle());
    // In the unit update the ground stands still, so its answers are kept for the update.
    auto sees = [&](MapPoint from, MapPoint to) {
        return aid.active ? aid.sight.sees(terrain, from, to) : hasLineOfSight(terrain, from, to);
    };
    RegimentUnit* candidate = nullptr;
    int32_t candidateDistance = 0;
    // Its own block changes only in close combat, which ends the look at that enemy.
    HalfBlock ownBlock(r);
    auto visit = [&](Formation* xf) {
        RegimentUnit* x = static_cast<RegimentUnit*>(xf->battleUnit.get());
        if (!x || x->isDestroyed()) {
            if (r.target() == xf) dropTarget(r);
            return true;
        }
        int32_t d = distance(r.position, x->position);
        // Beyond both reaches, however the blocks stand, neither sees the other: only their
        // targets are dropped.
        auto outOfReach = [&] {
            if (x->target() == &r.formation) dropTarget(*x);
            if (r.target() == xf) dropTarget(r);
            return true;
        };
        if (d >= LongestReach) return outOfReach();
        const ContactRecord enemy = recordOf(*x, byExperience);
        if (d < ExtentRange) {
            const HalfBlock other(*x);
            if (d >= std::max(own.reach, enemy.reach) + ownBlock.longestExtent() + other.longestExtent()) return outOfReach();
            // The bearing back is the bearing there turned about, exactly.
            const uint16_t there = bearing(r.position, x->position);
            d = std::max(0, d - ownBlock.extentAlong(there) - other.extentAlong(uint16_t(there + 0x8000)));
        }
        if (d < 1) {
            closeCombat(r, *x);
            ownBlock = HalfBlock(r);
            // A regiment that has lost its last man fights no further.
            return !r.isDestroyed();
        }
        if (d < enemy.reach && sees(r.position, x->position))
            reactToEnemy(enemy, own, d);
        else if (x->target() == &r.formation)
            dropTarget(*x);
        if (d < own.reach && sees(x->position, r.position)) {
            if (!candidate || d < candidateDistance) {
                candidate = x;
                candidateDistance = d;
            }
        } else if (r.target() == xf) {
            dropTarget(r);
        }
        return true;
    };
    // A brigade all of whose regiments stand beyond every reach changes nothing, unless one of
    // them is this regiment's target or has engaged it: those would let go. Beyond every reach
    // is beyond the longest, or beyond this regiment's and the brigade's longest with both
    // blocks' longest extents on top (as the visit measures it, ownBlock as it is now).
    auto farFrom = [&](const Formation& brigade) {
        const auto* b = static_cast<const BrigadeUnit*>(brigade.battleUnit.get());
        const int32_t gap = b->boxDistance(r.position);
        if (gap < LongestReach &&
            gap < std::max<int64_t>(own.reach, b->reachBound()) + ownBlock.longestExtent() + b->extentBound())
            return false;
        if (r.target() && r.target()->parent == &brigade) return false;
        for (const Formation* e : r.engagedBy())
            if (e->parent == &brigade) return false;
        return true;
    };
    if (aid.active && aid.grid.usable())
        forEachNearEnemyRegiment(aid.grid, *enemySide, r, visit, farFrom);
    else
        forEachEnemyRegiment(enemySide->firstChild, visit, farFrom);
    if (r.isDestroyed()) return;
    if (candidate) reactToEnemy(own, recordOf(*candidate, byExperience), candidateDistance);
    if (r.order.category() == 2) withdrawAfterScan(r);
}
