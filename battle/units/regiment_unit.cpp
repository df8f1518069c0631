/*
 * Implements the battle units of regiments. advanceTo applies the orders that have fallen due,
 * takes the elapsed hundredths and hands them to march. march either walks a routed regiment back
 * along its heading, or picks a goal (the target, the order point or the slot beside its guide),
 * turns and steps toward it, then faces, reshapes, reloads and fires. afterAdvance follows, where
 * cavalry mounts or dismounts and artillery limbers or unlimbers. setTarget keeps each enemy's
 * engagedBy list matching the regiments that target it, and every move widens the brigade's box.
 */
#include "battle/units/regiment_unit.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "battle/state/battle_state.h"
#include "battle/state/combat_calls.h"
#include "battle/units/battle_geometry.h"
#include "battle/units/command_unit.h"
#include "campaign/army/side_list.h"
#include "campaign/army/strength_summary.h"
#include "campaign/digest.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/stepping.h"
#include "shell/options/game_options.h"

using namespace battlegeo;

// Indexed [arm][kind]; reloadAndFire gains rate*dt*256/60000 per pass, so a rate of 30 over 100
// hundredths gives 768000/60000 = 12 toward the 256 of a full load.
const uint8_t reloadRate[3][4] = {{30, 20, 80, 0}, {60, 20, 100, 40}, {20, 30, 30, 0}};

namespace {

// Footprint of one figure (across, deep) by arm.
constexpr int32_t figureSpacing[3][2] = {{1536, 1536}, {1954, 3909}, {5585, 8727}};

// Hundredths of turning a second, by arm and state: cavalry, limbered and unlimbered guns.
constexpr uint64_t CavalryTurn = 0x400, LimberedTurn = 0x200, UnlimberedTurn = 0x80;

// The sum is formed in 64 bits before clamp32, so a long walk cannot wrap the 32-bit counter.
int32_t saturatingAdd(int32_t a, int64_t b) { return clamp32(int64_t(a) + b); }

} // namespace

RegimentUnit::RegimentUnit(Regiment& r, BattleState& b)
    : FormationUnit(r, b), armOf_(uint8_t(armIndex(r.type))), kindOf_(uint8_t(classIndex(r.type))) {
    // Regiments start on their brigade when it already stands on the field.
    if (const FormationUnit* brigade = unitOf(r.parent)) position = brigade->position;
    orderedFacing = uint16_t(r.heading);
    wantedShape = shape;
    const int32_t per = menPerFigure();
    // Men short of a full last figure: 120 men at 50 a figure give 120 % 50 = 20, so (50 - 20) %
    // 50 = 30; an exact multiple gives 0.
    figureRemainder = uint8_t((per - r.menPresent % per) % per);
    if (arm() == ArmCavalry) combat |= CombatMounted;
    // The block is built at once, since the regiment has no ranks yet to step from.
    layoutFigures(true);
}

TroopUnit::TroopUnit(Regiment& r, BattleState& b) : RegimentUnit(r, b) {}

void RegimentUnit::setTarget(Formation* enemy) {
    // Returning on an unchanged target keeps the enemy's engagedBy list free of duplicates.
    if (enemy == target_) return;
    if (RegimentUnit* old = regimentUnitOf(target_)) {
        std::vector<Formation*>& list = old->engagedBy_;
        list.erase(std::remove(list.begin(), list.end(), &formation), list.end());
    }
    target_ = enemy;
    if (RegimentUnit* now = regimentUnitOf(enemy)) now->engagedBy_.push_back(&formation);
}

void RegimentUnit::footprint(int32_t& frontage, int32_t& depth) const {
    frontage = files * figureSpacing[arm()][0];
    depth = ranks * figureSpacing[arm()][1];
}

