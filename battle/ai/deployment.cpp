/*
 * Places a side's commands at the opening. deploySide takes the side's centre and the nearest
 * enemy brigade, derives anchor and axis from them, and sorts the side's top commands by combat
 * value. It then hands each to placeCommandAt, which picks a place from plannerSlots for the
 * current posture and passes corps and divisions to layOut for their children. placeUnit and
 * placeWithOrder set each unit's position or order, and placeCommand puts a command's own unit at
 * the mean of its children and gives it an order. The PlannerGroupInside flag, set per command in
 * placeCommandAt, decides throughout whether units move at all.
 */
#include <algorithm>

#include "battle/ai/battle_planner.h"
#include "battle/ai/planner_grid.h"
#include "battle/game/battle_game.h"
#include "campaign/army/side_list.h"
#include "campaign/rules/combat_strength.h"

using namespace planner;

namespace {

// Falls back to place 0 when the code is not in the posture's row.
int slotIndexOf(int posture, uint8_t code) {
    for (int j = 0; j < 6; ++j)
        if (plannerSlots[posture][j] == code) return j;
    return 0;
}

// The highest formations with battle units in every branch of the side.
void listCommands(Formation* f, std::vector<Formation*>& out) {
    // Regiment-level children are never listed. A child with a battle unit is listed and not
    // searched further; one without is searched only above brigade level and only when it has an
    // independent descendant.
    for (Formation* c = f->firstChild; c; c = c->nextSibling) {
        if (c->level > LevelBrigade) continue;
        if (c->battleUnit) out.push_back(c);
        else if (c->level < LevelBrigade && c->hasIndependentDescendant()) listCommands(c, out);
    }
}

} // namespace

MapPoint BattlePlanner::sideCentre(uint8_t sideNumber, const Formation* formation, bool any) const {
    SideRoot* root = sides ? sides->find(sideNumber) : nullptr;
    // Given a formation, only it is measured; otherwise every top child of the side root.
    Formation* first = formation ? const_cast<Formation*>(formation) : (root ? root->firstChild : nullptr);
    int64_t sx = 0, sy = 0;
    int32_t count = 0;
    auto add = [&](Formation* b) {
        sx += unitRef(b).position.x;
        sy += unitRef(b).position.y;
        ++count;
    };
    if (!any)
        for (Formation* r = first; r; r = formation ? nullptr : r->nextSibling)
            forEachBrigade(r, [&](Formation* b) {
                if (onField(unitRef(b).position)) add(b);
            });
    // With no brigade on the field, or with any set, every brigade reached from first is counted
    // instead.
    if (count == 0 && first) forEachBrigade(first, add);
    if (count == 0) return {0, 0};
    // Integer division rounds toward zero. Example: x of 3 and 4 gives 3.
    return {int32_t(sx / count), int32_t(sy / count)};
}

void BattlePlanner::deploySide(uint8_t s, uint8_t resumed) {
    // Saved because the enemy side is also deployed through the same anchor and axis, which are
    // restored at the end.
    const MapPoint savedAnchor = anchor;
    const uint16_t savedAxis = axis;
    const MapPoint c = sideCentre(s, nullptr, false);
    SideRoot* own = sides ? sides->find(s) : nullptr;
    if (!own) return;

    MapPoint e{0, 0};
    int32_t best = 0;
    bool taken = false;
    if (SideRoot* enemy = sides->find(s ^ 3))
        forEachBrigade(enemy, [&](Formation* b) {
            if (!allOnGrid(*b)) return;
            const FormationUnit& u = unitRef(b);
            // A brigade ordered to move counts at its order's point, any other at its position.
            const MapPoint p = u.order.type < OrderHold ? u.order.point : u.position;
            const int32_t d = octagonalDistance(p.x - c.x, p.y - c.y);
            if (!taken || d < best || best == 0) e = p, best = d, taken = true;
        });
    // The anchor is the best ground from the side's centre towards that enemy point, searched in
    // all quarters.
    anchor = findPosition(c, e, true);
    if (hasFlag(PlannerFirstDeployment)) e = findPosition(e, anchor, true);
    // The axis is the bearing from the anchor to the enemy point.
    axis = uint16_t(fixedAtan2(e.x - anchor.x, e.y - anchor.y));

    std::vector<Formation*> list;
    listCommands(own, list);
    std::vector<uint32_t> values;
    for (Formation* f : list) values.push_back(combatValue(f));
    // Neighbours swap only when strictly smaller: equal values keep the tree's order.
    for (size_t pass = 0; pass + 1 < list.size(); ++pass)
        for (size_t k = 0; k + 1 < list.size() - pass; ++k)
            if (values[k] < values[k + 1]) {
                // Sorted strongest first, so command 0 is the strongest. openingOrders relies on
                // this, and fromTheWeakest visits command 0 last.
                std::swap(values[k], values[k + 1]);
                std::swap(list[k], list[k + 1]);
            }
    const int n = int(list.size());
    if (n != 0) {
        const bool ownSide = s == side;
        if (ownSide) {
            // Only the planner's own side replaces the command list and starts every replan time
            // empty.
            commands_.assign(list.begin(), list.end());
            replanTimes_.assign(size_t(n), GameTime{});
            replanCount = n;
        }
        // On a resumed battle nothing is moved, and the units keep their saved positions.
        for (int i = 0; i < n; ++i)
            if (!resumed) placeCommandAt(*list[size_t(i)], i, n);
    }
    // The planner keeps its own side's anchor and axis.
    if (s != side) {
        anchor = savedAnchor;
        axis = savedAxis;
    }
}

