#include "campaign/opponent/computer_opponent.h"

#include "campaign/world/campaign_world.h"
#include "shell/options/game_options.h"

namespace {

Random* opponentRandom() { return gameOptions ? &gameOptions->random1 : nullptr; }

// Bits set for that many armies, all eight at most.
uint8_t maskOfArmies(int armies) { return armies >= 8 ? 0xFF : uint8_t((1u << armies) - 1); }

} // namespace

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
    lookUpWorld(w);
    self = this;
    if (restoring) return;
    drawPersonality();
    int armies = 0;
    if (ownRoot)
        for (Formation* a = ownRoot->firstChild; a; a = a->nextSibling) ++armies;
    forces.armyMask = maskOfArmies(armies);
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

void ComputerOpponent::takeTurn(CampaignWorld& w) { lookUpWorld(w); }

bool ComputerOpponent::forgetFormation(Formation* formation) {
    if (!formation || !formation->aiState || !gameOptions || gameOptions->players != 1) return false;
    if (formation->side() == gameOptions->ownSide) return false;
    formation->aiState->task = AiTaskNone;
    formation->aiState->target = nullptr;
    formation->aiState->flags &= uint8_t(~(AiAtTarget | AiOrdered));
    return true;
}

void ComputerOpponent::clearPlaceMarks(bool consideredOnly) {
    if (!world) return;
    const uint8_t marks = consideredOnly ? PlaceConsidered : uint8_t(PlaceConsidered | PlaceDefended | PlaceTargeted);
    for (const auto& place : world->places)
        if (place) place->ownerByte &= uint8_t(~marks);
}