void RegimentUnit::digest(Digest& d) const {
    FormationUnit::digest(d);
    const SideList& sides = *battle().sides;
    // Small fields are packed into words in a fixed order, so both machines hash the same bytes.
    d.u32(uint32_t(figureRemainder) | uint32_t(combat) << 8 | uint32_t(ranks) << 16 | uint32_t(files) << 24);
    d.u32(uint32_t(orderedFacing) | uint32_t(wantedShape) << 16 | uint32_t(engagement) << 24);
    d.u32(encodeUnitRef(sides, target_));
    d.u32(uint32_t(targetDistance));
    d.u32(uint32_t(distanceWalked));
    d.u32(uint32_t(reload) | uint32_t(meleeUntil) << 16);
}

void RegimentUnit::restore(const BattleUnitRecord& saved) {
    FormationUnit::restore(saved);
    // The saved shape is also the wanted one, so no reshaping starts after a load.
    wantedShape = shape;
    layoutFigures(true);
}

void RegimentUnit::layoutFigures(bool immediate) {
    const int64_t men = regiment().menPresent;
    // Figures are rounded up: 120 infantry give (120 + 49) / 50 = 3 and 30 cavalry give (30 + 27)
    // / 28 = 2.
    const int64_t n = arm() == ArmCavalry ? (men + 27) / 28 : (men + 49) / 50;
    int64_t wantFiles, wantRanks;
    const bool column = wantedShape == ShapeColumn;
    if (arm() == ArmArtillery) {
        wantFiles = column ? 3 : n;
        wantRanks = column ? (n + 2) / 3 : 1;
    } else if (arm() == ArmCavalry) {
        wantFiles = column ? 4 : n;
        wantRanks = column ? (n + 3) / 4 : 1;
    } else {
        // For 3 infantry figures, a line is (3 + 1) / 2 = 2 files by 2 ranks, and a column is 4
        // files by (3 + 3) / 4 = 1 rank.
        wantFiles = column ? 4 : (n + 1) / 2;
        wantRanks = column ? (n + 3) / 4 : 2;
    }
    // Files and ranks are bytes: a block too big for them is cut, never wrapped.
    wantFiles = std::min<int64_t>(wantFiles, MaxFigureRow);
    wantRanks = std::min<int64_t>(wantRanks, MaxFigureRow);
    if (immediate || ranks == 0) {
        files = uint8_t(wantFiles);
        ranks = uint8_t(wantRanks);
    } else {
        // Once the files match, nothing changes (ranks included) and the brigade is not told.
        if (files == wantFiles) return;
        files = uint8_t(files < wantFiles ? files + 1 : files - 1);
        // A gradual change moves one file per call and sets ranks to ceil(n / files): going from 4
        // files toward 2 with 3 figures gives 3 files and 1 rank. Files can only reach 0 when n is
        // 0.
        ranks = files ? uint8_t(std::min<int64_t>((n - 1 + files) / files, MaxFigureRow)) : 0;
    }
    // The contact scan bounds the brigade's blocks by what they were when its box was made.
    if (BrigadeUnit* brigade = brigadeUnitOf(formation)) brigade->noteFootprint(*this);
}

