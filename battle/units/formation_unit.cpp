#include "battle/units/formation_unit.h"

#include <limits>

#include "battle/state/battle_state.h"
#include "battle/ground/terrain.h"
#include "battle/units/battle_geometry.h"
#include "battle/units/command_unit.h"
#include "battle/units/regiment_unit.h"
#include "campaign/army/formation_classes.h"
#include "campaign/army/side_list.h"
#include "campaign/digest.h"
#include "shell/options/game_options.h"

using namespace battlegeo;

int32_t orderSpeedBonus(OrderType type, int32_t speed) {
    switch (type) {
    case OrderMarch:
    case OrderWithdrawMedium: return speed / 5;
    case OrderAttack:
    case OrderWithdrawLong: return speed / 2;
    default: return 0;
    }
}

FormationUnit::FormationUnit(Formation& f, BattleState& b) : formation(f), battle_(b), side_(f.side()) {
    position = {wrapAdd(f.position.x, -b.campaignSite.x), wrapAdd(f.position.y, -b.campaignSite.y)};
    facing = heading = uint16_t(f.heading);
    // Own orders, descendant own orders, independent, descendant independent.
    flags = uint8_t((f.flags >> 1) & 0x0F);
    if (f.totalMen() == 0) flags |= UnitDestroyed;
    if (f.flags & FormationIndependent)
        order.set(OrderMarch, {0, 0});
    else
        order.set(OrderHold, position);
}

void FormationUnit::placeAt(MapPoint point) {
    position = point;
    setOrder(BattleOrder(OrderDefend, point));
}

BattleUnitRecord FormationUnit::record() const { return {facing, heading, control, shape, disengaged}; }

void FormationUnit::restore(const BattleUnitRecord& saved) {
    facing = saved.facing;
    heading = saved.heading;
    control = saved.control;
    shape = saved.shape;
    disengaged = saved.disengaged;
}

void FormationUnit::digest(Digest& d) const {
    const SideList& sides = *battle_.sides;
    d.u32(uint32_t(flags) | uint32_t(control) << 8 | uint32_t(shape) << 16 | uint32_t(moveSteps) << 24);
    d.point(position);
    d.u32(uint32_t(uint8_t(order.type)));
    d.point(order.point);
    d.u32(uint32_t(facing) | uint32_t(heading) << 16);
    d.u32(uint32_t(disengaged) | uint32_t(slotSide) << 16);
    d.u32(uint32_t(reached.day));
    d.u32(reached.timeOfDay);
    d.u32(uint32_t(queue.size()));
    for (const TimedBattleOrder& t : queue) {
        d.u32(uint32_t(uint8_t(t.order.type)) | uint32_t(t.due.day) << 8);
        d.point(t.order.point);
        d.u32(t.due.timeOfDay);
    }
    d.u32(encodeUnitRef(sides, slotGuide));
    d.u32(encodeUnitRef(sides, lentFrom));
    d.u32(encodeUnitRef(sides, plannerTarget));
}

uint32_t FormationUnit::elapsedTo(const GameTime& now) {
    if (!now.isAfter(reached)) return 0;
    uint64_t dt = 1;
    if (reached.day != 0 || reached.timeOfDay != 0) {
        GameTime span = now;
        span.subtract(reached);
        dt = uint64_t(span.day) * CentisecondsPerDay + span.timeOfDay;
    }
    reached = now;
    return dt > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(dt);
}

void FormationUnit::terrainSpeed(int32_t& speed) const {
    if (realismLevel(RealismMovement) < 2 || !battle_.terrain) return;
    const uint8_t code = battle_.terrain->tileAt(Terrain::cellIndex(position.x >> 6), Terrain::cellIndex(position.y >> 6));
    const uint8_t factor = tile::speed(code, groundArm());
    if (factor != 255) speed = int32_t(int64_t(speed) * factor / 256);
    if (speed == 0) speed = 10;
}

void FormationUnit::queueOrder(const TimedBattleOrder& timed) {
    TimedBattleOrder o = timed;
    if (o.order.type == OrderWithdrawLong)
        o.order.point = along(position, march::FarProjection, bearing(position, o.order.point));
    queue.push_back(o);
    formation.setOwnOrdersInBattle(true);
}

bool FormationUnit::hasPendingMoveOrder() const {
    if (queue.empty()) return false;
    const OrderType t = queue.front().order.type;
    return t != OrderHold && t != OrderDefend && t != OrderEntrench;
}

