/*
 * Turns battle events into orders for the planner's side. dueSweep re-plans each command whose
 * re-plan time has come. replanCommand picks an order from the posture and the attacking flag.
 * reactToThreat weighs a threatened formation t against attacker x, adding enemy brigades headed
 * the same way, then supports, holds, falls back or counterattacks. support, commitReserves and
 * pickSupport choose which own formations answer. holdOrFallBack chooses a retreat bearing free of
 * the enemy. reactToFallBack moves t back in the retreat postures and otherwise may support
 * against its planner target. Several paths draw a random byte and call dueSweep, so the call
 * order shapes later draws.
 */
#include <cstdlib>
#include <optional>

#include "battle/ai/battle_planner.h"
#include "battle/ai/planner_grid.h"
#include "battle/game/battle_game.h"
#include "campaign/army/side_list.h"
#include "campaign/army/strength_summary.h"
#include "campaign/rules/combat_strength.h"
#include "shell/options/game_options.h"

using namespace planner;

namespace {

// Without game options the byte is 0.
uint8_t randomByte() { return gameOptions ? gameOptions->random1.nextByte() : 0; }
int32_t gap(MapPoint a, MapPoint b) { return octagonalDistance(b.x - a.x, b.y - a.y); }
uint16_t towards(MapPoint from, MapPoint to) { return uint16_t(fixedAtan2(to.x - from.x, to.y - from.y)); }
// True when the bearing is more than 0x2000 away from both 0 and 0x8000, e.g. 0x5000 is true and
// 0x1000 is false.
bool flank(uint16_t d) { return (d > 0x2000 && d < 0x6000) || (d > 0xa000 && d < 0xe000); }

uint32_t menPresent(const Formation* f) {
    // A null formation counts 0 men.
    if (!f) return 0;
    StrengthSummary s;
    s.setFilter(0, 0);
    f->strengthSummary(s);
    return s.men;
}

const General* commanderOf(const Formation* f) { return f ? f->commander.get() : nullptr; }

// A target whose unit is gone is none.
Formation* liveTarget(const FormationUnit& u) { return unitOf(u.plannerTarget) ? u.plannerTarget : nullptr; }

// The order type of the commander's two choices: by the leader's roll, then the top
// commander's. Nothing when the leader holds back; a hold where no type is given.
std::optional<OrderType> supportType(const Formation* t) {
    const uint8_t l = AiPlayer::leaderDecision(commanderOf(t));
    if (l == DecideAttack) {
        const uint8_t q = AiPlayer::topCommanderDecision(t);
        // E.g. an attacking leader with a top decision of 4 gives OrderMarch; a decision of 5 or
        // more gives OrderAttack.
        return q >= 5 ? OrderAttack : q >= 3 ? OrderMarch : OrderAdvance;
    }
    if (l == DecideHold) {
        const uint8_t q = AiPlayer::topCommanderDecision(t);
        return q >= 5 ? OrderMarch : q >= 3 ? OrderAdvance : OrderHold;
    }
    return std::nullopt;
}

} // namespace

void BattlePlanner::dueSweep() {
    for (int32_t i = 0; i < int32_t(commands_.size()); ++i) {
        // Unset times and times still in the future are skipped. Each due command is re-planned as
        // a top-level call, then its time is cleared.
        if (replanTime(i) == GameTime{} || !replanTime(i).notAfter(now())) continue;
        replanCommand(*command(i), i, 0);
        noReplan(i);
    }
}

bool BattlePlanner::anySentByPlanner() const {
    // Scans every command, from last to first, for a unit still carrying UnitSentByPlanner.
    for (size_t i = commands_.size(); i-- > 0;)
        if (const FormationUnit* u = unitOf(commands_[i]))
            if (u->flags & UnitSentByPlanner) return true;
    return false;
}

int32_t BattlePlanner::indexOf(const Formation* f) const {
    for (size_t i = 0; i < commands_.size(); ++i)
        if (commands_[i] == f) return int32_t(i);
    // 255 marks a formation that is not a command; callers test for it before using the index.
    return 255;
}

