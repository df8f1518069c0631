/*
 * Computes the resolution numbers in layers. combatValue weights men by arm and class, and
 * modifiedValue changes a brigade's value by percent terms from its regiments' averages, its
 * commander, its ground in a running battle and its order. brigadesValue sums that over the
 * dependent brigades for subFormationValue and valueUnderOrder. Sums run in 64 bits and are held
 * to the int32 range once, at the end. distributeLosses and inflictRandomLosses pick regiments
 * through nthRegiment's countdown index.
 */
#include "campaign/rules/combat_strength.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "campaign/army/formation_classes.h"
#include "campaign/army/strength_summary.h"
#include "campaign/places/facility.h"
#include "campaign/world/encounter.h"
#include "shell/options/game_options.h"

BattleGroundServices battleGroundServices;

const uint16_t combatWeights[3][4] = {{10, 5, 15, 10}, {5, 5, 15, 10}, {100, 50, 150, 250}};
const int8_t orderCombatModifier[9] = {0, 5, 10, 0, 10, 20, -5, -10, -20};
const uint8_t orderInitiativeBonus[9] = {40, 50, 30, 0, 0, 0, 20, 10, 0};
const int32_t fortificationBase[MaxFortificationLevel + 1] = {5, 25, 85, 185, 325};

// Without game options every draw is 0, so each modulo result below is 0 and distributeLosses
// removes no men.
uint32_t sharedDraw() { return gameOptions ? gameOptions->random1.next() : 0; }

int32_t clampToInt32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

namespace {

template <class Table>
auto byOrderType(const Table& table, int8_t type) -> decltype(table[0]) {
    // A type outside 0 to OrderTypeCount - 1 reads this zero value, and because it is static the
    // returned reference outlives the call.
    static const std::remove_cvref_t<decltype(table[0])> none{};
    return type >= 0 && type < OrderTypeCount ? table[type] : none;
}

// v + v x m / 100, nothing left at -100 or below.
int32_t applyPercent(int64_t v, int64_t m) {
    // Example: v 1000 with m -30 gives 1000 - 300 = 700, and with m 25 it gives 1250. The product
    // is formed in 64 bits before the clamp.
    if (m == 0) return clampToInt32(v);
    if (m <= -100) return 0;
    return clampToInt32(v + v * m / 100);
}

// Bands are tested from the top, so a quality average above 200 scores -10, below the 20 given for
// 126 to 200.
int32_t qualityTerm(uint32_t avg) {
    if (avg > 200) return -10;
    if (avg > 125) return 20;
    if (avg > 70) return 10;
    if (avg > 10) return 0;
    return -20;
}
int32_t fatigueTerm(uint32_t avg) {
    if (avg > 250) return 10;
    if (avg > 170) return 0;
    if (avg > 90) return -10;
    return -20;
}
int32_t moraleTerm(uint32_t avg) {
    if (avg > 250) return 20;
    if (avg > 190) return 10;
    if (avg > 130) return 0;
    if (avg > 70) return -10;
    return -20;
}
int32_t supplyTerm(uint32_t avg) {
    if (avg > 250) return 0;
    if (avg > 170) return -10;
    if (avg > 90) return -20;
    return -30;
}
// The leader's bonus from rating 2; nothing without a leader.
int32_t leadershipTerm(const General* g) {
    if (!g) return 0;
    if (g->ratings[1] > 180) return 20;
    if (g->ratings[1] > 90) return 0;
    return -20;
}
int32_t experienceTerm(uint8_t rating) {
    if (rating < 10) return -10;
    if (rating < 70) return 0;
    if (rating < 125) return 10;
    if (rating < 210) return 20;
    return -10;
}

template <class Visit>
void forEachParticipant(const Encounter* encounter, uint8_t side, Visit visit) {
    if (!encounter) return;
    for (const EncounterParticipant* p = encounter->firstParticipant.get(); p; p = p->next.get())
        if (p->formation && p->formation->side() == side) visit(p->formation);
}

template <class Visit>
void forEachDependentChild(const Formation* f, Visit visit) {
    for (Formation* c = f->firstChild; c; c = c->nextSibling)
        if (!c->isIndependent()) visit(c);
}

} // namespace

uint32_t combatValue(const Formation* formation) {
    if (!formation) return 0;
    StrengthSummary s;
    s.setFilter(1, 1);
    formation->strengthSummary(s);
    uint64_t total = 0;
    for (int a = 0; a < ArmCount; ++a)
        for (int c = 0; c < ClassesPerArm; ++c) total += uint64_t(s.menByClass[a][c]) * combatWeights[a][c] / 100;
    return uint32_t(std::min<uint64_t>(total, std::numeric_limits<int32_t>::max()));
}