bool RegimentUnit::slotTarget(MapPoint& point) {
    BrigadeUnit* brigade = brigadeUnitOf(formation);
    // A guide whose unit is gone makes the brigade rearrange its slots; a regiment without a
    // brigade unit drops the guide instead.
    if (slotGuide && !slotGuide->battleUnit) {
        if (brigade) {
            brigade->arrange(false);
        } else {
            slotGuide = nullptr;
            slotSide = 0;
        }
    }
    if (const FormationUnit* guide = unitOf(slotGuide)) {
        int32_t gw, gd, w, d;
        guide->footprint(gw, gd);
        footprint(w, d);
        // The offset is half the sum of both blocks, so neighbours touch edge to edge: frontages
        // of 6000 and 4000 put a flank slot 5000 from the guide.
        const int32_t hf = int32_t((int64_t(gw) + w) / 2), hd = int32_t((int64_t(gd) + d) / 2);
        // While the guide still carries a new order, the slots line up on the brigade's facing
        // instead of the guide's.
        const uint16_t angle = guide->hasNewOrder() && brigade ? brigade->facing : guide->facing;
        point = guide->position;
        switch (slotSide) {
        case 1: point = {wrapAdd(point.x, -fixedSin(hf, angle)), wrapAdd(point.y, fixedCos(hf, angle))}; break;
        case 2: point = {wrapAdd(point.x, fixedSin(hf, angle)), wrapAdd(point.y, -fixedCos(hf, angle))}; break;
        case 3: point = {wrapAdd(point.x, -fixedCos(hd, angle)), wrapAdd(point.y, -fixedSin(hd, angle))}; break;
        default: break;
        }
        return false;
    }
    point = order.point;
    // An attack or a long withdrawal goes straight to its point, without the brigade's leash.
    if (order.type == OrderAttack || order.type == OrderWithdrawLong) return false;
    // A regiment whose brigade has no unit is its own guide.
    if (!brigade) return false;
    const int32_t d = distance(position, brigade->position);
    // Beyond the leash the guide heads back to its brigade. Between 46080 and the leash it waits
    // where it stands. Between 30720 and 46080 it only creeps toward its point.
    if (d > march::GuideLeash) {
        point = brigade->position;
        return false;
    }
    if (d > 46080) {
        point = position;
        return true;
    }
    return d > 30720;
}

void RegimentUnit::setOrder(const BattleOrder& o) {
    control |= ControlNewOrder;
    order.point = o.point;
    battle().combat.changeOrderType(*this, o.type);
    // The old heading is kept before a long withdrawal turns the regiment.
    orderedFacing = heading;
    battle().combat.testWithdrawal(*this, o.type);
    if (o.type == OrderWithdrawLong) heading = bearing(order.point, position);
    // A hold is done once given: the regiment never moves, so never arrives, and its brigade's
    // order would stay pending for good (and with it the group's fall-back).
    if (orderCategory(o.type) == 1) control &= uint8_t(~ControlNewOrder);
}

bool RegimentUnit::advanceTo(const GameTime& now) {
    if (isDestroyed()) return false;
    // A destroyed unit reports false before this check, so it never counts as already there.
    if (reached == now) return true;
    // Due orders go in before the elapsed time is taken, so they govern this pass.
    applyDueOrders(now);
    const uint32_t dt = elapsedTo(now);
    if (dt == 0) return true;
    bool moved = false;
    if (march(dt, moved) && !isDestroyed()) afterAdvance(moved);
    return false;
}

void RegimentUnit::retreat(uint32_t dt) {
    StrengthSummary summary;
    regiment().strengthSummary(summary);
    // A routed regiment retreats at one and a half times its strength-summary speed: 100 becomes
    // 150, and 100 hundredths give 15000 / 256 = 58 units.
    const int64_t speed = int64_t(summary.speed) + summary.speed / 2;
    const int32_t step = clamp32(int64_t(dt) * speed / 256);
    position = along(position, step, heading);
    if (BrigadeUnit* brigade = brigadeUnitOf(formation)) brigade->widenBox(position);
    distanceWalked = saturatingAdd(distanceWalked, step);
    // Past the retreat distance the rout ends, morale rises by one up to 255, and the regiment
    // turns half round to face back.
    if (distanceWalked > march::RetreatDistance) {
        flags &= uint8_t(~UnitRouted);
        Regiment& r = regiment();
        if (r.morale < 255) ++r.morale;
        facing = heading = uint16_t(heading + 0x8000);
        engagement = EngagementNone;
    }
}

