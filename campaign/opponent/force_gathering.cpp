// What the opponent goes after and with what: the defence of threatened own places, the
// seizure of places near its detachments, the answer to enemy formations close by and the
// offensive; the response rule picks who answers and the gathering rule adds the nearest free
// brigades until the odds allow the move, then sends the force with the phase's code.
#include <algorithm>
#include <functional>
#include <vector>

#include "campaign/army/strength_summary.h"
#include "campaign/opponent/computer_opponent.h"
#include "campaign/opponent/opponent_reaches.h"
#include "campaign/opponent/personalities.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/rules/combat_strength.h"
#include "campaign/world/campaign_world.h"

namespace {

constexpr uint16_t DivisionReach = 100;
constexpr int32_t UnguardedFortStrength = 97000;

uint8_t taskOf(const Formation* f) {
    const AiUnitState* s = aiOf(f);
    return s ? s->task : uint8_t(AiTaskNone);
}
bool has(const Formation* f, uint8_t flag) {
    const AiUnitState* s = aiOf(f);
    return s && (s->flags & flag);
}
void mark(Formation* f, uint8_t flag, bool on = true) {
    if (AiUnitState* s = aiOf(f)) s->flags = on ? uint8_t(s->flags | flag) : uint8_t(s->flags & ~flag);
}
int32_t strength(const Formation* f) { return f ? clampToInt32(combatValue(f)) : 0; }

// How near the point of its order an enemy formation threatens a place: further for a division
// and above than for a brigade.
uint16_t threatReach(const Formation* e) { return e->level <= LevelDivision ? ArmyThreatReach : BrigadeThreatReach; }

Formation* armyOf(Formation* f) {
    while (f && f->level > LevelArmy) f = f->parent;
    return f && f->level == LevelArmy ? f : nullptr;
}

// Rolls the marks of the children up: the parent is committed when its children committed by
// this rule outnumber its other children that have no orders of their own.
bool rollUp(Formation* parent, bool (*childCommitted)(Formation*)) {
    int committed = 0, others = 0;
    for (Formation* c = parent->firstChild; c; c = c->nextSibling) {
        if (childCommitted(c)) ++committed;
        else if (!c->hasOwnOrders()) ++others;
    }
    return committed > others;
}

} // namespace

void ComputerOpponent::defendAgainst(Formation* e) {
    if (!e || !aiOf(e)) return;
    // A command whose troops have all gone their own ways marches nowhere, and the point of the
    // order it had before they went threatens nothing (its troops threaten by their own): read
    // as a threat for the rest of the war, it drew a defence to each place near that point in
    // turn, every night, hundreds of steps from where the command stood.
    // Nor does an enemy that has stood long at rest at the point of an order to stay or fall
    // back: it makes for no place, and its threat held the garrisons near it on the defence
    // night after night while it never moved. Just come there or just told to, it still does.
    const bool threatens = !e->isCommandWithoutTroops() && !longStill(e);
    while (Facility* c = threatens ? nearestCityOf(ownSide, e, threatReach(e)) : nullptr) {
        Formation* g = c->garrison;
        const int32_t bonus = placeBonus(c);
        if (g && taskOf(g) != AiTaskDefend) {
            if (oddsDecision(g->commander.get(), strength(g), strength(e), randomByte(), bonus) == DecideAttack) {
                garrisonStance(c);
                if (AiUnitState* s = aiOf(g)) s->task = phase;
                c->ownerByte |= PlaceConsidered;
                continue;
            }
            const uint8_t r = gatherAndSend(c->position, phase, e, c, nullptr);
            if (!c->garrison) {
                c->ownerByte |= PlaceConsidered;
                continue;
            }
            if (r == 1 || r == 2) {
                c->ownerByte |= PlaceDefended;
                garrisonStance(c);
                c->ownerByte |= PlaceConsidered;
                continue;
            }
            garrisonReaction(e, g);
            if (r == 3) break;
            c->ownerByte |= PlaceConsidered;
        } else {
            const uint8_t r = gatherAndSend(c->position, phase, e, c, nullptr);
            if (r == 3) break;
            if (r == 1 || r == 2) c->ownerByte |= PlaceDefended;
            c->ownerByte |= PlaceConsidered;
        }
    }
    clearPlaceMarks(true);
    if (e->level < LevelBrigade && e->hasDescendantWithOwnOrders())
        for (Formation* c = e->firstChild; c; c = c->nextSibling) defendAgainst(c);
}

