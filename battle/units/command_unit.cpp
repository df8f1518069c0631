#include "battle/units/command_unit.h"

#include <algorithm>
#include <vector>

#include "battle/state/battle_state.h"
#include "battle/ground/battle_distances.h"
#include "battle/units/battle_geometry.h"
#include "battle/units/regiment_unit.h"
#include "campaign/army/formation_classes.h"
#include "campaign/digest.h"
#include "campaign/stepping.h"
#include "shell/options/game_options.h"

using namespace battlegeo;

namespace {

// Frontage and depth of a command by its level (the side root as an army).
constexpr int32_t commandExtent[5] = {245760, 245760, 122880, 90763, 41890};

// The turning limit of dt hundredths at 1024 a hundredth.
uint64_t commandTurn(uint32_t dt) { return uint64_t(dt) * 1024; }

} // namespace

BrigadeUnit* brigadeUnitOf(const Formation& regiment) {
    const Formation* b = regiment.parent;
    return b && b->level == LevelBrigade && b->battleUnit ? static_cast<BrigadeUnit*>(b->battleUnit.get()) : nullptr;
}

void CommandUnit::footprint(int32_t& frontage, int32_t& depth) const {
    frontage = depth = commandExtent[std::min<int>(level(), LevelBrigade)];
}

void CommandUnit::setOrder(const BattleOrder& o) {
    order = o;
    control |= ControlNewOrder;
    if (level() < LevelArmy || level() > LevelDivision) return;
    for (Formation* c = formation.firstChild; c; c = c->nextSibling) {
        FormationUnit* u = liveUnitOf(c);
        if (!u || c->isIndependent()) continue;
        const MapPoint point = {wrapAdd(u->position.x, wrapAdd(o.point.x, -position.x)),
                                wrapAdd(u->position.y, wrapAdd(o.point.y, -position.y))};
        u->setOrder(BattleOrder(o.type, point));
    }
}

int32_t CommandUnit::marchSpeed() const {
    int32_t speed = march::CommandSpeed;
    speed += orderSpeedBonus(order.type, speed);
    terrainSpeed(speed);
    return speed;
}

void CommandUnit::followStrayedParent() {
    if (!isIndependent() || !isSeparated()) return;
    if (const FormationUnit* p = unitOf(formation.parent)) order = p->order;
}

void CommandUnit::recallChild(FormationUnit& child) {
    if (!isIndependent() || !isSeparated() || order.type == OrderAttack || order.type == OrderWithdrawLong) return;
    if (const FormationUnit* p = unitOf(formation.parent)) child.order.point = p->position;
}

void CommandUnit::completeOrder() {
    for (const Formation* c = formation.firstChild; c; c = c->nextSibling) {
        const FormationUnit* u = liveUnitOf(c);
        if (u && u->hasNewOrder() && !c->isIndependent()) return;
    }
    control &= uint8_t(~ControlNewOrder);
    BattleState& b = battle();
    if (isIndependent() && order.category() != 1)
        if (PlannerCalls* planner = b.plannerOf(side())) planner->replanCommand(formation, 0, 0);
}

void CommandUnit::keepLeash() {
    const Formation* parent = formation.parent;
    const FormationUnit* p = unitOf(parent);
    if (!p) return;
    const int32_t d = distance(position, p->position);
    const int32_t limit = battledistance::leash[std::min<int>(parent->level, LevelBrigade)];
    if (d > limit && !isIndependent()) {
        formation.setOwnOrdersInBattle(true);
        formation.setIndependentInBattle(true);
        flags |= UnitSeparated;
    } else if (d <= limit && isIndependent() && isSeparated()) {
        formation.setOwnOrdersInBattle(false);
        formation.setIndependentInBattle(false);
        flags &= uint8_t(~UnitSeparated);
    }
}

bool CommandUnit::advanceTo(const GameTime& now) {
    if (isDestroyed()) return false;
    if (reached == now) return true;
    applyDueOrders(now);
    const uint32_t dt = elapsedTo(now);
    if (dt == 0) return true;

    MapPoint target = position;
    followStrayedParent();
    bool found = false;
    for (Formation* c = formation.firstChild; c; c = c->nextSibling) {
        FormationUnit* u = unitOf(c);
        if (!u || u->isDestroyed() || u->isRouted() || c->isIndependent()) continue;
        if (!found) target = u->position;
        found = true;
        recallChild(*u);
    }
    if (!found) {
        for (Formation* c = formation.firstChild; c; c = c->nextSibling) {
            const FormationUnit* u = unitOf(c);
            if (!u || u->isDestroyed() || u->isRouted()) continue;
            c->rejoinParentInBattle();
            target = u->position;
            break;
        }
    }
    if (!(target == position)) {
        heading = turnToward(heading, bearing(position, target), commandTurn(dt));
        stepTowards(position, target, uint32_t(marchSpeed()), dt);
        ++moveSteps;
    }
    if (hasNewOrder()) completeOrder();
    keepLeash();
    return false;
}