void BattlePlanner::replanCommand(Formation& f, int32_t index, uint8_t nested) {
    FormationUnit* u = unitOf(&f);
    // No unit, or a move still pending, leaves the command alone.
    if (!u || u->hasPendingMoveOrder()) return;
    const int32_t n = int32_t(commands_.size());
    if (u->flags & UnitSentByPlanner) {
        // Both flags are cleared on this unit. While any other sent unit is still out, nothing
        // more is done.
        u->flags &= uint8_t(~(UnitSentByPlanner | UnitOwnOrders));
        if (anySentByPlanner()) return;
        // The wave has arrived: the posture's playbook again.
        for (int32_t i = n - 1; i >= 0; --i) markOwnOrders(*command(i), false);
        openingOrders(false);
    }
    Formation* e = pickEnemy(&f, 0, nullptr);
    const int32_t k = indexOf(&f);
    // Only a top-level call sweeps the other due commands, and it passes nested = 1 so they do not
    // sweep again. f's own time is cleared before each check.
    if (!nested) {
        if (anySentByPlanner()) return;
        for (int32_t i = 0; i < n; ++i) {
            if (k != 255) noReplan(k);
            if (replanTime(i) != GameTime{} && replanTime(i).notAfter(now())) {
                if (command(i) != &f) replanCommand(*command(i), i, 1);
                noReplan(i);
            }
        }
    }
    // The re-plan time set below is the command's own (none for a group that is not one).
    auto dueOwn = [&](uint32_t centiseconds) {
        if (k != 255) dueIn(k, centiseconds);
    };
    const bool attacking = hasFlag(PlannerAttacking);
    const MapPoint dest = destination();
    auto target = [&] { return liveTarget(*u); };
    switch (posture) {
    // Not attacking: advance on the destination. Attacking: a command that is engaged or not first
    // advances on e or holds. The first command, when disengaged, holds and is re-planned after
    // (40 + roll) × 6000, e.g. 270000 for a roll of 5.
    case 0:
        if (!attacking) issueOrder(OrderAdvance, dest, f, target());
        else if (!isDisengaged(&f) || index != 0) {
            if (e) issueOrder(OrderAdvance, unitRef(e).position, f, e);
            else issueOrder(OrderHold, u->position, f, target());
        } else {
            issueOrder(OrderHold, u->position, f, e ? e : target());
            dueOwn(uint32_t(uint8_t(40 + battleRoll(20))) * 6000);
        }
        return;
    case 1:
    case 2: {
        // Posture 1 passes mode 2 to pickEnemy and posture 2 passes mode 3.
        const int mode = posture == 1 ? 2 : 3;
        if (attacking && isDisengaged(&f)) {
            issueOrder(OrderDefend, u->position, f, target());
            dueOwn(uint32_t(uint8_t(40 + battleRoll(20))) * 6000);
        } else if (attacking) {
            if (Formation* g = pickEnemy(nullptr, mode, nullptr)) {
                MapPoint p = unitRef(g).position;
                // Only the first command's target point is shifted by axisChildOffset.
                if (n > 0 && &f == command(0)) p = axisChildOffset(f, p);
                const uint16_t work = uint16_t(0x4000 - axis);
                // The advance stops 69818 short of g along bearing work, with the cosine taken on
                // x and the sine on y.
                issueOrder(OrderAdvance, p - MapPoint{fixedCos(69818, work), fixedSin(69818, work)}, f, g);
            }
        } else if (e) {
            issueOrder(OrderMarch, dest, f, e);
        }
        return;
    }
    case 3:
        if (!attacking) {
            issueOrder(OrderMarch, dest, f, target());
            return;
        }
        // Storing e first means target() below can return it.
        if (e) u->plannerTarget = e;
        if (k != 255) {
            // A command passes its index plus one to pickEnemy; a non-command picks its own
            // nearest enemy.
            if (Formation* g = pickEnemy(nullptr, k + 1, &f)) issueOrder(OrderAdvance, axisChildOffset(f, unitRef(g).position), f, target());
        } else if (Formation* g = pickEnemy(&f, 0, nullptr)) {
            issueOrder(OrderAdvance, unitRef(g).position, f, g);
        }
        return;
    case 4:
    case 5:
        if (!attacking) {
            issueOrder(OrderAdvance, dest, f, target());
        } else if (n > 0 && &f == command(0)) {
            if (!e) return;
            const MapPoint ep = unitRef(e).position;
            const uint16_t a = towards(u->position, ep);
            const MapPoint p = ep - MapPoint{fixedCos(153600, a), fixedSin(153600, a)};
            if (gap(u->position, p) < 2000) issueOrder(OrderHold, u->position, f, target());
            else issueOrder(OrderAdvance, p, f, target());
        } else if (Formation* g = pickEnemy(&f, 0, nullptr)) {
            issueOrder(OrderAdvance, unitRef(g).position, f, target());
        }
        return;
    case 6:
    case 7:
    case 8:
    // Postures 6 to 9 always defend in place.
    case 9: issueOrder(OrderDefend, u->position, f, target()); return;
    case 10: {
        uint16_t d = uint16_t(axis - u->heading);
        // Differences past half a turn are shifted by 0x8000. E.g. axis − heading = 0x9000 gives
        // 0x1000, below 0x4000, so the unit withdraws to a point 5000 back along axis.
        if (d > 0x8000) d = uint16_t(d + 0x8000);
        if (attacking) issueOrder(OrderDefend, u->position, f, target());
        else if (d < 0x4000) issueOrder(OrderWithdrawShort, u->position - MapPoint{fixedSin(5000, axis), fixedCos(5000, axis)}, f, target());
        else issueOrder(OrderWithdrawShort, dest, f, target());
        return;
    }
    case 11:
    case 12: {
        const FormationUnit* group = unitOf(f.independentAncestor());
        // Nothing is done with no enemy, when the independent ancestor's unit already has a new
        // order, or when all children are off the grid.
        if (!e || (group && group->hasNewOrder()) || allOutside(f)) return;
        if (posture == 11) {
            issueOrder(OrderWithdrawShort, dest, f, target());
        } else {
            const uint16_t a = towards(unitRef(e).position, u->position);
            // Posture 12 withdraws 0x78000 along the bearing from e to the unit, with the sine
            // taken on x and the cosine on y.
            issueOrder(OrderWithdrawMedium, u->position - MapPoint{fixedSin(0x78000, a), fixedCos(0x78000, a)}, f, target());
        }
        return;
    }
    default: return;
    }
}

