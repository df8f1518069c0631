/*
 * Sets up a side's battle plan at the start of a battle. openingPlan finds the side's highest
 * formation with a battle unit, decides whether the planner attacks, draws a posture through
 * choosePosture and then deploys the side, and the opponent when not resumed, before facing both
 * sides and issuing opening orders. findTop also counts the corps with battle units into
 * orderCounter. anyThreatened feeds the attack choice when the destination is far away. Draws come
 * from the game options' generator and battleRoll in a fixed order, so reordering the calls
 * changes every later draw.
 */
#include "battle/ai/battle_planner.h"
#include "battle/ai/planner_grid.h"
#include "battle/game/battle_game.h"
#include "campaign/army/side_list.h"
#include "shell/options/game_options.h"

using namespace planner;

namespace {

// Without game options the byte is 0, so oddsDecision still gets a value.
uint8_t drawByte() { return gameOptions ? gameOptions->random1.nextByte() : 0; }

// The highest formation with a battle unit, and the number of corps with one.
Formation* findTop(SideRoot* root, int32_t& corps) {
    Formation* top = nullptr;
    corps = 0;
    // A smaller level number ranks higher: a candidate replaces top only when top is unset or
    // top's level is greater. At a given level the first one found is kept.
    auto better = [&](uint8_t above) { return !top || top->level > above; };
    for (Formation* a = root->firstChild; a; a = a->nextSibling) {
        if (a->battleUnit && better(1)) top = a;
        // Children are walked only where the formation has a battle unit or an independent
        // descendant.
        if (!descends(a)) continue;
        for (Formation* c = a->firstChild; c; c = c->nextSibling) {
            if (c->battleUnit) {
                if (better(2)) top = c;
                // Every second-depth formation with a battle unit is counted, whether or not it
                // became top.
                ++corps;
                // A corps off on its own in the campaign fights under its army here.
                if ((c->flags & FormationOwnOrders) && a->battleUnit) c->rejoinParentInBattle();
            }
            if (!descends(c)) continue;
            for (Formation* d = c->firstChild; d; d = d->nextSibling) {
                if (d->battleUnit && better(3)) top = d;
                if (!descends(d)) continue;
                // Fourth-depth formations compare no level; they only fill an empty top.
                for (Formation* b = d->firstChild; b; b = b->nextSibling)
                    if (b->battleUnit && !top) top = b;
            }
        }
    }
    return top;
}

// Whether some formation of the side is marked threatened by the campaign's opponent.
bool anyThreatened(SideRoot* root) {
    // A null root gives false. Only first-level formations that descends accepts are searched, but
    // forEachCommandLevel then visits everything below them.
    for (Formation* a = root ? root->firstChild : nullptr; a; a = a->nextSibling) {
        if (!descends(a)) continue;
        bool found = false;
        forEachCommandLevel(a, [&](Formation* f) {
            if (!found && f->battleUnit && f->aiState && (f->aiState->flags & AiEngaged)) found = true;
        });
        if (found) return true;
    }
    return false;
}

} // namespace

int8_t BattlePlanner::choosePosture(int row, int f, int q, int32_t own, int32_t enemy) {
    // A fixed commander value, returned each time the callback is asked.
    return choosePosture(row, f, [q] { return q; }, own, enemy);
}

int8_t BattlePlanner::choosePosture(int row, int f, const std::function<int()>& commander, int32_t own, int32_t enemy) {
    // Heavy odds against turn the choice to the defensive rows. Their draws come before the
    // commander's: two machines or two runs of one seed must draw in one order.
    if (own != 0 && enemy / own > 3) row = battleRoll(3) <= 1 ? 6 : 7;
    else if (own != 0 && enemy / own > 2) row = battleRoll(3) <= 1 ? 3 : 5;
    // The commander value picks the table column in pairs: 1 and 2 give 0, 3 and 4 give 1, 5 gives
    // 2.
    const int k = (commander() - 1) >> 1;
    uint8_t base = 0, range = 0;
    posturePair(row, f, k, base, range);
    // A zero range keeps the base and spends no draw.
    int8_t posture = int8_t(base + (range != 0 ? battleRoll(range) : 0));
    // Odds of 5 to 1 or worse override the table, e.g. enemy 1000 and own 200 give 5; a roll above
    // 1 gives 12, otherwise 11.
    if (own != 0 && enemy / own > 4) posture = battleRoll(3) > 1 ? 12 : 11;
    return posture;
}