int32_t fortificationValue(const Facility* place) {
    if (!place) return 0;
    // Levels beyond the table (the owner byte holds up to 7) count as its last.
    const int level = std::min<int>(place->fortification(), MaxFortificationLevel);
    // Example: a city at level 2 has base 85 + 10 = 95 and percent 20 + 40 = 60, giving 95 + 57 =
    // 152. A plain place at level 0 gives 5.
    const int32_t base = fortificationBase[level] + (place->isCity() ? 10 : 0);
    const int32_t percent = (place->isCity() ? 20 : 0) + 20 * level;
    return base + base * percent / 100;
}

int32_t modifiedValue(const Formation* f) { return modifiedValue(f, f->destinationOrder.type); }

int32_t modifiedValue(const Formation* f, int8_t ordered) {
    const uint32_t v = combatValue(f);
    int32_t m = 0;
    uint32_t n = 0, quality = 0, fatigue = 0, morale = 0, supply = 0;
    // Only direct children that are regiments feed the averages, and n = 0 leaves these four terms
    // out.
    for (const Formation* c = f->firstChild; c; c = c->nextSibling) {
        const Regiment* r = asRegiment(c);
        if (!r) continue;
        ++n;
        quality += r->quality;
        fatigue += r->fatigue;
        morale += r->morale;
        supply += r->supply;
    }
    if (n) m += qualityTerm(quality / n) + fatigueTerm(fatigue / n) + moraleTerm(morale / n) + supplyTerm(supply / n);
    m += leadershipTerm(f->commander.get());

    // Outside a running battle the given order type applies. On the field the battle unit's own
    // order replaces it.
    int8_t orderType = ordered;
    if (battleGroundServices.groundModifier && f->battleUnit) {
        int32_t ground = 0;
        const BattleGround where = battleGroundServices.groundModifier(*f->battleUnit, ground);
        if (where != BattleGround::NoBattle) {
            // Off the field the -100 zeroes the value unless the other terms lift m back above
            // -100.
            m += where == BattleGround::OnField ? ground : -100;
            orderType = f->battleUnit->order.type;
        }
    }
    m += byOrderType(orderCombatModifier, orderType);
    return applyPercent(v, m);
}

namespace {

// The sum of a brigade's value over the brigades that move with the formation.
template <class BrigadeValue>
int64_t brigadesValue(const Formation* f, BrigadeValue value) {
    // Recursion stops at brigade level or below. Above it, only dependent children add to the
    // total.
    if (f->level >= LevelBrigade) return value(f);
    int64_t total = 0;
    forEachDependentChild(f, [&](Formation* c) { total += brigadesValue(c, value); });
    return total;
}

} // namespace

int32_t subFormationValue(const ResolutionContext&, const Formation* f) {
    return clampToInt32(brigadesValue(f, [](const Formation* b) { return modifiedValue(b); }));
}

int32_t valueUnderOrder(const Formation* f, int8_t ordered) {
    return clampToInt32(brigadesValue(f, [ordered](const Formation* b) { return modifiedValue(b, ordered); }));
}

int32_t sideCombatValue(const ResolutionContext& context, uint8_t side) {
    int64_t total = 0;
    forEachParticipant(context.encounter, side, [&](Formation* f) { total += subFormationValue(context, f); });
    if (context.place && context.place->owner() == side) total += fortificationValue(context.place);
    return clampToInt32(total);
}

int32_t initiativeValue(const ResolutionContext& context, uint8_t side) {
    int64_t sum = 0;
    const Formation* top = nullptr;
    static constexpr uint8_t cavalryWeight[ClassesPerArm] = {1, 1, 2, 2};
    forEachParticipant(context.encounter, side, [&](Formation* f) {
        if (!top || f->level < top->level) top = f;
        sum += byOrderType(orderInitiativeBonus, f->destinationOrder.type);
        StrengthSummary s;
        s.setFilter(1, 0);
        f->strengthSummary(s);
        // Cavalry regiments add 1 each in the first two classes and 2 each in the last two.
        for (int c = 0; c < ClassesPerArm; ++c) sum += int64_t(s.regimentsByClass[ArmCavalry][c]) * cavalryWeight[c];
    });
    if (!top || sum == 0) return clampToInt32(sum);
    // A top formation without a leader neither gains nor loses initiative.
    const General* g = top->commander.get();
    if (!g) return clampToInt32(sum);
    // Example: sum 100 with leadership 20 and experience terms 10 and 0 gives +30, so 130.
    const int32_t b = leadershipTerm(g) + experienceTerm(g->ratings[3]) + experienceTerm(g->ratings[0]);
    return applyPercent(sum, b);
}