void FormationUnit::applyDueOrders(const GameTime& now) {
    while (!queue.empty() && queue.front().due.notAfter(now)) {
        const TimedBattleOrder due = queue.front();
        queue.pop_front();
        setOrder(due.order);
        formation.setOwnOrdersInBattle(true);
        formation.setIndependentInBattle(true);
        flags &= uint8_t(~UnitSeparated);
        // A regiment ordered on its own leaves its place in the brigade's line, or its order
        // would never be followed.
        slotGuide = nullptr;
        slotSide = 0;
        if (battle_.plannerOf(uint8_t(side_ ^ 3))) checkThreat(due.order.point);
    }
}

namespace {

// The regiments of a side's tree as the threat check walks it: into commands whose unit lives
// or that have an independent descendant, into brigades with a live unit.
template <class Visit>
void forEachThreatRegiment(Formation* f, Visit& visit) {
    for (; f; f = f->nextSibling) {
        if (f->level == LevelRegiment) {
            if (liveUnitOf(f)) visit(f);
        } else if (f->level == LevelBrigade) {
            if (liveUnitOf(f)) forEachThreatRegiment(f->firstChild, visit);
        } else if (liveUnitOf(f) || (f->flags & FormationDescendantIndependent)) {
            forEachThreatRegiment(f->firstChild, visit);
        }
    }
}

} // namespace

void FormationUnit::checkThreat(MapPoint p) {
    const SideRoot* enemy = battle_.sides->find(uint8_t(side_ ^ 3));
    if (!enemy) return;
    Formation* nearest = nullptr;
    int32_t best = 0;
    auto visit = [&](Formation* r) {
        const int32_t d = distance(unitOf(r)->position, p);
        if (!nearest || d < best) {
            nearest = r;
            best = d;
        }
    };
    forEachThreatRegiment(enemy->firstChild, visit);
    if (!nearest || best <= 0) return;
    const FormationUnit& e = *unitOf(nearest);
    const uint16_t a1 = bearing(e.position, p);
    uint16_t a2 = bearing(e.position, e.order.point);
    const int32_t toPoint = best;
    const int32_t toOwn = distance(e.position, e.order.point);
    if (toOwn < 90763)
        if (const FormationUnit* brigade = unitOf(nearest->parent)) a2 = brigade->facing;
    const int32_t diff = int32_t(a1) - int32_t(a2);
    if ((toPoint < toOwn && diff < 9472) || diff > 56064 || toPoint < 90763)
        battle_.plannerOf(uint8_t(side_ ^ 3))->reactToThreat(formation, *nearest->independentAncestor());
}

std::unique_ptr<BattleUnit> makeBattleUnitIn(BattleState& battle, Formation& formation, BattleUnitKind kind) {
    switch (kind) {
    case BattleUnitKind::Command: return std::make_unique<CommandUnit>(formation, battle);
    case BattleUnitKind::Brigade: return std::make_unique<BrigadeUnit>(formation, battle);
    case BattleUnitKind::Troop: return std::make_unique<TroopUnit>(static_cast<Regiment&>(formation), battle);
    case BattleUnitKind::Battery: return std::make_unique<BatteryUnit>(static_cast<Regiment&>(formation), battle);
    }
    return nullptr;
}

void markDisengaged(FormationUnit& unit) {
    unit.disengaged = 1;
    Formation* f = &unit.formation;
    while (f->level > LevelCorps) {
        const FormationUnit* u = unitOf(f);
        if (!u || u->hasOwnOrders() || !f->parent) break;
        f = f->parent;
        if (FormationUnit* up = unitOf(f)) up->disengaged = 1;
    }
}

void clearDisengaged(FormationUnit& unit) {
    unit.disengaged = 0;
    for (Formation* a = unit.formation.parent; a && a->level >= LevelCorps; a = a->parent) {
        FormationUnit* u = unitOf(a);
        if (!u) break;
        u->disengaged = 0;
        for (const Formation* c = a->firstChild; c; c = c->nextSibling) {
            const FormationUnit* cu = unitOf(c);
            if (cu && !cu->hasOwnOrders() && !cu->isSeparated() && cu->disengaged) {
                u->disengaged = 1;
                return;
            }
        }
    }
}

void updateCommandFlags(FormationUnit& unit) {
    if (unit.level() > LevelBrigade) return;
    Formation* first = unit.formation.firstChild;
    while (first && !first->battleUnit) first = first->nextSibling;
    if (!first) return;
    if (unit.hasOwnOrders()) first->setOwnOrdersInBattle(false);
    if (unit.isIndependent()) first->setIndependentInBattle(false);
}