bool BattlePlanner::openingPlan(uint8_t s, uint8_t resumed) {
    sides = battle_.sides;
    side = s;
    ownRoot = sides ? sides->find(s) : nullptr;
    if (!ownRoot) return false;
    int32_t corps = 0;
    Formation* top = findTop(ownRoot, corps);
    // orderCounter holds the corps count even when no top is found; it is reset before the opening
    // orders.
    orderCounter = corps;
    if (!top) return false;
    topCommand = top;
    FormationUnit& topUnit = unitRef(top);

    // A resumed battle always attacks and skips the first odds draw.
    if (resumed) {
        setFlag(PlannerAttacking, true);
    } else {
        // s ^ 3 is the other side: 1 gives 2 and 2 gives 1.
        const int32_t own = sideStrength(s), enemy = sideStrength(s ^ 3);
        const uint8_t d = oddsDecision(top->commander.get(), own, enemy, drawByte(), 0);
        if (d == DecideWithdraw) {
            // The campaign's order too: a save keeps it, and the outcome reads it.
            setFlag(PlannerAttacking, false);
            top->destinationOrder.type = OrderWithdrawShort;
        } else if (d == DecideAttack) {
            setFlag(PlannerAttacking, true);
        } else {
            const MapPoint to = destination();
            // t is the distance in whole steps of 0x1e000, so a destination under 8 steps away, or
            // any engaged enemy formation, sets attacking.
            const int32_t t = octagonalDistance(to.x - topUnit.position.x, to.y - topUnit.position.y) / 0x1e000;
            setFlag(PlannerAttacking, (t < 8 && t > -8) || anyThreatened(sides->find(s ^ 3)));
        }
    }

    const int32_t own = sideStrength(s), enemy = sideStrength(s ^ 3);
    setFlag(PlannerStronger, own > enemy);
    // A second odds draw is taken even after the first, so it uses a new random byte.
    const uint8_t d = oddsDecision(top->commander.get(), own, enemy, drawByte(), 0);
    const int f = d == DecideWithdraw || d == DecideHold ? 1 : 0;
    // After a withdraw decision the row follows the OrderWithdrawShort just set; types outside
    // 0..8 use row 0.
    int row = top->destinationOrder.type;
    if (row < 0 || row > 8) row = 0;
    posture = choosePosture(row, f, [top] { return int(topCommanderDecision(top)); }, own, enemy);

    reattachIndependents();
    setFlag(PlannerOwnsReplanTimes, true);
    setFlag(PlannerFirstDeployment, false);
    // The first deployment always runs with PlannerFirstDeployment set and the second without it.
    // At OrderHold or above the own side goes first; otherwise the opponent goes first.
    if (top->destinationOrder.type >= OrderHold) {
        setFlag(PlannerFirstDeployment, true);
        deploySide(s, resumed);
    }
    if (!resumed) {
        setFlag(PlannerFirstDeployment, !hasFlag(PlannerFirstDeployment));
        deploySide(s ^ 3, resumed);
    }
    if (top->destinationOrder.type < OrderHold) {
        setFlag(PlannerFirstDeployment, !hasFlag(PlannerFirstDeployment));
        deploySide(s, resumed);
    }
    faceEnemy(1);
    faceEnemy(2);
    orderCounter = 0;
    openingOrders(true);
    // If orderCounter is still 0 after the first call, the call is made again with false.
    if (orderCounter == 0) openingOrders(false);
    return true;
}