void BattlePlanner::placeCommandAt(Formation& f, int i, int n) {
    FormationUnit* unit = unitOf(&f);
    if (!unit) return;
    const int32_t cells = grid().cells();
    int32_t w = 0, d = 0;
    // Width and depth of the command's footprint set the spacing between places.
    unit->footprint(w, d);
    MapPoint p = anchor;

    // Whether the group already stands well inside decides whether it moves at all. Units
    // that take no part are passed over.
    auto isBrigade = [](const Formation* x) { return x->firstChild && x->firstChild->level == LevelRegiment; };
    // A brigade decides by its own position. Otherwise each child in turn sets the flag, by the
    // first unit of a brigade child or by whether every unit of another child stands well inside,
    // and the last child examined decides.
    if (isBrigade(&f)) {
        setFlag(PlannerGroupInside, wellInside(unit->position, cells));
    } else {
        for (Formation* child = f.firstChild; child; child = child->nextSibling) {
            if (isBrigade(child)) {
                if (const FormationUnit* cu = unitOf(child)) {
                    setFlag(PlannerGroupInside, wellInside(cu->position, cells));
                    break;
                }
                continue;
            }
            bool all = true;
            for (Formation* g = child->firstChild; g && all; g = g->nextSibling)
                if (const FormationUnit* gu = unitOf(g)) all = wellInside(gu->position, cells);
            setFlag(PlannerGroupInside, all);
        }
    }

    const uint16_t A = axis;
    const uint16_t work = uint16_t(0x4000 - A);
    // axis holds the turned angle while layOut and placeUnit run, and is restored before
    // placeCommand.
    axis = work;
    int j = i;
    // With one command it takes the place of code 4 in the posture's row, with two the place of
    // code 1; otherwise its rank. Example: posture 0 with one command gives j = 0, code 4, so the
    // command stays on the anchor.
    if (n == 1) j = slotIndexOf(posture, 4);
    else if (n == 2) j = slotIndexOf(posture, 1);

    // right uses the footprint width at the turned angle, back the depth at the true axis.
    const MapPoint right{fixedCos(w, work), -fixedSin(w, work)};
    const MapPoint back{-fixedCos(d, A), -fixedSin(d, A)};
    if (j < 6) {
        switch (plannerSlots[posture][j]) {
        case 1: p = p + right; break;
        case 2: p = p - right; break;
        case 3: p = p + back; break;
        case 5: p = p + right + back; break;
        case 6: p = p - right + back; break;
        default: break;
        }
    } else {
        // Places past the table repeat three patterns, stepping further out every three. Example:
        // j = 10 gives e = 1 and k = 2.
        const int e = (j - 6) % 3, k = (j - 6) / 3 + 1;
        auto times = [k](MapPoint m) { return MapPoint{m.x * k, m.y * k}; };
        const MapPoint workBack{fixedCos(d, work), fixedSin(d, work)};
        if (posture < 7) {
            if (e == 0) p = p - times(workBack);
            else if (e == 1) p = p + times(right) + times(back);
            else p = p - times(right) - times(workBack);
        } else {
            if (e == 0) p = p + times(right);
            else if (e == 1) p = p - times(right);
            else p = p + times(right) + times(back);
        }
    }
    // A corps also looks for high ground near its place.
    if (f.level == LevelCorps) seekHighGround(f, 1, p);
    const MapPoint q = p;
    // A group not well inside keeps its current position, but placeCommand still receives the
    // computed place q.
    if (!hasFlag(PlannerGroupInside)) p = unit->position;

    const bool ownSide = f.side() == side;
    if (f.level == LevelCorps) {
        deployCorps(f, p);
    } else if (f.level == LevelDivision) {
        deployDivision(f, p);
    } else if (posture <= 5) {
        if (ownSide) placeWithOrder(p, f, false);
        else placeUnit(p, f);
    } else {
        // In later postures everything is placed, and only the command in place 0 of the own side
        // also gets an order.
        placeUnit(p, f);
        if (j == 0) {
            if (ownSide) placeWithOrder(p, f, true);
            else placeUnit(p, f);
        }
    }
    axis = A;
    placeCommand(f, q);
}