MapPoint BattlePlanner::highGroundBehind(const Formation& t, const Formation& x, MapPoint px) const {
    const TerrainLevel& level = grid();
    const MapPoint tp = unitRef(&t).position, xp = unitRef(&x).position;
    const int32_t tx = cellOf(tp.x), ty = cellOf(tp.y), xx = cellOf(xp.x), xy = cellOf(xp.y);
    // A flank-like bearing from T to px lays the strip along x; otherwise along y.
    const bool columns = flank(towards(tp, px));
    const int32_t w = columns ? tx - xx : ty - xy;
    // The strip runs from T away from X for half their cell gap. E.g. tx = 20 and xx = 10 give w =
    // 10, s = 1 and m = 5, so columns 20 to 24 are searched, each 8 cells wide (j from −4 to 3).
    const int32_t s = w >= 0 ? 1 : -1, m = std::abs(w) / 2;
    bool found = false;
    int32_t bx = 0, by = 0, bh = 0;
    for (int32_t k = 0; k < m; ++k)
        for (int32_t j = -4; j <= 3; ++j) {
            const int32_t vx = columns ? tx + s * k : tx + j, vy = columns ? ty + j : ty + s * k;
            if (!level.hasVertex(vx, vy)) continue;
            const int32_t h = level.vertexHeight(vx, vy);
            // Only a strictly higher vertex replaces, so the first of equal heights is kept.
            if (!found || h > bh) found = true, bx = vx, by = vy, bh = h;
        }
    // No strip to search: T stays where it is.
    return found ? cornerPoint(bx, by) : tp;
}