// --- brigades ------------------------------------------------------------------------------------

void BrigadeUnit::digest(Digest& d) const {
    FormationUnit::digest(d);
    d.u32(mirror);
}

void BrigadeUnit::setOrder(const BattleOrder& o) {
    order = o;
    control |= ControlNewOrder;
    arrange(false);
}

void BrigadeUnit::placeAt(MapPoint point) {
    FormationUnit::placeAt(point);
    placeRegiments();
}

void BrigadeUnit::placeRegiments() {
    for (Formation* c = formation.firstChild; c; c = c->nextSibling)
        if (FormationUnit* u = liveUnitOf(c)) u->position = position;
    arrange(true);
}

bool BrigadeUnit::advanceTo(const GameTime& now) {
    if (reached == now) return true;
    applyDueOrders(now);
    const uint32_t dt = elapsedTo(now);
    if (dt == 0) return true;

    followStrayedParent();
    MapPoint target = position;
    int64_t sumX = 0, sumY = 0;
    int32_t counted = 0;
    for (Formation* c = formation.firstChild; c; c = c->nextSibling) {
        FormationUnit* u = liveUnitOf(c);
        if (!u) continue;
        if (c->isIndependent()) {
            if (counted == 0) target = u->position;
            continue;
        }
        sumX += u->position.x;
        sumY += u->position.y;
        ++counted;
        recallChild(*u);
    }
    if (counted) target = {int32_t(sumX / counted), int32_t(sumY / counted)};
    if (distance(position, target) < march::BrigadeArrival) target = position;

    if (hasNewOrder()) completeOrder();
    if (!(target == position)) {
        const uint16_t wanted = bearing(position, target);
        const uint16_t turn = uint16_t(wanted - facing);
        if (turn > 0x4000 && turn < 0xC000) mirror ^= 1;
        facing = wanted;
        heading = turnToward(heading, wanted, commandTurn(dt));
        stepTowards(position, target, uint32_t(marchSpeed()), dt);
        ++moveSteps;
    }
    keepLeash();
    return false;
}

namespace {

// The longest extent of a regiment's block from its centre, as the contact scan measures it.
int32_t longestExtentOf(const RegimentUnit& r) {
    int32_t frontage, depth;
    r.footprint(frontage, depth);
    const int32_t across = frontage / 2, deep = depth / 2;
    return std::max(across, deep) + std::min(across, deep) / 2;
}

// The farthest a regiment reaches: its fire range, or the longest close distance of any band.
int32_t reachBoundOf(const RegimentUnit& r) {
    int32_t close = 0;
    for (int32_t c : battledistance::closeDistance) close = std::max(close, c);
    return std::max(battledistance::fireRange[r.arm()][r.kind()], close);
}

} // namespace

void BrigadeUnit::refreshBox(uint32_t gridIndex) {
    minX_ = minY_ = 0;
    maxX_ = maxY_ = -1;
    reachBound_ = extentBound_ = 0;
    boxCycle_ = battle().scanAid.cycle;
    gridIndex_ = gridIndex;
    for (const Formation* c = formation.firstChild; c; c = c->nextSibling)
        if (const FormationUnit* u = unitOf(c)) {
            widenBox(u->position);
            if (c->level == LevelRegiment) {
                const auto& r = static_cast<const RegimentUnit&>(*u);
                reachBound_ = std::max(reachBound_, reachBoundOf(r));
                extentBound_ = std::max(extentBound_, longestExtentOf(r));
            }
        }
}

int32_t BrigadeUnit::reachBound() const { return boxCycle_ == battle().scanAid.cycle ? reachBound_ : 0; }
int32_t BrigadeUnit::extentBound() const { return boxCycle_ == battle().scanAid.cycle ? extentBound_ : 0; }

void BrigadeUnit::noteFootprint(const RegimentUnit& regiment) {
    if (boxCycle_ != battle().scanAid.cycle) return;
    extentBound_ = std::max(extentBound_, longestExtentOf(regiment));
}