void BattlePlanner::deployCorps(Formation& corps, MapPoint at) { layOut(corps, at, true); }

void BattlePlanner::deployDivision(Formation& division, MapPoint at) {
    layOut(division, at, false);
    placeCommand(division, std::nullopt);
}

void BattlePlanner::layOut(Formation& parent, MapPoint p0, bool corps) {
    int32_t W = 0, D = 0;
    int placed = 0, count = 0;
    // Only the count up to 3 matters: with one or two children, the first takes code 4 and the
    // rest code 1.
    const int m = std::min<int>(parent.childCount, 3);
    const uint16_t work = axis, trueAxis = uint16_t(0x4000 - axis);
    for (Formation* x = parent.firstChild; x; x = x->nextSibling) {
        FormationUnit* xu = unitOf(x);
        // Children without a unit or with orders of their own are neither placed nor counted.
        if (!xu || x->hasOwnOrders()) continue;
        MapPoint p = p0;
        int32_t fw = 0, fd = 0;
        xu->footprint(fw, fd);
        // Running maxima: each child is spaced by the widest and deepest footprint seen so far.
        W = std::max(W, fw);
        D = std::max(D, fd);
        int j = placed;
        if (m <= 2) j = slotIndexOf(posture, count == 0 ? 4 : 1);
        ++count;
        auto right = [&](int32_t width) { return MapPoint{fixedCos(width, work), -fixedSin(width, work)}; };
        auto back = [&](int32_t depth) { return MapPoint{-fixedCos(depth, trueAxis), -fixedSin(depth, trueAxis)}; };
        if (j < 6) {
            switch (plannerSlots[posture][j]) {
            case 1: p = p + right(W); break;
            case 2: p = p - right(W); break;
            case 3: p = p + back(D); break;
            case 5: p = p + right(W) + back(D); break;
            case 6: p = p - right(W) + back(D); break;
            default: break;
            }
        } else {
            const int e = (j - 6) % 3, k = (j - 6) / 3 + 1;
            // A corps multiplies the moves, a division moves by the multiplied lengths.
            auto r = [&] { return corps ? MapPoint{right(W).x * k, right(W).y * k} : right(W * k); };
            auto b = [&] { return corps ? MapPoint{back(D).x * k, back(D).y * k} : back(D * k); };
            if (e == 1) p = p + r() + b();
            else if (e == 2) p = p - r() + b();
            else p = p + back(k * D);
        }
        if (corps) deployDivision(*x, p);
        else placeUnit(p, *x);
        // The next child continues after the place actually used, not after its own count.
        placed = j + 1;
    }
}

void BattlePlanner::placeUnit(MapPoint at, Formation& f) {
    FormationUnit* unit = unitOf(&f);
    if (!unit) return;
    // A point off the grid is used only when the group stands inside. Otherwise the unit goes to
    // its campaign position measured from the battle's site.
    if (insideGrid(at, grid().cells()) || hasFlag(PlannerGroupInside)) unit->placeAt(at);
    else unit->placeAt(f.position - battle_.campaignSite);
    // A brigade's own unit is re-centred on its regiments.
    if (f.level == LevelBrigade && hasFlag(PlannerGroupInside)) placeCommand(f, std::nullopt);
}