void ComputerOpponent::seizeNearby(Formation* f) {
    if (!f) return;
    if (f->hasOwnOrders() && freeFor(f, AiTaskSeize) && !f->isCommandWithoutTroops()) {
        Facility* c = nearestForeignPlace(f);
        if (c && !nearestFormation(uint8_t(ownSide ^ 3), c->position, ContestedReach)) {
            const uint8_t r = respondToThreat(c->position, phase, c->garrison, c, f);
            if (r == 1 || r == 2) {
                c->ownerByte |= PlaceTargeted;
                if (AiUnitState* s = aiOf(f)) s->target = c;
            }
        }
    }
    if (f->level < LevelBrigade && f->hasDescendantWithOwnOrders())
        for (Formation* c = f->firstChild; c; c = c->nextSibling) seizeNearby(c);
}

void ComputerOpponent::freeWinners(Formation* winners) {
    if (!winners || winners->side() == ownSide) return;
    std::vector<Formation*> below{winners};
    while (!below.empty()) {
        Formation* f = below.back();
        below.pop_back();
        mark(f, AiEngaged, false);
        if (f->level < LevelBrigade)
            for (Formation* c = f->firstChild; c; c = c->nextSibling) below.push_back(c);
    }
}

bool engagementPassesOver(const Formation* enemy) {
    return enemy->isCommandWithoutTroops() || enemy->currentOrder.category() == 2;
}

void ComputerOpponent::engagement() {
    const uint8_t enemySide = uint8_t(ownSide ^ 3);
    auto consider = [&](Formation* x) {
        if (!freeFor(x, AiTaskEngage) || x->isCommandWithoutTroops()) return;
        Formation* e = nearestFormation(enemySide, x->position, EngageReach, engagementPassesOver);
        if (!e || has(e, AiEngaged) || repulsedFrom(x, placeHeldBy(e))) return;
        if (respondToThreat(e->position, AiTaskEngage, e, nullptr, x->level == LevelBrigade ? nullptr : x) != 0)
            mark(e, AiEngaged);
    };
    for (Formation* a = ownRoot->firstChild; a; a = a->nextSibling) {
        consider(a);
        if (!a->hasDescendantWithOwnOrders()) continue;
        for (Formation* c = a->firstChild; c; c = c->nextSibling) {
            if (c->hasOwnOrders()) consider(c);
            for (Formation* d = c->firstChild; d; d = d->nextSibling) {
                if (d->hasOwnOrders()) consider(d);
                for (Formation* b = d->firstChild; b; b = b->nextSibling)
                    if (b->hasOwnOrders()) consider(b);
            }
        }
    }
}

void ComputerOpponent::offensive() {
    if (personalityTraits(personality).hunts) huntEnemyFormations(ownRoot->firstChild);
    for (Formation* a = ownRoot->firstChild; a; a = a->nextSibling) {
        uint32_t k = uint32_t(extraOffensiveTries(personality)) + 2;
        for (;;) {
            if (k == 0 || !idle(a)) break;
            --k;
            Facility* c = nearestForeignPlace(a);
            bool ends = false;
            if (c && k > 2) {
                const uint8_t r = gatherAndSend(c->position, AiTaskOffensive, c->garrison, c, nullptr);
                if (r == 1 || r == 2) {
                    c->ownerByte |= PlaceTargeted;
                } else {
                    c->ownerByte |= PlaceConsidered;
                    ends = true;
                }
            } else if (c) {
                if (attackWith(c, a, nullptr)) {
                    c->ownerByte |= PlaceTargeted;
                    if (AiUnitState* s = aiOf(a)) {
                        s->task = AiTaskOffensive;
                        s->target = c;
                    }
                } else {
                    c->ownerByte |= PlaceConsidered;
                }
                ends = true;
            }
            if (k > 1) clearPlaceMarks(true);
            if (ends) break;
        }
        if (a->hasDescendantWithOwnOrders()) strikeFromDetachments(a->firstChild);
    }
}