void BattlePlanner::reactToThreat(Formation& x, Formation& t) {
    FormationUnit* xu = unitOf(&x);
    FormationUnit* tu = unitOf(&t);
    if (!xu || !tu) return;
    const int32_t vT = int32_t(combatValue(&t)), vX = int32_t(combatValue(&x));
    const OrderType tX = xu->order.type, tT = tu->order.type;
    const MapPoint pX = xu->order.point;
    // The judging commander is t's own when t has its own orders, otherwise its parent's.
    const General* g = (t.flags & FormationOwnOrders) ? commanderOf(&t) : commanderOf(t.parent);

    const uint16_t a = towards(pX, tu->position);
    int64_t others = 0;
    if (SideRoot* root = sides ? sides->find(side ^ 3) : nullptr)
        forEachBrigade(root, [&](Formation* b) {
            // The strict walk covers enemy brigades other than x and those under x.
            if (b == &x) return;
            for (const Formation* up = b->parent; up; up = up->parent)
                if (up == &x) return;
            const MapPoint bt = unitRef(b).order.point;
            const uint16_t d = uint16_t(a - towards(bt, tu->position));
            // A brigade counts when its order point is within 90763 of t, or its bearing to t is
            // within 0x1000 of the bearing from x's order point.
            if (gap(bt, tu->position) <= 90763 || d < 0x1000 || d > 0xf000) others += menPresent(b);
        }, true);
    const int32_t e = clampToInt32(int64_t(vX) + others);
    const uint8_t d = oddsDecision(g, vT, e, randomByte(), 0);
    dueSweep();
    // dueSweep runs between the decision and its use; if t or x has lost its unit by then, the
    // reaction ends.
    if (!unitOf(&t) || !unitOf(&x)) return;
    if (posture == 11 || posture == 12) {
        holdOrFallBack(t, e);
        return;
    }
    // x is moving, or is holding up to entrenching against a decision to attack.
    if (tX < OrderHold || (tX <= OrderEntrench && d == DecideAttack)) {
        if (d == DecideAttack) {
            // With an attack decision, support is sent only when x's order point lies on t's flank
            // relative to its facing.
            if (flank(uint16_t(towards(tu->position, pX) - tu->facing))) support(t, x, -1);
            return;
        }
        // E.g. vT = 100 and e = 450 give 4, so t holds or falls back.
        if (vT != 0 && e / vT > 3) {
            holdOrFallBack(t, e);
            return;
        }
        const uint8_t q = topCommanderDecision(&t);
        // A decision of 3 or 4 defends on high ground behind t, and below 3 holds; both apply only
        // when t's order type is at most OrderAttack. Support follows in every case.
        if ((q == 3 || q == 4) && tT <= OrderAttack) issueOrder(OrderDefend, highGroundBehind(t, x, pX), t, &x);
        else if (q < 3 && tT <= OrderAttack) issueOrder(OrderHold, tu->position, t, &x);
        support(t, x, 0);
        return;
    }
    // From here on x is withdrawing; other order types end the reaction.
    if (tX < OrderWithdrawShort) return;
    const bool onFlank = flank(uint16_t(towards(tu->position, pX) - tu->facing));
    if (d == DecideAttack && onFlank) {
        // Falling back past our flank: nobody chases it any more.
        auto forget = [&](Formation* f) {
            if (FormationUnit* fu = unitOf(f))
                if (fu->plannerTarget == &x) fu->plannerTarget = nullptr;
        };
        for (Formation* c : commands_) {
            forget(c);
            for (Formation* ch = c->firstChild; ch; ch = ch->nextSibling) {
                forget(ch);
                for (Formation* gc = ch->firstChild; gc; gc = gc->nextSibling) forget(gc);
            }
        }
        return;
    }
    if (d == DecideAttack) {
        const std::optional<OrderType> type = supportType(&t);
        if (!type) return;
        Formation* target = &t;
        // When t's level number is above x's, the order goes down t's first-child chain to brigade
        // level.
        if (t.level > x.level)
            while (target->firstChild && target->level < LevelBrigade) target = target->firstChild;
        if (!unitOf(target)) return;
        issueOrder(*type, xu->position, *target, &x);
        if (Formation* v = pickSupport(*target, target->level)) issueOrder(OrderAdvance, unitRef(target).position, *v, nullptr);
        return;
    }
    // x withdrawing away from t's flank is left alone.
    if (!onFlank) return;
    const uint8_t q = topCommanderDecision(&t);
    // A decision of 3 or 4 advances on x's order point only when t's order type is at most
    // OrderAttack; below 3 it attacks. Support follows with mode 1.
    if ((q == 3 || q == 4) && tT <= OrderAttack) issueOrder(OrderAdvance, pX, t, &x);
    else if (q < 3) issueOrder(OrderAttack, pX, t, &x);
    support(t, x, 1);
}

void BattlePlanner::support(Formation& t, Formation& x, int8_t mode) {
    const std::optional<OrderType> type = supportType(&t);
    if (!type || !unitOf(&x)) return;
    // Reserves that outweigh x end the call.
    if (commitReserves(t, x, *type)) return;
    uint8_t level = x.level;
    // Mode 1 keeps x's level. Otherwise the level number drops by one, e.g. level 3 gives 2, and
    // brigade level or above gives LevelBrigade.
    if (mode != 1) level = x.level >= LevelBrigade ? uint8_t(LevelBrigade) : uint8_t(x.level - 1);
    if (Formation* v = pickSupport(x, level)) issueOrder(*type, unitRef(&x).position, *v, &x);
}

