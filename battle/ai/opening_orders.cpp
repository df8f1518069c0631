/*
 * Gives the side's commands their orders at the opening and whenever a replan comes due.
 * openingOrders gathers what every posture shares into an OpeningPass and hands it to one playbook
 * by posture. Each playbook walks the commands from the weakest and sends orders through
 * issueOrder, which can redirect a point to chase or meet a moving enemy and records that enemy as
 * the unit's target. Most playbooks have a first or disengaged wave, which confirms or holds
 * current moves and schedules replans with dueIn or noReplan. A later pass then sends the commands
 * at an enemy brigade from pickEnemy, or to the campaign destination.
 */
#include <cstdlib>

#include "battle/ai/battle_planner.h"
#include "battle/ai/planner_grid.h"
#include "battle/game/battle_game.h"
#include "campaign/army/side_list.h"

using namespace planner;

namespace {

int32_t distanceOf(MapPoint a, MapPoint b) { return octagonalDistance(b.x - a.x, b.y - a.y); }
uint16_t bearingOf(MapPoint from, MapPoint to) { return uint16_t(fixedAtan2(to.x - from.x, to.y - from.y)); }

// How far a unit still has to go to its order's point.
int32_t moving(const FormationUnit& u) { return distanceOf(u.position, u.order.point); }

void sentByPlanner(FormationUnit& u, bool on) {
    u.flags = on ? uint8_t(u.flags | UnitSentByPlanner) : uint8_t(u.flags & ~UnitSentByPlanner);
}
void controlValue(FormationUnit& u, uint8_t v) {
    // The value is stored shifted left by one, inside the ControlPlannerValue bits, and the other
    // control bits are kept.
    u.control = uint8_t((u.control & ~ControlPlannerValue) | ((v << 1) & ControlPlannerValue));
}

// 60 + a draw below the span, in minutes, as hundredths of a second.
uint32_t delay(uint8_t base, uint32_t span) { return uint32_t(uint8_t(base + battleRoll(span))) * 6000; }

// An enemy whose unit was deleted is no enemy.
Formation* live(Formation* f) { return unitOf(f) ? f : nullptr; }

// A command's unit moves only with its subordinates (a brigade's with its regiments): one whose
// subordinates all left it in the battle (lent to the top command) stands for good, whatever
// its order says, and never arrives anywhere.
bool canMove(const Formation& x) {
    // Any child with a live unit counts. A command without children cannot move.
    for (const Formation* c = x.firstChild; c; c = c->nextSibling)
        if (liveUnitOf(c)) return true;
    return false;
}

} // namespace

void BattlePlanner::issueOrder(OrderType type, MapPoint p, Formation& x, Formation* enemy) {
    // A coordinate of -1 marks no point, and nothing is ordered.
    if (p.x == -1 || p.y == -1) return;
    FormationUnit* xu = unitOf(&x);
    if (!xu) return;
    // A deleted enemy becomes null here, so plannerTarget is cleared as well.
    enemy = live(enemy);
    MapPoint q = p;
    if (enemy && type < OrderHold) {
        const FormationUnit& eu = unitRef(enemy);
        const OrderType et = eu.order.type;
        // Redirected only when the enemy has somewhere left to go under a moving order or one
        // beyond entrench.
        if (moving(eu) != 0 && (et < OrderHold || et > OrderEntrench)) {
            const uint16_t g = bearingOf(eu.position, eu.order.point), h = bearingOf(xu->position, eu.position);
            // Compares the enemy's heading with the bearing from the unit to it. Within 0x4000
            // either way, wrapping at 0x10000, the enemy is heading away.
            const int32_t diff = std::abs(int32_t(g) - int32_t(h));
            // Going away: chase it to its goal; coming on: meet it on the way.
            if (diff <= 0x4000 || diff >= 0xc000) {
                q = eu.order.point;
            } else {
                const int32_t dX = distanceOf(xu->position, p), dE = moving(eu);
                // Head on: when the enemy's remaining run is longer than the unit's distance to p,
                // the unit goes to the enemy's goal. Otherwise it goes to the point that distance
                // along the axis from p.
                q = dE > dX ? eu.order.point : MapPoint{p.x + fixedCos(dX, axis), p.y + fixedSin(dX, axis)};
            }
        }
    }
    // A moving order for a point under 2000 away becomes a defend.
    if (type < OrderHold && distanceOf(xu->position, q) < 2000) type = OrderDefend;
    xu->queueOrder(TimedBattleOrder(type, q, now()));
    xu->plannerTarget = enemy;
}