void ComputerOpponent::huntEnemyFormations(Formation* first) {
    for (Formation* f = first; f; f = f->nextSibling) {
        if (f->hasOwnOrders() && idle(f) && aiOf(f)) {
            const bool detached = f->level > LevelArmy && f->parent;
            // One whose walk back cannot reach its command hunts where it is.
            const bool far =
                detached && distanceInSteps(campaignDistance(f->position, f->parent->position)) > StrayReach;
            if (!far || !sendBack(f)) {
                bool sent = false;
                for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
                    Formation* e = huntedFrom(f->position);
                    if (e && !repulsedFrom(f, placeHeldBy(e)) &&
                        oddsDecision(f->commander.get(), strength(f), strength(e), randomByte(), 0) != DecideHold &&
                        attackWith(nullptr, f, e)) {
                        mark(e, AiEngaged);
                        aiOf(f)->task = AiTaskOffensive;
                        sent = true;
                    }
                }
                if (!sent && detached) sendBack(f);
            }
        }
        if (f->level < LevelBrigade && f->hasDescendantWithOwnOrders()) huntEnemyFormations(f->firstChild);
    }
}

void ComputerOpponent::strikeFromDetachments(Formation* first) {
    for (Formation* f = first; f; f = f->nextSibling) {
        if (f->hasOwnOrders() && idle(f) && aiOf(f)) {
            Facility* found = nearestForeignPlace(f);
            Facility* c = found ? found : nearestForeignPlace(f);
            if (c) {
                if (attackWith(c, f, nullptr)) {
                    c->ownerByte |= PlaceTargeted;
                    aiOf(f)->task = AiTaskOffensive;
                    aiOf(f)->target = c;
                } else {
                    c->ownerByte |= PlaceConsidered;
                }
            }
            if (!found) clearPlaceMarks(true);
            if (!c && f->level > LevelArmy && f->parent) sendBack(f);
        }
        if (f->level < LevelBrigade && f->hasDescendantWithOwnOrders()) strikeFromDetachments(f->firstChild);
    }
}

uint8_t ComputerOpponent::respondToThreat(MapPoint target, uint8_t phaseNow, Formation* e, Facility* c,
                                          Formation* responder) {
    const bool given = responder != nullptr;
    if (!responder && c && c->garrison && c->owner() == ownSide) responder = c->garrison;
    if (!responder || !aiOf(responder)) return gatherAndSend(target, phaseNow, e, c, nullptr);
    // Only what this response commits is sent with it.
    forEachFormation(ownRoot, [](Formation* f) { mark(f, AiCommitted, false); });
    if (!e && given) {
        mark(responder, AiCommitted);
        return gatherAndSend(target, phaseNow, nullptr, c, responder);
    }
    int64_t need = strength(e);
    if (c && c->owner() != ownSide) {
        const int32_t fort = c->fortification();
        if (c->garrison && fort > 0) need *= fort;
        else need += int64_t(UnguardedFortStrength) * fort;
    }
    const int32_t needed = clampToInt32(need);
    const uint8_t byte = randomByte();
    const int32_t bonus = placeBonus(c);
    const General* leader = topCommander(responder);
    if (responder->level < LevelBrigade) {
        // The detachments below come back first, the deepest first.
        for (Formation* x = responder->firstChild; x; x = x->nextSibling) {
            for (Formation* y = x->firstChild; y; y = y->nextSibling) {
                for (Formation* z = y->firstChild; z; z = z->nextSibling)
                    if (z->level <= LevelBrigade && z->hasOwnOrders() && idle(z)) sendBack(z);
                if (y->level <= LevelBrigade && y->hasOwnOrders() && idle(y)) sendBack(y);
            }
            if (x->hasOwnOrders() && idle(x)) sendBack(x);
        }
    }
    if (oddsDecision(leader, strength(responder), needed, byte, bonus) != DecideHold) {
        mark(responder, AiCommitted);
        return gatherAndSend(target, phaseNow, e, c, responder);
    }
    int64_t total = strength(responder);
    if (responder->level == LevelArmy || !c) return gatherAndSend(target, phaseNow, e, c, nullptr);
    // The responder goes with the divisions it adds (and is never added to itself).
    mark(responder, AiCommitted);
    Formation* army = armyOf(responder);
    for (;;) {
        if (!army || !freeFor(army, phaseNow)) return gatherAndSend(target, phaseNow, e, c, nullptr);
        Formation* best = nullptr;
        int32_t bestDistance = 0;
        for (Formation* corps = army->firstChild; corps; corps = corps->nextSibling) {
            if (!freeFor(corps, phaseNow)) continue;
            for (Formation* d = corps->firstChild; d; d = d->nextSibling) {
                if (has(d, AiCommitted) || !freeFor(d, phaseNow) || repulsedFrom(d, c)) continue;
                const int32_t dist = campaignDistance(d->position, target);
                if (dist <= 0 || !withinSteps(dist, DivisionReach)) continue;
                if (!best || dist < bestDistance) {
                    best = d;
                    bestDistance = dist;
                }
            }
        }
        if (!best) return gatherAndSend(target, phaseNow, e, c, nullptr);
        total += strength(best);
        mark(best, AiCommitted);
        if (oddsDecision(topCommander(best), clampToInt32(total), needed, byte, placeBonus(c)) != DecideHold)
            return gatherAndSend(target, phaseNow, e, c, responder);
    }
}