bool BattlePlanner::commitReserves(Formation& t, Formation& x, OrderType type) {
    // Only formations above brigade level have reserves; a missing x unit commits nothing.
    if (t.level >= LevelBrigade || !unitOf(&x)) return false;
    const int64_t vX = combatValue(&x);
    const MapPoint target = unitRef(&x).order.point;
    int64_t sum = 0;
    auto ready = [](const Formation* f) {
        const FormationUnit* u = unitOf(f);
        // Only units ordered between OrderHold and OrderWithdrawShort are committed.
        return u && u->order.type >= OrderHold && u->order.type <= OrderWithdrawShort;
    };
    // True once the committed outweigh the attacker.
    auto commit = [&](Formation& y) {
        issueOrder(type, target, y, &x);
        sum += combatValue(&y);
        // E.g. vX = 300: 200 then 150 gives 350, so committing stops.
        return sum > vX;
    };
    for (Formation* c = t.firstChild; c; c = c->nextSibling) {
        if (!unitOf(c)) continue;
        // A disengaged child above brigade level is entered rather than sent, down to two levels.
        // Engaged children are skipped, and ready grandchildren under a disengaged group are sent
        // whatever their own state.
        if (c->level < LevelBrigade && isDisengaged(c)) {
            for (Formation* dd = c->firstChild; dd; dd = dd->nextSibling) {
                if (!unitOf(dd)) continue;
                if (dd->level < LevelBrigade && isDisengaged(dd)) {
                    for (Formation* y = dd->firstChild; y; y = y->nextSibling)
                        if (ready(y) && commit(*y)) return true;
                } else if (!isDisengaged(dd) && ready(dd) && commit(*dd)) {
                    return true;
                }
            }
        } else if (!isDisengaged(c) && ready(c) && commit(*c)) {
            return true;
        }
    }
    return sum > vX;
}

Formation* BattlePlanner::pickSupport(const Formation& f, uint8_t level) const {
    const FormationUnit* fu = unitOf(&f);
    if (!fu) return nullptr;
    Formation* best = nullptr;
    int32_t bestGap = 0;
    auto consider = [&](Formation* c) {
        const FormationUnit* u = unitOf(c);
        // Disengaged units and units with a live target are never picked.
        if (!u || u->disengaged != 0 || liveTarget(*u)) return;
        const int32_t d = gap(fu->position, u->position);
        if (!best || d < bestGap) best = c, bestGap = d;
    };
    // Commands are scanned from last to first. A command below the level is searched at its
    // children and grandchildren; ties keep the first found.
    for (size_t i = commands_.size(); i-- > 0;) {
        Formation* c = commands_[i];
        if (c->level >= level) {
            consider(c);
            continue;
        }
        for (Formation* ch = c->firstChild; ch; ch = ch->nextSibling) {
            if (ch->level >= level) consider(ch);
            else
                for (Formation* gc = ch->firstChild; gc; gc = gc->nextSibling)
                    if (gc->level >= level) consider(gc);
        }
    }
    return best;
}