Formation* BattlePlanner::pickEnemy(const Formation* from, int mode, const Formation* near) const {
    const FormationUnit* fu = unitOf(from);
    const MapPoint r = fu ? fu->position : anchor;
    SideRoot* root = sides ? sides->find(side ^ 3) : nullptr;
    if (!root) return nullptr;
    const int32_t n = grid().cells();
    Formation* found = nullptr;
    if (mode == 0) {
        int32_t best = 0;
        forEachBrigade(root, [&](Formation* b) {
            const int32_t d = distanceOf(r, unitRef(b).position);
            // Strictly nearer only, so the first of equals in walk order wins.
            if (!found || d < best) found = b, best = d;
        });
        return found;
    }
    if (mode == 1) {
        forEachBrigade(root, [&](Formation* b) {
            // The last brigade strictly inside the grid in walk order.
            if (strictlyInside(unitRef(b).position, n)) found = b;
        });
        return found;
    }
    const uint16_t k = bearingOf(r, sideCentre(side ^ 3, nullptr, false));
    // Shifts every bearing by 0x4000 when the enemy centre's bearing is below 0x4000, by 0xc000
    // when above 0xc000, and not at all otherwise. a and b then take the largest and smallest
    // shifted bearings.
    const uint16_t rot = k < 0x4000 ? 0x4000 : k > 0xc000 ? uint16_t(0xc000) : 0;
    Formation *a = nullptr, *b = nullptr;
    uint16_t wa = 0, wb = 0;
    forEachBrigade(root, [&](Formation* f) {
        const MapPoint p = unitRef(f).position;
        if (!strictlyInside(p, n)) return;
        const uint16_t w = uint16_t(rot + bearingOf(r, p));
        if (wa == 0 || w >= wa) a = f, wa = w;
        if (wb == 0 || w <= wb) b = f, wb = w;
    });
    if (!a) return nullptr;
    const MapPoint ref = unitOf(near) ? unitRef(near).position : r;
    // Of the two ends, the one nearer to near's unit, or to the reference point without one.
    return distanceOf(ref, unitRef(b).position) < distanceOf(ref, unitRef(a).position) ? b : a;
}

bool BattlePlanner::isDisengaged(const Formation* f) const {
    if (f) {
        const FormationUnit* u = unitOf(f);
        return u && u->disengaged != 0;
    }
    // Without a formation, true when any command has come out of a fight.
    for (size_t i = commands_.size(); i-- > 0;)
        if (isDisengaged(commands_[i])) return true;
    return false;
}

MapPoint BattlePlanner::slotOffset(int i, MapPoint p) const {
    const Formation* c = command(i);
    // The first child that takes part sets the spacing; the command's own without one.
    const FormationUnit* u = nullptr;
    for (Formation* x = c->firstChild; x && !u; x = x->nextSibling) u = unitOf(x);
    if (!u) u = unitOf(c);
    int32_t fw = 0, fd = 0;
    if (u) u->footprint(fw, fd);
    // The first three places use a fixed depth in place of the footprint's.
    if (i < 3) fd = 69818;
    // Example: i = 4 gives k = 2 and e = 1, the second pattern doubled.
    const int32_t k = i / 3 + 1, e = i % 3;
    const MapPoint right{k * fixedCos(fw, axis), -k * fixedSin(fw, axis)};
    const MapPoint back{k * fixedCos(fd, axis), k * fixedSin(fd, axis)};
    if (e == 0) return posture < 7 ? p - back : p + right;
    if (e == 1) return posture < 7 ? p + right - back : p - right;
    return posture >= 7 ? p + right - back : p - right - back;
}