bool RegimentUnit::march(uint32_t dt, bool& moved) {
    if (isRouted()) {
        retreat(dt);
        return false;
    }
    const BrigadeUnit* brigade = brigadeUnitOf(formation);
    // An independent, separated regiment copies its brigade's order on every pass.
    if (isIndependent() && isSeparated() && brigade) order = brigade->order;
    if (order.type == OrderMarch) wantedShape = ShapeColumn;
    if (order.type == OrderAdvance) wantedShape = ShapeLine;
    const bool followBrigade = order.type >= OrderMarch && order.type <= OrderAttack;

    uint16_t wantFacing = facing, wantHeading = heading;
    MapPoint goal = position;
    bool slow = false;
    if (engagement == EngagementFiring) {
        // The target's unit may be gone already: then the regiment stops firing first.
        if (const FormationUnit* t = unitOf(target_))
            wantHeading = wantFacing = bearing(position, t->position);
        else
            battle().combat.dropTarget(*this);
    } else if (order.category() == 1) {
        // A hold order only turns the regiment toward its point; the goal stays where it stands.
        if (!(order.point == position)) wantHeading = wantFacing = bearing(position, order.point);
    } else {
        slow = slotTarget(goal);
    }

    if (goal == position) {
        if (!slow) {
            // At rest, a short withdrawal returns the heading to the facing kept when the order
            // came. Artillery aligns its heading with its facing.
            if (order.type == OrderWithdrawShort)
                wantHeading = orderedFacing;
            else if (arm() == ArmArtillery)
                wantHeading = facing;
        }
    } else if (distance(position, goal) < march::RegimentArrival) {
        // Close enough is there: steps shorter than the margin never land on the point itself,
        // and a regiment that never arrives keeps its brigade's order from ever completing.
        goal = position;
        control &= uint8_t(~ControlNewOrder);
    } else {
        wantHeading = bearing(position, goal);
        if (followBrigade)
            if (const BrigadeUnit* b = brigadeUnitOf(formation)) wantFacing = b->facing;
    }

    // Infantry turns its heading at once. Cavalry turns 0x400 per hundredth, so 10 hundredths
    // allow 0x2800. Limbered guns turn 0x200 and unlimbered guns 0x80.
    uint64_t turn = std::numeric_limits<uint64_t>::max();
    if (arm() == ArmCavalry) turn = CavalryTurn * dt;
    if (arm() == ArmArtillery) turn = (isMounted() ? LimberedTurn : UnlimberedTurn) * dt;
    heading = turnToward(heading, wantHeading, turn);

    if (engagement == EngagementClose) battle().combat.endMeleeIfDue(*this);
    // Ending a melee may destroy the regiment, so the rest of the pass is skipped then.
    if (isDestroyed()) return true;

    if (goal == position) {
        // The first pass after a move stops the regiment and scans for enemies; later passes at
        // rest only check that the target still stands.
        if (!slow && isMoving()) {
            combat &= uint8_t(~CombatMoving);
            battle().combat.scanEnemy(*this);
        } else {
            battle().combat.checkTargetAlive(*this);
        }
    } else {
        int32_t speed = regimentSpeeds[arm()][kind()];
        // A creeping regiment moves at a quarter of its speed before the order's bonus and the
        // ground apply.
        if (slow) speed /= 4;
        speed += orderSpeedBonus(order.type, speed);
        terrainSpeed(speed);
        int32_t step = 0;
        const bool arrived = stepOnHeading(heading, position, goal, uint32_t(speed), dt, &step);
        if (BrigadeUnit* brigade = brigadeUnitOf(formation)) brigade->widenBox(position);
        if (arrived)
            combat &= uint8_t(~CombatMoving);
        else
            combat |= CombatMoving;
        distanceWalked = saturatingAdd(distanceWalked, step);
        if (arrived) control &= uint8_t(~ControlNewOrder);
        moved = true;
        battle().combat.scanEnemy(*this);
        // The counter is a byte and wraps after 255.
        ++moveSteps;
    }
    if (isDestroyed()) return true;

    faceToward(wantFacing, dt);
    reloadAndFire(dt);
    return true;
}

