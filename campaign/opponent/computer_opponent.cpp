#include "campaign/opponent/computer_opponent.h"

#include <algorithm>

#include "campaign/opponent/opponent_reaches.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/world/campaign_world.h"
#include "shell/options/game_options.h"

namespace {

Random* opponentRandom() { return gameOptions ? &gameOptions->random1 : nullptr; }

// Bits set for that many armies, all eight at most.
uint8_t maskOfArmies(int armies) { return armies >= 8 ? 0xFF : uint8_t((1u << armies) - 1); }

constexpr uint16_t NoLimit = 5000;

} // namespace

AiUnitState* aiOf(const Formation* f) { return f ? f->aiState.get() : nullptr; }

uint8_t randomByte() {
    Random* random = opponentRandom();
    return random ? random->nextByte() : 0;
}

bool withinSteps(int32_t distance, uint16_t steps) {
    return steps == UnlimitedSteps || int64_t(distance) < int64_t(steps) * aiDistanceStep;
}

int32_t distanceInSteps(int32_t distance) { return distance / aiDistanceStep; }

uint32_t randomBelow(uint32_t n) {
    Random* random = opponentRandom();
    if (n == 0 || !random) return 0;
    return random->next() % n;
}

ComputerOpponent::ComputerOpponent() {
    forces.owner = this;
    forces.sideTotals.setFilter(0, 0);
}

void ComputerOpponent::lookUpWorld(CampaignWorld& w) {
    world = &w;
    waterNetwork = &w.waterNetwork;
    ownRoot = w.sides.find(ownSide);
    enemyRoot = w.sides.find(uint8_t(ownSide ^ 3));
}

void ComputerOpponent::setUp(CampaignWorld& w, uint8_t newSide, bool restoring) {
    side = ownSide = newSide;
    stoodInTurn_.clear();
    lookUpWorld(w);
    self = this;
    if (restoring) return;
    drawPersonality();
    forces.armyMask = ForceBuilder::initArmyMask(ownRoot);
    if (ownRoot)
        for (Formation* a = ownRoot->firstChild; a; a = a->nextSibling) initUnitStates(a);
}

void ComputerOpponent::drawPersonality() {
    Random* random = opponentRandom();
    const uint32_t r = random ? random->next() : 0;
    personality = side == 2 ? uint8_t(r % Side2Personalities + FirstSide2Personality) : uint8_t(r % Side1Personalities);
}

void ComputerOpponent::initUnitStates(Formation* f) {
    if (f->hasOwnOrders() && f->aiState) {
        f->aiState->task = AiTaskNone;
        if (f->place && f->attachment == AttachedGarrison) {
            f->aiState->target = f->place;
            f->aiState->flags |= AiAtTarget;
        }
    }
    if (f->hasDescendantWithOwnOrders() && f->level < LevelBrigade)
        for (Formation* c = f->firstChild; c; c = c->nextSibling) initUnitStates(c);
}

uint8_t ForceBuilder::initArmyMask(const Formation* ownRoot) {
    int armies = 0;
    if (ownRoot)
        for (const Formation* a = ownRoot->firstChild; a; a = a->nextSibling) ++armies;
    return maskOfArmies(armies);
}