uint32_t regimentCount(const Formation* f) {
    if (!f) return 0;
    // At brigade level and below the child count is taken as it stands. Above it, dependent
    // children are counted recursively.
    if (f->level >= LevelBrigade) return f->childCount;
    uint32_t n = 0;
    forEachDependentChild(f, [&](Formation* c) { n += regimentCount(c); });
    return n;
}

// k falls by one at each dependent child of a brigade-level formation, and the child where it
// reaches -1 is returned. Passed by reference, the count carries across subtrees and participants.
// With k 2 and brigades of two and three regiments, the second brigade's first child is returned.
Regiment* nthRegiment(Formation* f, int32_t& k) {
    if (!f) return nullptr;
    for (Formation* c = f->firstChild; c; c = c->nextSibling) {
        if (c->isIndependent()) continue;
        if (f->level < LevelBrigade) {
            if (Regiment* r = nthRegiment(c, k)) return r;
        } else if (--k == -1) {
            return asRegiment(c);
        }
    }
    return nullptr;
}

void distributeLosses(uint8_t side, uint32_t losses, Encounter* encounter) {
    const uint64_t L = losses;
    // Example: 1500 losses split into 100 artillery, 400 cavalry and 1000 infantry, with infantry
    // taking the rounding remainder.
    uint64_t artillery = L / 15, cavalry = L * 4 / 15;
    uint64_t infantry = L - artillery - cavalry;

    uint64_t n = 0;
    forEachParticipant(encounter, side, [&](Formation* f) {
        if (f->level < LevelBrigade)
            forEachDependentChild(f, [&](Formation* c) { n += regimentCount(c); });
        else
            n += f->childCount;
    });
    if (n == 0) return;
    // The +1 keeps per at least 1, so the modulo below never divides by zero.
    const uint64_t per = L / n + 1;

    // The loop stops once all three budgets are spent or after 8n + 1 picks, so regiments with no
    // men left cannot hold it.
    for (uint64_t picks = 0; (artillery || cavalry || infantry) && picks < 8 * n + 1; ++picks) {
        // Separate statements fix the order of the draws, which the operands of + would not. g
        // ranges over 0 to 2 x per - 2.
        const uint64_t first = sharedDraw() % per;
        uint64_t g = first + sharedDraw() % per;
        int32_t k = int32_t(sharedDraw() % n);
        Regiment* found = nullptr;
        for (const EncounterParticipant* p = encounter->firstParticipant.get(); p && !found; p = p->next.get())
            if (p->formation && p->formation->side() == side) found = nthRegiment(p->formation, k);
        if (!found) continue;
        g = std::min<uint64_t>(g, found->menPresent);
        uint64_t* budget = nullptr;
        switch (found->arm()) {
        case ArmInfantry: budget = &infantry; break;
        case ArmCavalry: budget = &cavalry; break;
        case ArmArtillery: budget = &artillery; break;
        default: break;
        }
        if (budget) {
            g = std::min(g, *budget);
            *budget -= g;
        }
        if (g == 0) continue;
        const uint32_t p1 = sharedDraw() % 10;
        const uint32_t p = p1 + sharedDraw() % 10;
        // p runs 0 to 18, so 10 to 28 percent of g are killed and the rest are counted absent. For
        // example, g 50 with p 6 kills 8.
        const uint64_t killed = g * (p + 10) / 100;
        found->menPresent = uint16_t(found->menPresent - g);
        // The counts hold at their largest rather than wrap.
        found->menKilled = uint16_t(std::min<uint64_t>(uint64_t(found->menKilled) + killed, UINT16_MAX));
        found->menAbsent = uint16_t(std::min<uint64_t>(uint64_t(found->menAbsent) + g - killed, UINT16_MAX));
    }
}

void inflictRandomLosses(const ResolutionContext& context) {
    // d runs -19 to 19, so a value of 1000 with d 7 becomes 1070.
    auto vary = [](uint64_t value) {
        const int64_t r1 = sharedDraw() % 20;
        const int64_t d = r1 - int64_t(sharedDraw() % 20);
        if (d > 0) value += uint64_t(d) * value / 100;
        if (d < 0) value -= uint64_t(-d) * value / 100;
        return uint32_t(std::min<uint64_t>(value, UINT32_MAX));
    };
    // Side 1 takes side 2's varied value as losses, and negative values count as 0. Side 2's value
    // is varied first, which keeps the draws in one order.
    const uint32_t a = vary(uint32_t(std::max(0, context.valueSide2)));
    const uint32_t b = vary(uint32_t(std::max(0, context.valueSide1)));
    distributeLosses(1, a, context.encounter);
    distributeLosses(2, b, context.encounter);
}