void RegimentUnit::faceToward(uint16_t wanted, uint32_t dt) {
    if (shape != wantedShape || wanted != facing) {
        shape = wantedShape;
        // The difference of two 16-bit angles gives the turn still wanted, taken modulo a full
        // circle of 0x10000.
        const uint16_t g = uint16_t(wanted - facing);
        // A wide turn is done at once. Near a quarter turn, ranks and files swap and the facing
        // moves by 0x4000; near a half turn, the facing moves by 0x8000 with no swap. The wanted
        // angle 0x4000 away is reached exactly.
        if (g >= 0x3600 && g <= 0xCA00) {
            if (g < 0x4A00) {
                std::swap(ranks, files);
                facing = uint16_t(facing + 0x4000);
            } else if (g < 0xB600) {
                facing = uint16_t(facing + 0x8000);
            } else {
                std::swap(ranks, files);
                facing = uint16_t(facing - 0x4000);
            }
        }
    }
    // The shape flag changes at once, but the block follows only one file per pass.
    layoutFigures(false);
    if (facing != wanted) {
        const uint64_t rate = arm() == ArmArtillery && !isMounted() ? 0x40 : 0x400;
        facing = turnToward(facing, wanted, rate * dt);
    }
}

void RegimentUnit::reloadAndFire(uint32_t dt) {
    fired = 0;
    // A regiment that moves or cannot fire loses its whole load.
    if (isMoving() || !readyToFire()) {
        reload = 0;
        return;
    }
    uint64_t gain = uint64_t(reloadRate[arm()][kind()]) * dt * 256 / 60000;
    // Tired men load more slowly: from all of it when fresh to 60 percent when spent.
    if (realismLevel(RealismFatigue) >= 3) gain = gain * (100 - regiment().fatigue * 40u / 255) / 100;
    uint64_t total = uint64_t(reload) + gain;
    // Out of a firefight the load stops at full; while firing it may run past 256, up to 0xFFFF.
    if (engagement != EngagementFiring) total = std::min<uint64_t>(total, ReloadFull);
    reload = uint16_t(std::min<uint64_t>(total, 0xFFFF));
    const FormationUnit* t = unitOf(target_);
    if (t && !t->isDestroyed() && engagement == EngagementFiring && reload >= ReloadFull) battle().combat.fireVolley(*this);
}

void TroopUnit::afterAdvance(bool moved) {
    if (arm() != ArmCavalry) return;
    // Cavalry that neither travelled nor moved dismounts when deploying, or when it can dismount
    // and holds, marches, advances or withdraws short. Any other cavalry mounts.
    if (!(combat & CombatTravel) && !moved) {
        const OrderType t = order.type;
        if ((combat & CombatDeploy) || (canDismount() && (order.category() == 1 || t == OrderMarch || t == OrderAdvance || t == OrderWithdrawShort)))
            combat &= uint8_t(~(CombatTravel | CombatDeploy | CombatMounted));
    } else {
        combat &= uint8_t(~(CombatTravel | CombatDeploy));
        combat |= CombatMounted;
    }
}

void BatteryUnit::afterAdvance(bool moved) {
    // A battery at rest unlimbers under the same orders and flips its heading by a half turn; one
    // that moved limbers and flips both heading and facing.
    if (!(combat & CombatTravel) && !moved) {
        const OrderType t = order.type;
        if ((combat & CombatDeploy) || order.category() == 1 || t == OrderMarch || t == OrderAdvance || t == OrderWithdrawShort) {
            combat &= uint8_t(~(CombatTravel | CombatDeploy));
            if (isMounted()) {
                combat &= uint8_t(~CombatMounted);
                heading = uint16_t(heading + 0x8000);
            }
        }
    } else {
        combat &= uint8_t(~(CombatTravel | CombatDeploy));
        if (!isMounted()) {
            combat |= CombatMounted;
            heading = uint16_t(heading + 0x8000);
            facing = uint16_t(facing + 0x8000);
        }
    }
}