void ComputerOpponent::takeTurn(CampaignWorld& w, const GameTime* now) {
    // The enemy's formations are searched through a filing kept for this turn alone.
    struct TurnSearches {
        ComputerOpponent& o;
        explicit TurnSearches(ComputerOpponent& c) : o(c) {
            o.inTurn_ = true;
            o.enemyFiling_.forget();
            o.reachedInTurn_.clear();
            o.walkedInTurn_.clear();
            o.stoodInTurn_.clear();
        }
        ~TurnSearches() {
            o.inTurn_ = false;
            o.enemyFiling_.forget();
            o.reachedInTurn_.clear();
            o.walkedInTurn_.clear();
            o.stoodInTurn_.clear();
            if (o.ownRoot) o.releaseHeld(o.ownRoot->firstChild);
        }
    } turnSearches(*this);
    turnClock = now;
    lookUpWorld(w);
    if (!ownRoot || !enemyRoot) return;
    phase = 1;
    clearPlaceMarks(false);
    releaseHeld(ownRoot->firstChild);
    for (Formation* a = ownRoot->firstChild; a; a = a->nextSibling) reviewFormation(a);
    for (Formation* a = ownRoot->firstChild; a; a = a->nextSibling) goInWhereStoppedBelow(a);

    // Enemy formations that no force of ours is near any more are free to be engaged again.
    for (Formation* f = enemyRoot->firstChild; f;) {
        if (AiUnitState* s = aiOf(f))
            if ((s->flags & AiEngaged) && !nearestFormation(ownSide, f->position, EngagedReach))
                s->flags &= uint8_t(~AiEngaged);
        // Depth first down to brigades.
        if (f->firstChild && f->level < LevelBrigade) {
            f = f->firstChild;
            continue;
        }
        while (f && !f->nextSibling) {
            f = f->parent;
            if (f == enemyRoot) f = nullptr;
        }
        if (f) f = f->nextSibling;
    }

    noteEnemiesStandingStill();

    forces.buildForces();
    phase = 1;
    for (Formation* a = enemyRoot->firstChild; a; a = a->nextSibling) defendAgainst(a);
    phase = 2;
    for (Formation* a = ownRoot->firstChild; a; a = a->nextSibling) seizeNearby(a);
    phase = 3;
    engagement();
    phase = 4;
    for (Formation* a = ownRoot->firstChild; a; a = a->nextSibling) {
        auto garrisonIfThere = [this](Formation* f) {
            AiUnitState* s = aiOf(f);
            if (s && (s->flags & AiAtTarget) && (s->task == AiTaskNone || s->task > 3) && !(s->flags & AiPosted) &&
                s->target)
                settleGarrison(s->target, f);
        };
        garrisonIfThere(a);
        for (Formation* c = a->firstChild; c; c = c->nextSibling) {
            if (c->hasOwnOrders()) garrisonIfThere(c);
            for (Formation* d = c->firstChild; d; d = d->nextSibling)
                if (d->hasOwnOrders()) garrisonIfThere(d);
        }
    }
    phase = 5;
    offensive();
    navalPasses();
    for (Formation* a = ownRoot->firstChild; a;) {
        Formation* next = a->nextSibling;
        for (Formation* c = a->firstChild; c;) {
            Formation* nextCorps = c->nextSibling;
            for (Formation* d = c->firstChild; d;) {
                Formation* nextDivision = d->nextSibling;
                for (Formation* b = d->firstChild; b;) {
                    Formation* nextBrigade = b->nextSibling;
                    finalRelease(b);
                    b = nextBrigade;
                }
                finalRelease(d);
                d = nextDivision;
            }
            finalRelease(c);
            c = nextCorps;
        }
        if (AiUnitState* s = aiOf(a)) s->flags &= uint8_t(~AiEngaged);
        a = next;
    }
}

void forEachFormation(Formation* root, const std::function<void(Formation*)>& visit) {
    if (!root) return;
    for (Formation* a = root->firstChild; a; a = a->nextSibling) {
        visit(a);
        for (Formation* c = a->firstChild; c; c = c->nextSibling) {
            visit(c);
            for (Formation* d = c->firstChild; d; d = d->nextSibling) {
                visit(d);
                for (Formation* b = d->firstChild; b; b = b->nextSibling) visit(b);
            }
        }
    }
}

bool ComputerOpponent::standsStill(const Formation* e) {
    return e && e->movementState == MovementAtRest && e->currentOrder.category() != 0 &&
           e->attachment != AttachedBesieging &&
           withinSteps(campaignDistance(e->position, e->currentOrder.point), StandingReach);
}