void BrigadeUnit::widenBox(MapPoint p) {
    BattleState& b = battle();
    if (boxCycle_ != b.scanAid.cycle) return;
    if (maxX_ < minX_) {
        minX_ = maxX_ = p.x;
        minY_ = maxY_ = p.y;
    } else {
        if (p.x >= minX_ && p.x <= maxX_ && p.y >= minY_ && p.y <= maxY_) return;
        minX_ = std::min(minX_, p.x);
        maxX_ = std::max(maxX_, p.x);
        minY_ = std::min(minY_, p.y);
        maxY_ = std::max(maxY_, p.y);
    }
    b.scanAid.grid.cover(gridIndex_, minX_, minY_, maxX_, maxY_);
}

void prepareScanAid(BattleState& battle) {
    BattleState::ScanAid& aid = battle.scanAid;
    if (!aid.active || aid.ready || !battle.sides) return;
    aid.ready = true;
    aid.grid.start(*battle.sides);
    for (uint32_t i = 0; i < aid.grid.count(); ++i)
        static_cast<BrigadeUnit*>(aid.grid.brigade(i)->battleUnit.get())->refreshBox(i);
}

uint32_t BrigadeUnit::gridIndex() const {
    const BattleState& b = battle();
    return b.scanAid.active && boxCycle_ == b.scanAid.cycle ? gridIndex_ : ContactGrid::NoIndex;
}

int32_t BrigadeUnit::boxDistance(MapPoint p) const {
    const BattleState& b = battle();
    if (!b.scanAid.active || boxCycle_ != b.scanAid.cycle || maxX_ < minX_) return 0;
    const int64_t dx = std::max<int64_t>({0, int64_t(minX_) - p.x, int64_t(p.x) - maxX_});
    const int64_t dy = std::max<int64_t>({0, int64_t(minY_) - p.y, int64_t(p.y) - maxY_});
    return clamp32(dx > dy ? dx + dy / 2 : dy + dx / 2);
}

namespace {

// The pattern row for a brigade of a artillery and i infantry regiments among those arranged.
constexpr uint8_t rowStart[7] = {0, 7, 13, 18, 22, 25, 27};
constexpr uint8_t rowTable[28] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 0, 4, 4, 5, 6, 6, 6, 6, 6, 6};
// For the 2nd to 6th regiment: the guide's index in the low nibble, the slot side in the high.
constexpr uint8_t slotRows[7][5] = {
    {0x10, 0x20, 0x30, 0x31, 0x32}, {0x20, 0x10, 0x21, 0x32, 0x33}, {0x20, 0x10, 0x21, 0x32, 0x31},
    {0x20, 0x10, 0x21, 0x30, 0x31}, {0x20, 0x10, 0x21, 0x12, 0x34}, {0x20, 0x10, 0x21, 0x12, 0x30},
    {0x20, 0x10, 0x21, 0x12, 0x23},
};
constexpr size_t MaxArranged = 6;

} // namespace

void BrigadeUnit::arrange(bool immediate) {
    std::vector<RegimentUnit*> line;
    int artillery = 0, infantry = 0;
    for (uint8_t arm : {uint8_t(ArmArtillery), uint8_t(ArmInfantry), uint8_t(ArmCavalry)}) {
        for (Formation* c = formation.firstChild; c && line.size() < MaxArranged; c = c->nextSibling) {
            const Regiment* r = asRegiment(c);
            FormationUnit* u = liveUnitOf(c);
            if (!r || !u || c->isIndependent() || r->arm() != arm) continue;
            line.push_back(static_cast<RegimentUnit*>(u));
            if (arm == ArmArtillery) ++artillery;
            if (arm == ArmInfantry) ++infantry;
        }
    }
    const uint8_t row = rowTable[rowStart[artillery] + infantry];
    for (size_t k = 0; k < line.size(); ++k) {
        RegimentUnit& r = *line[k];
        r.setOrder(order);
        if (k == 0) {
            r.slotGuide = nullptr;
            r.slotSide = 0;
        } else {
            const uint8_t slot = slotRows[row][k - 1];
            r.slotGuide = &line[slot & 0x0F]->formation;
            r.slotSide = uint8_t(slot >> 4);
            if (mirror && (r.slotSide == 1 || r.slotSide == 2)) r.slotSide ^= 3;
        }
        if (immediate) {
            r.layoutFigures(true);
            MapPoint slot;
            r.slotTarget(slot);
            r.position = slot;
            widenBox(slot);
            r.facing = r.heading = facing;
        }
    }
}