void BattlePlanner::placeWithOrder(MapPoint at, Formation& f, bool plain) {
    FormationUnit* unit = unitOf(&f);
    if (!unit) return;
    const OrderType destinationType = topCommand ? topCommand->destinationOrder.type : OrderMarch;
    OrderType t = destinationType;
    // Outside the group or with a child off the grid the order is an advance. Otherwise a
    // destination order beyond attack also places the unit there first.
    if (!hasFlag(PlannerGroupInside) || !allOnGrid(f)) t = OrderAdvance;
    else if (destinationType > OrderAttack) placeUnit(at, f);
    if (plain || !hasFlag(PlannerGroupInside)) t = OrderAdvance;
    // A unit closer than 2000 to its point is given an advance in place of any type beyond attack.
    if (t > OrderAttack && octagonalDistance(unit->position.x - at.x, unit->position.y - at.y) < 2000) t = OrderAdvance;
    unit->order.set(t, at);
}

void BattlePlanner::placeCommand(Formation& f, std::optional<MapPoint> at) {
    FormationUnit* unit = unitOf(&f);
    if (!unit) return;
    int64_t sx = 0, sy = 0;
    int32_t c = 0;
    // A command with a part still far off the field stands with the part on it, as sideCentre
    // counts: the mean of both would put it, and all laid out from it, off the field.
    for (int pass = 0; pass < 2 && c == 0; ++pass)
        for (Formation* x = f.firstChild; x; x = x->nextSibling)
            if (const FormationUnit* xu = unitOf(x); xu && (pass == 1 || onField(xu->position))) {
                // Summed after a shift by 6 and scaled back by 64 below, so the mean lands on a
                // multiple of 64. Example: x of 100 and 200 gives 1 + 3, mean 2, position 128.
                sx += xu->position.x >> 6;
                sy += xu->position.y >> 6;
                ++c;
            }
    if (c == 0) {
        // An army with no placed child releases its children's own orders and stays where it is.
        if (f.level == LevelArmy)
            for (Formation* x = f.firstChild; x; x = x->nextSibling) x->setOwnOrdersInBattle(false);
        return;
    }
    unit->position = {int32_t(sx / c) * 64, int32_t(sy / c) * 64};
    const MapPoint o{fixedCos(27927, axis), fixedSin(27927, axis)};
    if (at) markOwnOrders(f, false);
    OrderType t = OrderAdvance;
    // A first child within 2500 of its order's point makes the command defend rather than advance.
    if (const FormationUnit* first = unitOf(f.firstChild))
        if (octagonalDistance(first->order.point.x - first->position.x, first->order.point.y - first->position.y) < 2500) t = OrderDefend;
    if (at || f.level == LevelArmy) {
        const MapPoint target = (at ? *at : unit->position) - o;
        if (hasFlag(PlannerGroupInside)) t = OrderHold;
        else t = insideByMargin(target, grid().cells(), 2 * (6 - f.level)) ? OrderHold : OrderAdvance;
        unit->queueOrder(TimedBattleOrder(t, target, now()));
    } else {
        // A command without a place takes the lowest order type among its children, at its own
        // position.
        for (Formation* x = f.firstChild; x; x = x->nextSibling)
            if (const FormationUnit* xu = unitOf(x))
                if (xu->order.type < t) t = xu->order.type;
        unit->order.set(t, unit->position);
    }
    // Only the own side's moving commands are marked as sent by the planner.
    if (t < OrderHold && f.side() == side) unit->flags |= UnitSentByPlanner;
}

void BattlePlanner::markOwnOrders(Formation& f, bool skip) {
    if (skip) return;
    if (f.parent && f.parent->battleUnit) {
        for (Formation* x = f.firstChild; x; x = x->nextSibling) {
            // Every descendant with children is marked in turn before its own flags are checked.
            if (x->firstChild) markOwnOrders(*x, false);
            if (FormationUnit* xu = unitOf(x))
                if (xu->flags & UnitOwnOrders) xu->flags |= UnitSeparated;
        }
    } else if (FormationUnit* first = unitOf(f.firstChild)) {
        first->flags |= UnitSeparated;
    }
}

// Children without a unit are ignored, so a command with none counts as on the grid.
bool BattlePlanner::allOnGrid(const Formation& f) const {
    const int32_t n = grid().cells();
    for (Formation* x = f.firstChild; x; x = x->nextSibling)
        if (const FormationUnit* xu = unitOf(x))
            if (!onGrid(xu->position, n)) return false;
    return true;
}