MapPoint BattlePlanner::axisChildOffset(const Formation& x, MapPoint p) const {
    const FormationUnit* xu = unitOf(&x);
    if (!xu) return p;
    const FormationUnit* best = nullptr;
    int32_t bestDiff = 0;
    for (Formation* c = x.firstChild; c; c = c->nextSibling) {
        const FormationUnit* cu = unitOf(c);
        if (!cu) continue;
        // Picks the child whose bearing from the command lies nearest the axis.
        const int32_t diff = std::abs(int32_t(bearingOf(xu->position, cu->position)) - int32_t(axis));
        if (!best || diff < bestDiff) best = cu, bestDiff = diff;
    }
    if (!best) return p;
    // Shifts p by that child's offset from the command, so that child, not the command, ends up at
    // the given point.
    return p - (best->position - xu->position);
}

namespace {

// Moved on away from the enemy until the point leaves the grid.
MapPoint stepBack(MapPoint q, uint16_t a, int32_t n) {
    // A point already off the grid is returned unchanged.
    const MapPoint step{fixedSin(0x3c000, a), fixedCos(0x3c000, a)};
    while (strictlyInside(q, n)) q = q - step;
    return q;
}

} // namespace

void BattlePlanner::flankOrders(Formation& x, OrderType type, MapPoint p) {
    const int32_t n = grid().cells();
    for (Formation* y = x.firstChild; y; y = y->nextSibling) {
        FormationUnit* yu = unitOf(y);
        // Only children with their own orders, or independent ones, are ordered here.
        if (!yu || !(y->hasOwnOrders() || (y->flags & FormationIndependent))) continue;
        Formation* e = pickEnemy(y, 0, nullptr);
        if (!e) continue;
        const uint16_t a = bearingOf(unitRef(e).position, yu->position);
        const MapPoint q = stepBack(yu->position - MapPoint{fixedSin(614400, a), fixedCos(614400, a)}, a, n);
        const uint16_t diff = uint16_t(a - bearingOf(p, yu->position));
        // The retreat point is used when p lies within a quarter turn of the bearing from the
        // enemy, or when attacking; otherwise the unit goes to p.
        const bool away = diff > 0xbfff || diff < 0x4001 || hasFlag(PlannerAttacking);
        issueOrder(type, away ? q : p, *y, e);
    }
    // Descends only into children with such descendants.
    for (Formation* y = x.firstChild; y; y = y->nextSibling)
        if (y->hasDescendantWithOwnOrders() || (y->flags & FormationDescendantIndependent)) flankOrders(*y, type, p);
}

bool BattlePlanner::enemyAhead(const Formation& f, uint16_t a) const {
    const FormationUnit* fu = unitOf(&f);
    SideRoot* root = sides ? sides->find(side ^ 3) : nullptr;
    if (!fu || !root) return false;
    bool ahead = false;
    forEachBrigade(root, [&](Formation* b) {
        // Measured from each enemy brigade's order point, so where the enemy is going counts, not
        // where it stands.
        const uint16_t d = uint16_t(bearingOf(unitRef(b).order.point, fu->position) - a);
        if (d < 0x4000 || d > 0xc000) ahead = true;
    }, true);
    return ahead;
}

// What the orders of one pass share, whatever the posture.
struct BattlePlanner::OpeningPass {
    bool first = false;
    Formation* c0 = nullptr;  // the strongest command
    Formation* e0 = nullptr;  // the enemy brigade nearest to it
    bool attacking = false;
    MapPoint dest;            // the top command's campaign destination
    MapPoint back;            // subtracted: 69818 back along the axis
};

namespace {

// Visits the commands from the weakest; those whose unit was deleted are passed over.
template <class Fn>
void fromTheWeakest(const BattlePlanner& planner, Fn&& fn) {
    // From the last index to 0, the weakest first, since the list is sorted strongest first.
    for (int32_t i = int32_t(planner.commandCount()) - 1; i >= 0; --i) {
        Formation* x = planner.command(i);
        if (FormationUnit* u = unitOf(x)) fn(i, *x, *u);
    }
}

} // namespace

