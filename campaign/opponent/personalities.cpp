#include "campaign/opponent/personalities.h"

#include <iterator>
#include <optional>

#include "campaign/army/formation.h"
#include "campaign/opponent/computer_opponent.h"
#include "campaign/places/facility.h"
#include "campaign/rules/combat_strength.h"

namespace {

constexpr PersonalityTraits Traits[Side1Personalities + Side2Personalities] = {
    {StandValuedCity, false, false, false, false, 0, 0},
    {StandOwnCommander, false, false, false, false, 0, 0},
    {StandNone, false, false, false, false, 2, 3},
    {StandNone, false, false, false, false, 1, 2},
    {StandNone, false, false, false, false, 2, 3},
    {StandNone, false, false, false, false, 1, 2},
    {StandRollAgainstRating, true, false, false, true, 0, 0},
    {StandValuedCity, false, false, false, false, 0, 0},
    {StandNone, false, false, false, false, 1, 2},
    {StandNone, false, false, false, false, 1, 2},
    {StandValuedCity, false, true, true, true, 0, 0},
    {StandValuedCity, false, false, false, true, 0, 0},
};

uint32_t roll() { return sharedDraw() % 100; }

} // namespace

const PersonalityTraits& personalityTraits(uint8_t personality) {
    return Traits[personality < std::size(Traits) ? personality : 0];
}

uint8_t extraOffensiveTries(uint8_t personality) {
    const PersonalityTraits& t = personalityTraits(personality);
    return t.extraTriesSpread ? uint8_t(t.extraTriesBase + randomBelow(t.extraTriesSpread)) : t.extraTriesBase;
}

int32_t ComputerOpponent::placeBonus(const Facility* place) const {
    return place && personalityTraits(personality).valueAsBonus ? place->objectiveValue : 0;
}

bool ComputerOpponent::garrisonStand(Facility* place, Formation* enemy) {
    Formation* g = place ? place->garrison : nullptr;
    if (!g) return false;
    const General* leader = topCommander(g);
    if (!leader) return false;
    std::optional<OrderType> type;
    switch (personalityTraits(personality).garrisonStand) {
    case StandValuedCity: {
        const uint32_t v = place->objectiveValue + roll() + leader->ratings[2];
        type = v >= 200 ? OrderEntrench : v >= 100 ? OrderDefend : OrderHold;
        break;
    }
    case StandOwnCommander: {
        const General* c = g->commander.get();
        if (!c) {
            type = OrderHold;
        } else if (ownSide == 1) {
            const uint8_t stance = leaderRating3Decision(c);
            type = stance == 2 ? OrderEntrench : stance == 1 ? OrderDefend : OrderHold;
        } else {
            const uint32_t t = (70 * c->ratings[1] + 5 * place->objectiveValue) / 100 + 10;
            type = roll() >= t ? OrderEntrench : OrderDefend;
        }
        break;
    }
    case StandRollAgainstRating:
        type = roll() >= leader->ratings[2] ? OrderEntrench : OrderHold;
        break;
    default:
        break;
    }
    if (type) {
        OrderRecord order;
        order.set(*type, TransportRoad, place->position);
        g->giveOrder(order);
        if (AiUnitState* s = aiOf(g)) {
            s->flags |= AiOrdered;
            s->task = AiTaskDefend;
        }
    }
    return oddsDecision(leader, int32_t(combatValue(g)), int32_t(combatValue(enemy)), randomByte(), 0) == DecideAttack;
}