namespace {

uint32_t menPresent(const Formation* f) {
    StrengthSummary s;
    s.setFilter(1, 0);
    f->strengthSummary(s);
    return s.men;
}

// A parent becomes committed when its committed children without orders of their own hold
// more men than its other such children; those children then lose the mark and the others
// hold where they stand. True when the parent became committed.
bool rollUpByMen(ComputerOpponent& ai, Formation* parent) {
    uint32_t committed = 0, others = 0;
    for (Formation* c = parent->firstChild; c; c = c->nextSibling) {
        if (c->hasOwnOrders()) continue;
        (has(c, AiCommitted) ? committed : others) += menPresent(c);
    }
    if (committed <= others || has(parent, AiCommitted)) return false;
    mark(parent, AiCommitted);
    for (Formation* c = parent->firstChild; c; c = c->nextSibling) {
        if (c->hasOwnOrders()) continue;
        if (has(c, AiCommitted)) mark(c, AiCommitted, false);
        else ai.holdInPlace(c);
    }
    return true;
}

} // namespace

void ComputerOpponent::pullBack(Formation* e, int32_t need, int64_t total) {
    // The gathering commits brigades; they are rolled into their divisions first.
    for (Formation* a = ownRoot->firstChild; a; a = a->nextSibling) {
        for (Formation* corps = a->firstChild; corps; corps = corps->nextSibling) {
            for (Formation* d = corps->firstChild; d; d = d->nextSibling) rollUpByMen(*this, d);
            rollUpByMen(*this, corps);
        }
        rollUpByMen(*this, a);
    }
    const int64_t ratio = total > 0 ? need / total : 0;
    auto fallBack = [&](Formation* f) {
        if (ratio >= 4) withdrawToRefuge(f, phase);
        else garrisonReaction(e, f);
    };
    for (Formation* a = ownRoot->firstChild; a; a = a->nextSibling) {
        if (has(a, AiCommitted)) {
            fallBack(a);
            continue;
        }
        for (Formation* corps = a->firstChild; corps; corps = corps->nextSibling) {
            if (has(corps, AiCommitted)) {
                fallBack(corps);
                continue;
            }
            for (Formation* d = corps->firstChild; d; d = d->nextSibling) {
                if (has(d, AiCommitted)) {
                    fallBack(d);
                    continue;
                }
                for (Formation* b = d->firstChild; b; b = b->nextSibling)
                    if (has(b, AiCommitted)) fallBack(b);
            }
        }
    }
}