void BattlePlanner::openingOrders(bool first) {
    // With no commands, or a posture outside 0-12, no order is given.
    if (commands_.empty() || posture > 12 || posture < 0) return;
    OpeningPass pass;
    pass.first = first;
    pass.c0 = command(0);
    pass.e0 = pickEnemy(pass.c0, 0, nullptr);
    pass.attacking = hasFlag(PlannerAttacking);
    pass.dest = destination();
    // The offset lies along the true axis, since axis holds the turned angle.
    pass.back = {fixedCos(69818, uint16_t(0x4000 - axis)), fixedSin(69818, uint16_t(0x4000 - axis))};
    switch (posture) {
    case 0: return closeOnTargets(pass);
    case 1:
    // Posture 1 uses flank mode 2 and posture 2 mode 3.
    case 2: return swingToFlank(pass, posture == 1 ? 2 : 3);
    case 3: return strongestToFlanks(pass);
    case 4:
    case 5: return flankInSlots(pass, posture == 4 ? 2 : 3);
    case 11: return fallBackTogether(pass);
    case 12: return fallBackEach(pass);
    // Postures 6-10 reach here, since the range was checked above.
    default: return standOrMarch(pass);
    }
}

// Posture 0: a wave on to the points the commands were given; then at the enemy or home.
void BattlePlanner::closeOnTargets(const OpeningPass& pass) {
    Formation* e = pass.e0;
    if (!e) return;
    if (pass.first || isDisengaged(nullptr)) {
        // Drawn once per pass, before the loop, so every command waiting shares one delay.
        // Example: a draw of 5 gives 65 minutes, 390000 hundredths.
        const uint32_t veryLong = delay(60, 60);
        fromTheWeakest(*this, [&](int32_t i, Formation& x, FormationUnit& u) {
            // A unit still obeying an earlier move order is left to it; on the first pass it loses
            // the planner's mark.
            if (u.hasPendingMoveOrder()) {
                if (pass.first) sentByPlanner(u, false);
                return;
            }
            // On the first pass a unit nearly at its point defends there and is replanned after
            // the long delay.
            if (pass.first && moving(u) < 2000) {
                sentByPlanner(u, false);
                issueOrder(OrderDefend, u.position, x, e);
                dueIn(i, veryLong);
                return;
            }
            // Any other unit advances to its own order's point, is marked, and gets no replan.
            issueOrder(OrderAdvance, u.order.point, x, e);
            noReplan(i);
            sentByPlanner(u, true);
        });
        return;
    }
    fromTheWeakest(*this, [&](int32_t i, Formation& x, FormationUnit& u) {
        if (u.hasPendingMoveOrder()) return;
        // Later passes: attackers go to their place about the nearest enemy brigade, others to the
        // campaign destination.
        if (pass.attacking)
            issueOrder(OrderAdvance, slotOffset(i, unitRef(e).position), x, e);
        else
            issueOrder(OrderAdvance, pass.dest, x, nullptr);
        controlValue(u, 2);
    });
}

// Postures 1 and 2: a wave on; then the whole side at one flank brigade (mode 2 or 3).
void BattlePlanner::swingToFlank(const OpeningPass& pass, int mode) {
    if (pass.first || isDisengaged(nullptr)) {
        if (!pass.e0) return;
        const uint32_t longDelay = delay(60, 20);
        fromTheWeakest(*this, [&](int32_t i, Formation& x, FormationUnit& u) {
            if (pass.first && moving(u) < 1800) {
                sentByPlanner(u, false);
                issueOrder(OrderDefend, u.position, x, pass.e0);
            } else if (isDisengaged(&x)) {
                dueIn(i, longDelay);
                issueOrder(OrderDefend, u.position, x, pass.e0);
            } else if (!u.hasPendingMoveOrder()) {
                issueOrder(OrderAdvance, u.order.point, x, pass.e0);
                // Marked only when still more than 1000 from its point.
                if (moving(u) > 1000) sentByPlanner(u, true);
            }
        });
        return;
    }
    Formation* e = pickEnemy(nullptr, mode, nullptr);
    if (!e) return;
    const MapPoint ep = unitRef(e).position;
    fromTheWeakest(*this, [&](int32_t i, Formation& x, FormationUnit& u) {
        if (pass.attacking) {
            const MapPoint p = axisChildOffset(x, ep);
            // The strongest goes straight at its offset point, and the others stand back from it.
            issueOrder(OrderAdvance, i != 0 ? p - pass.back : p, x, e);
        } else if (axis < 0x1200 || axis > 0xe800) {
            issueOrder(OrderAdvance, findApproach(x, *e), x, e);
        } else {
            issueOrder(OrderAdvance, pass.dest, x, e);
        }
        controlValue(u, 2);
    });
}