void ComputerOpponent::noteEnemiesStandingStill() {
    if (!enemyRoot || !turnClock) return;
    auto note = [this](Formation* f) {
        if (AiUnitState* s = aiOf(f)) {
            if (!standsStill(f)) s->stillSince = 0xFFFF;
            else if (s->stillSince == 0xFFFF) s->stillSince = turnClock->day;
        }
    };
    forEachFormation(enemyRoot, note);
}

bool ComputerOpponent::longStill(const Formation* e) const { return stillFor(e, LongStillDays); }

bool ComputerOpponent::stillFor(const Formation* e, uint16_t days) const {
    const AiUnitState* s = aiOf(e);
    return s && turnClock && s->stillSince != 0xFFFF && standsStill(e) &&
           int(turnClock->day) - int(s->stillSince) >= int(days);
}

void ComputerOpponent::goInWhereStoppedBelow(Formation* f) {
    goInWhereStopped(f);
    if (f->level < LevelBrigade)
        for (Formation* c = f->firstChild; c; c = c->nextSibling) goInWhereStoppedBelow(c);
}

void ComputerOpponent::finalRelease(Formation* f) {
    AiUnitState* s = aiOf(f);
    if (!s || !f->parent || f->level <= LevelArmy) return;
    if (s->flags & AiPosted) {
        if (nearestFormation(uint8_t(ownSide ^ 3), f->position, EngagedReach)) return;
        Facility* city = nearestCityOf(uint8_t(ownSide ^ 3), f, NoLimit);
        if (!city || distanceInSteps(campaignDistance(city->position, f->position)) < PostedReach) return;
        s->flags &= uint8_t(~AiPosted);
        sendBack(f);
        return;
    }
    if (f->hasOwnOrders() && s->task == AiTaskNone &&
        distanceInSteps(campaignDistance(f->position, f->parent->position)) > StrayReach)
        sendBack(f);
}

bool ComputerOpponent::heldToday(const Formation* f) const {
    const AiUnitState* s = aiOf(f);
    return s && s->heldThisTurn;
}

void ComputerOpponent::holdToday(Formation* f, bool held) {
    if (AiUnitState* s = aiOf(f)) s->heldThisTurn = held;
}

// Every formation from f and its younger siblings down to brigades.
void ComputerOpponent::releaseHeld(Formation* f) {
    for (; f; f = f->nextSibling) {
        if (f->aiState) f->aiState->heldThisTurn = false;
        if (f->level < LevelBrigade) releaseHeld(f->firstChild);
    }
}

bool ComputerOpponent::freeFor(const Formation* f, uint8_t phaseNow) const {
    const AiUnitState* s = aiOf(f);
    const uint8_t task = s ? s->task : uint8_t(AiTaskNone);
    return (task == AiTaskNone || task > phaseNow) && !heldToday(f);
}

bool ComputerOpponent::forgetFormation(Formation* formation) {
    if (!formation || !formation->aiState || !gameOptions || gameOptions->players != 1) return false;
    if (formation->side() == gameOptions->ownSide) return false;
    formation->aiState->task = AiTaskNone;
    formation->aiState->target = nullptr;
    formation->aiState->flags &= uint8_t(~(AiAtTarget | AiOrdered));
    return true;
}

bool ComputerOpponent::releaseFormation(Formation* formation) {
    if (!forgetFormation(formation)) return false;
    // All of it, as a saved game that does not remember it brings it back.
    AiUnitState& memory = *formation->aiState;
    memory.sent = 0;
    memory.sentTo = memory.sentBefore = MapPoint();
    memory.sentToDay = memory.sentBeforeDay = 0;
    return true;
}

void ComputerOpponent::clearPlaceMarks(bool consideredOnly) {
    if (!world) return;
    const uint8_t marks = consideredOnly ? PlaceConsidered : uint8_t(PlaceConsidered | PlaceDefended | PlaceTargeted);
    for (const auto& place : world->places)
        if (place) place->ownerByte &= uint8_t(~marks);
}