uint8_t ComputerOpponent::gatherAndSend(MapPoint target, uint8_t phaseNow, Formation* e, Facility* c,
                                        Formation* force) {
    if (c) c->ownerByte |= PlaceTargeted;
    if (e) mark(e, AiEngaged);
    const uint8_t byte = randomByte();
    const int32_t bonus = placeBonus(c);
    int64_t need = strength(e);
    if (c && c->owner() != ownSide) need += fortificationValue(c);
    const int32_t needed = clampToInt32(need);
    if (!force) {
        forEachFormation(ownRoot, [](Formation* f) { mark(f, AiCommitted, false); });
        int64_t total = 0;
        // The free brigades within reach, nearest first (the first in tree order among equals):
        // committing one frees or takes no other, so one pass finds them all.
        struct Near {
            int32_t distance;
            uint32_t order;
            Formation* brigade;
            bool operator>(const Near& o) const {
                return distance != o.distance ? distance > o.distance : order > o.order;
            }
        };
        std::vector<Near> near;
        // A garrison is not drawn off to defend another place against an enemy that threatens its
        // own as well: it left one threatened place bare for the other, and the next night's
        // defence sent it or another back, round and round between them with nothing gained.
        const Formation* group = nullptr;
        bool holds = false;
        auto holdsPlaceAgainstIt = [&](Formation* b) {
            if (Formation* g = b->independentAncestor(); g != group) {
                group = g;
                const Facility* own = g && g->attachment == AttachedGarrison ? g->place : nullptr;
                // A garrison its reaction told to stand is let go of its place by the sending, and
                // is free for the phase with the engage task: it went to the next place the same
                // enemy threatened, leaving its own bare, and came back another night.
                if (const auto stood = stoodInTurn_.find(g); !own && stood != stoodInTurn_.end()) own = stood->second;
                holds = own && own != c && own->owner() == ownSide && own->objectiveValue &&
                        withinSteps(campaignDistance(e->currentOrder.point, own->position), threatReach(e));
            }
            return holds;
        };
        // A brigade beaten at the place (or its group) is not gathered against it again yet.
        const Facility* against = c ? c : placeHeldBy(e);
        bool everyArmyBusy = true;
        for (Formation* a = ownRoot->firstChild; a; a = a->nextSibling) {
            if (!freeFor(a, phaseNow)) continue;
            everyArmyBusy = false;
            for (Formation* corps = a->firstChild; corps; corps = corps->nextSibling) {
                if (!freeFor(corps, phaseNow)) continue;
                for (Formation* d = corps->firstChild; d; d = d->nextSibling) {
                    if (!freeFor(d, phaseNow)) continue;
                    for (Formation* b = d->firstChild; b; b = b->nextSibling) {
                        if (has(b, AiCommitted) || !freeFor(b, phaseNow) || !aiOf(b) || repulsedFrom(b, against)) continue;
                        if (phaseNow == AiTaskDefend && e && holdsPlaceAgainstIt(b)) continue;
                        const int32_t dist = campaignDistance(b->position, target);
                        if (withinSteps(dist, GatherReach)) near.push_back({dist, uint32_t(near.size()), b});
                    }
                }
            }
        }
        std::make_heap(near.begin(), near.end(), std::greater<>());
        for (;;) {
            if (near.empty()) {
                if (phaseNow == AiTaskEngage && total > 0) pullBack(e, needed, total);
                return everyArmyBusy ? 3 : 0;
            }
            std::pop_heap(near.begin(), near.end(), std::greater<>());
            Formation* best = near.back().brigade;
            near.pop_back();
            // Sent across water no boat or train takes it over, it is stopped at the shore and its
            // task forgotten: it would stand in its own place and be gathered so every night.
            if (!reaches(best->position, target)) continue;
            total += strength(best);
            mark(best, AiCommitted);
            if (oddsDecision(topCommander(best), clampToInt32(total), needed, byte, bonus) == DecideAttack) break;
        }
    }
    // The marks rolled up: divisions by brigades, corps by divisions, armies by corps; then
    // the highest committed formation of each branch is sent.
    for (Formation* a = ownRoot->firstChild; a; a = a->nextSibling) {
        int corpsRolled = 0, corpsOthers = 0;
        for (Formation* corps = a->firstChild; corps; corps = corps->nextSibling) {
            int divRolled = 0, divOthers = 0;
            for (Formation* d = corps->firstChild; d; d = d->nextSibling) {
                const bool before = has(d, AiCommitted);
                if (!before && rollUp(d, [](Formation* b) { return has(b, AiCommitted); })) {
                    mark(d, AiCommitted);
                    ++divRolled;
                } else if (!d->hasOwnOrders()) {
                    ++divOthers;
                }
            }
            if (!has(corps, AiCommitted) && divRolled > divOthers) {
                mark(corps, AiCommitted);
                ++corpsRolled;
            } else if (!corps->hasOwnOrders()) {
                ++corpsOthers;
            }
        }
        if (!has(a, AiCommitted) && corpsRolled > corpsOthers) mark(a, AiCommitted);
    }
    for (Formation* a = ownRoot->firstChild; a; a = a->nextSibling) {
        if (has(a, AiCommitted)) {
            sendByCode(phaseNow, target, a, c, e);
            continue;
        }
        for (Formation* corps = a->firstChild; corps; corps = corps->nextSibling) {
            if (has(corps, AiCommitted)) {
                sendByCode(phaseNow, target, corps, c, e);
                continue;
            }
            for (Formation* d = corps->firstChild; d; d = d->nextSibling) {
                if (has(d, AiCommitted)) {
                    sendByCode(phaseNow, target, d, c, e);
                    continue;
                }
                for (Formation* b = d->firstChild; b; b = b->nextSibling)
                    if (has(b, AiCommitted)) sendByCode(phaseNow, target, b, c, e);
            }
        }
    }
    return 2;
}