// Posture 3: the one or two strongest go for a flank each, the rest hold where they stand.
void BattlePlanner::strongestToFlanks(const OpeningPass& pass) {
    // Drawn before the check on e0, so the draw is taken even when no order follows.
    const uint32_t longDelay = delay(60, 20);
    if (!pass.e0) return;
    Formation* e = pass.e0;
    const bool wave = pass.first || isDisengaged(nullptr);
    fromTheWeakest(*this, [&](int32_t i, Formation& x, FormationUnit& u) {
        if (u.hasPendingMoveOrder()) {
            if (wave && pass.first) sentByPlanner(u, true);
            return;
        }
        // Every command past the second, and any that has come out of a fight, holds where it
        // stands.
        if (i > 1 || isDisengaged(&x)) {
            if (wave) dueIn(i, longDelay);
            issueOrder(OrderHold, u.position, x, e);
            if (!wave) {
                controlValue(u, 2);
                dueIn(i, longDelay);
            }
            sentByPlanner(u, false);
            return;
        }
        // The choice carries on to the next command, also when none was found.
        e = pickEnemy(wave ? nullptr : &x, i + 2, &x);
        if (e) issueOrder(OrderAdvance, axisChildOffset(x, unitRef(e).position), x, e);
        if (wave) noReplan(i);
        sentByPlanner(u, false);
    });
}

// Postures 4 and 5: a wave on, counted; then each command to its slot about a flank brigade.
void BattlePlanner::flankInSlots(const OpeningPass& pass, int mode) {
    // The flank brigade is picked before either wave and shared by both.
    Formation* e = pickEnemy(nullptr, mode, nullptr);
    if (!e) return;
    auto slotPoint = [&](int i, Formation& x, MapPoint ep) {
        const uint8_t code = i < 6 ? plannerSlots[posture][i] : uint8_t(0);
        // Codes 1, 2 and 4 line up on the command's axis child; codes 3, 5 and 6, and places past
        // the table, take slotOffset. Example: posture 4, place 1 holds code 3, so it takes
        // slotOffset.
        return (code < 3 && code != 0) || code == 4 ? axisChildOffset(x, ep) : slotOffset(i, ep);
    };
    if (pass.first || isDisengaged(nullptr)) {
        const uint32_t longDelay = delay(60, 20);
        fromTheWeakest(*this, [&](int32_t i, Formation& x, FormationUnit& u) {
            // Cleared first, and set again below only for units counted as still on their way.
            sentByPlanner(u, false);
            if (u.hasPendingMoveOrder()) {
                if (pass.first) {
                    sentByPlanner(u, true);
                    // orderCounter counts the commands still on their way.
                    ++orderCounter;
                }
                return;
            }
            // Left to arrive, and the side's next orders wait for it: for one that cannot move
            // the rest would wait all day.
            if (pass.first && u.order.type < OrderHold && moving(u) > 1000 && canMove(x)) {
                ++orderCounter;
                sentByPlanner(u, true);
                return;
            }
            if (pass.first && moving(u) < 1800) {
                sentByPlanner(u, false);
                issueOrder(OrderDefend, u.position, x, e);
                return;
            }
            if (isDisengaged(&x)) {
                dueIn(i, longDelay);
                issueOrder(OrderDefend, u.position, x, e);
                return;
            }
            // On the first pass nothing more is ordered.
            if (pass.first) return;
            // The strongest keeps its point. The others get their place minus the back offset,
            // written into the order before it is issued.
            if (i != 0) u.order.point = slotPoint(i, x, unitRef(e).position) - pass.back;
            issueOrder(OrderAdvance, u.order.point, x, e);
        });
        return;
    }
    // Modes 2 and 3 swap, so the strongest goes for the other flank.
    const int otherMode = mode ^ 1;
    fromTheWeakest(*this, [&](int32_t i, Formation& x, FormationUnit& u) {
        if (u.hasPendingMoveOrder()) return;
        const MapPoint approach = findApproach(x, *e);
        if (pass.attacking) {
            if (Formation* target = pickEnemy(nullptr, i != 0 ? mode : otherMode, nullptr)) {
                e = target;
                const MapPoint ep = unitRef(e).position;
                issueOrder(OrderAdvance, i != 0 ? slotPoint(i, x, ep) : axisChildOffset(x, ep) - pass.back, x, e);
            }
        } else {
            issueOrder(OrderAdvance, axis < 0x1200 || axis > 0xe800 ? approach : pass.dest, x, e);
        }
        controlValue(u, 2);
    });
}