void BattlePlanner::holdOrFallBack(Formation& t, int32_t e) {
    FormationUnit* tu = unitOf(&t);
    if (!tu) return;
    // A unit ordered past OrderEntrench to a point more than 90763 away is left to its move.
    if (tu->order.type > OrderEntrench && gap(tu->position, tu->order.point) > 90763) return;
    const bool atTop = topCommand && t.level == topCommand->level;
    // The top command's level keeps its own level; any other formation asks one level number
    // lower.
    const uint8_t level = atTop ? t.level : uint8_t(t.level - 1);
    Formation* v = pickSupport(t, level);
    int64_t m = menPresent(&t);
    if (v) {
        m += menPresent(v);
        // If t and its support together win the odds, the support advances to t's order point and
        // t holds.
        if (oddsDecision(commanderOf(&t), clampToInt32(m), e, randomByte(), 0) == DecideAttack) {
            issueOrder(OrderAdvance, tu->order.point, *v, nullptr);
            issueOrder(OrderHold, tu->position, t, nullptr);
            return;
        }
    }
    const uint8_t q = topCommanderDecision(&t);
    const OrderType type = q >= 5 ? OrderWithdrawShort : q >= 3 ? OrderWithdrawMedium : OrderWithdrawLong;
    uint8_t marked = 0;
    if (SideRoot* root = sides ? sides->find(side ^ 3) : nullptr)
        forEachBrigade(root, [&](Formation* b) {
            const uint16_t s = towards(unitRef(b).order.point, tu->position);
            // Bearings within 0x1000 of 0 mark bit 0; others mark (s − 0x1000) / 0x2000 + 1, e.g.
            // 0x3000 marks 2 and 0xE000 marks 7.
            marked |= uint8_t(1u << (s < 0x1000 || s >= 0xf000 ? 0 : (s - 0x1000) / 0x2000 + 1));
        });
    uint16_t direction = 0;
    bool free = false;
    // The highest unmarked bit k gives the bearing k × 0x2000.
    for (int k = 7; k >= 0 && !free; --k)
        if (!(marked & (1u << k))) direction = uint16_t(k * 0x2000), free = true;
    // Hemmed in on every side: straight back from the nearest enemy.
    if (!free)
        if (Formation* near = pickEnemy(&t, 0, nullptr)) direction = towards(unitRef(near).position, tu->position);
    // The move goes 90763 back along the bearing, with the sine taken on x and the cosine on y.
    issueOrder(type, tu->position - MapPoint{fixedSin(90763, direction), fixedCos(90763, direction)}, t, nullptr);
}

void BattlePlanner::reactToFallBack(Formation& t) {
    dueSweep();
    FormationUnit* tu = unitOf(&t);
    // A unit with a new order, or a formation whose children are all off the grid, is skipped.
    if (!tu || tu->hasNewOrder() || allOutside(t)) return;
    if (posture == 11 || posture == 12) {
        Formation* e = pickEnemy(&t, 0, nullptr);
        // Only when an enemy exists and t's order point is within 0x1e000.
        if (!e || gap(tu->position, tu->order.point) > 0x1e000) return;
        const uint16_t a = towards(unitRef(e).position, tu->position);
        const MapPoint q = tu->position - MapPoint{fixedSin(614400, a), fixedCos(614400, a)};
        const MapPoint dest = destination();
        const uint16_t f = towards(dest, tu->position);
        const uint16_t diff = uint16_t(a - f);
        // q, 614400 back along a, is used when a lies within a quarter turn of the bearing from
        // the destination, when attacking, or when an enemy is ahead; otherwise t heads to the
        // destination.
        const bool away = diff >= 0xc000 || diff <= 0x4000 || hasFlag(PlannerAttacking) || enemyAhead(t, f);
        issueOrder(OrderWithdrawShort, away ? q : dest, t, e);
        return;
    }
    Formation* p = liveTarget(*tu);
    if (!p) return;
    const uint8_t q = topCommanderDecision(&t);
    // A top decision of 5 or more never supports.
    if (q >= 5) return;
    const int64_t vP = combatValue(p);
    int64_t sum = 0;
    auto add = [&](const Formation* f) {
        if (const FormationUnit* u = unitOf(f))
            if (u->plannerTarget == p) sum += combatValue(f);
    };
    // The value of own commands already aimed at p is summed; disengaged groups above brigade
    // level are entered two levels deep.
    for (size_t i = commands_.size(); i-- > 0;) {
        Formation* c = commands_[i];
        if (c->level < LevelBrigade && isDisengaged(c)) {
            for (Formation* dd = c->firstChild; dd; dd = dd->nextSibling) {
                if (dd->level < LevelBrigade && isDisengaged(dd))
                    for (Formation* y = dd->firstChild; y; y = y->nextSibling) add(y);
                else
                    add(dd);
            }
        } else {
            add(c);
        }
    }
    if (commands_.empty()) return;
    // The odds use the first command's commander. A byte is drawn even for a decision of 3 or 4,
    // which then does nothing.
    if (oddsDecision(commanderOf(command(0)), clampToInt32(sum), clampToInt32(vP), randomByte(), 0) == DecideAttack && q < 3)
        support(t, *p, 0);
}

bool BattlePlanner::allOutside(const Formation& f) const {
    const int32_t n = grid().cells();
    // Searches depth-first through the levels below brigade. A formation with no children counts
    // as all outside.
    for (Formation* c = f.firstChild; c; c = c->nextSibling) {
        if (const FormationUnit* u = unitOf(c))
            if (onGrid(u->position, n)) return false;
        if (c->level < LevelBrigade && !allOutside(*c)) return false;
    }
    return true;
}