// Postures 6 to 10: hold when any command has come out of a fight; else by the table.
void BattlePlanner::standOrMarch(const OpeningPass& pass) {
    Formation* e = pass.e0;
    if (!e) return;
    if (isDisengaged(nullptr)) {
        const uint32_t shortDelay = delay(20, 20);
        // Postures 8 and 10 mark their units with control value 3, the rest with 1.
        const uint8_t v = posture == 8 || posture == 10 ? 3 : 1;
        fromTheWeakest(*this, [&](int32_t i, Formation& x, FormationUnit& u) {
            dueIn(i, shortDelay);
            issueOrder(OrderHold, u.position, x, e);
            controlValue(u, v);
        });
        return;
    }
    // On the first pass postures 8 and 9 give no orders.
    if (pass.first && (posture == 8 || posture == 9)) return;
    fromTheWeakest(*this, [&](int32_t, Formation& x, FormationUnit& u) {
        if (pass.attacking || posture == 9) {
            issueOrder(OrderDefend, unitRef(e).position, x, e);
            controlValue(u, 1);
            return;
        }
        if (pass.first && posture == 10) return;
        // Posture 7 advances, posture 10 withdraws, and postures 6 and 8 march to the destination.
        const OrderType type = posture == 7 ? OrderAdvance : posture == 10 ? OrderWithdrawShort : OrderMarch;
        issueOrder(type, pass.dest, x, nullptr);
        controlValue(u, 2);
    });
}

// Posture 11: every command falls back from the strongest's nearest enemy, to one point.
void BattlePlanner::fallBackTogether(const OpeningPass& pass) {
    const FormationUnit* strongest = unitOf(pass.c0);
    if (!pass.e0 || !strongest) return;
    const MapPoint cp = strongest->position;
    // Bearing from the enemy to the strongest, so q lies beyond it away from that enemy.
    const uint16_t c = bearingOf(unitRef(pass.e0).position, cp);
    const MapPoint q = stepBack(cp - MapPoint{fixedSin(614400, c), fixedCos(614400, c)}, c, grid().cells());
    const uint16_t t = bearingOf(pass.dest, cp);
    fromTheWeakest(*this, [&](int32_t, Formation& x, FormationUnit& u) {
        const uint16_t diff = uint16_t(c - t);
        // Falls back to q when the destination lies within a quarter turn of the retreat line,
        // when attacking, or when an enemy is headed in ahead; otherwise to the destination.
        const bool away = diff > 0xbfff || diff < 0x4001 || pass.attacking || enemyAhead(x, t);
        issueOrder(OrderWithdrawShort, away ? q : pass.dest, x, pass.e0);
        // Descendants with orders of their own withdraw towards q as well.
        if (x.hasDescendantWithOwnOrders() || (x.flags & FormationDescendantIndependent)) flankOrders(x, OrderWithdrawShort, q);
        controlValue(u, 3);
    });
}

// Posture 12: every command falls back from its own nearest enemy.
void BattlePlanner::fallBackEach(const OpeningPass&) {
    const int32_t cells = grid().cells();
    fromTheWeakest(*this, [&](int32_t, Formation& x, FormationUnit& u) {
        Formation* e = pickEnemy(&x, 0, nullptr);
        if (!e) return;
        const uint16_t a = bearingOf(unitRef(e).position, u.position);
        // Each command gets its own retreat point, away from its own nearest enemy brigade.
        const MapPoint q = stepBack(u.position - MapPoint{fixedSin(614400, a), fixedCos(614400, a)}, a, cells);
        issueOrder(OrderWithdrawMedium, q, x, e);
        controlValue(u, 3);
        if (x.hasDescendantWithOwnOrders() || (x.flags & FormationDescendantIndependent)) flankOrders(x, OrderWithdrawMedium, q);
    });
}
