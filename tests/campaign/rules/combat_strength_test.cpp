// The combat rules' numbers: formation and side values, fortifications, initiative, and the
// losses spread over regiments.
#include "campaign/rules/combat_strength.h"

#include <gtest/gtest.h>

#include "campaign/army/side_list.h"
#include "campaign/places/facility.h"
#include "tests/campaign/rules/combat_fixture.h"
#include "tests/campaign/world/world_fixture.h"

using namespace combat_test;

namespace {

// Seeds the generators with 77 for every test. TearDown clears battleGroundServices, so a ground
// modifier set by one test never reaches the next.
class CombatTest : public ::testing::Test {
protected:
    void SetUp() override { options.options.seedGenerators(77); }
    void TearDown() override { battleGroundServices = {}; }
    world_test::WorldOptions options;
    SideList sides;
};

// The values show the weights. 1000 infantry give 100 for class 0, 50 for class 1 and 150 for
// class 2. 1000 cavalry give 50 for class 0 and 100 for class 3. 100 artillery give 100, 50 and
// 250 for classes 0, 1 and 3. 19 class-1 infantry truncate to 0.
TEST_F(CombatTest, CombatValueWeighsEachArmAndClassAndTruncatesEachCell) {
    struct Case {
        uint8_t arm, kind;
        uint16_t men;
        uint32_t value;
    } cases[] = {
        {ArmInfantry, 0, 1000, 100}, {ArmInfantry, 1, 1000, 50},  {ArmInfantry, 2, 1000, 150},
        {ArmCavalry, 0, 1000, 50},   {ArmCavalry, 3, 1000, 100},  {ArmArtillery, 0, 100, 100},
        {ArmArtillery, 1, 100, 50},  {ArmArtillery, 3, 100, 250}, {ArmInfantry, 1, 19, 0},
    };
    for (const Case& c : cases) {
        SideList list;
        // {{}} gives the division one empty brigade, so the single regiment added next is the
        // brigade's whole value.
        Force f = addForce(list, 1, {{}});
        plainRegiment(f.brigades[0], c.men, c.arm, c.kind);
        EXPECT_EQ(combatValue(f.brigades[0]), c.value) << int(c.arm) << "/" << int(c.kind);
    }
    // Cells are divided apart: 19 + 19 men of two cells give 0 + 1, not (19x5 + 19x10) / 100 = 2.
    Force f = addForce(sides, 1, {{}});
    plainRegiment(f.brigades[0], 19, ArmInfantry, 1);
    plainRegiment(f.brigades[0], 19, ArmInfantry, 3);
    EXPECT_EQ(combatValue(f.brigades[0]), 1u);
    EXPECT_EQ(combatValue(nullptr), 0u);
    // Independent brigades stay out of their division's value.
    Formation* other = f.division->createChild({}, nullptr);
    plainRegiment(other, 1000);
    other->setIndependent(true);
    EXPECT_EQ(combatValue(f.division), 1u);
}

// Cities are worth more than plain facilities at the same level: 18 against 5 at level 0, and 670
// against 585 at level 4. Level 7 gives the same 585 as level 4.
TEST_F(CombatTest, FortificationValueByKindAndLevel) {
    struct Case {
        bool city;
        uint8_t level;
        int32_t value;
    } cases[] = {{true, 0, 18}, {false, 0, 5}, {false, 4, 585}, {true, 4, 670}, {false, 2, 119}, {true, 1, 49},
                 {false, 7, 585}};
    for (const Case& c : cases) {
        std::unique_ptr<Facility> place = c.city ? std::make_unique<City>() : std::make_unique<Facility>();
        place->setFortification(c.level);
        EXPECT_EQ(fortificationValue(place.get()), c.value) << c.city << " " << int(c.level);
    }
}

// Each case starts from a value of 100 (1000 class-0 infantry), and the modifiers are percentages
// of it. A rating2 of -1 leaves the brigade without a commander. Order numbers are cast straight
// to OrderType. Totals at or below -100% give 0.
TEST_F(CombatTest, ModifiedValueAddsTheRegimentsStateLeaderGroundAndOrders) {
    struct Case {
        uint8_t quality, fatigue, morale, supply;
        int rating2;  // -1: no commander
        int8_t order;
        int32_t value;
    } cases[] = {
        {11, 200, 150, 251, -1, OrderHold, 100},   // nothing: the value itself
        {0, 0, 255, 255, -1, OrderHold, 80},        // a new regiment: -20 -20 +20 0
        {100, 251, 200, 200, 181, 5, 160},          // +10 +10 +10 -10 +20 +20
        {201, 91, 71, 91, 91, 1, 55},               // -10 -10 -10 -20 0 +5
        {0, 0, 70, 90, -1, 7, 0},                   // exactly -100
        {0, 0, 70, 90, 0, 8, 0},                    // below -100
        {0, 0, 70, 90, -1, 6, 5},                   // -95
    };
    for (const Case& c : cases) {
        SideList list;
        Force f = addForce(list, 1, {{1000}});
        Regiment* r = asRegiment(f.brigades[0]->firstChild);
        r->quality = c.quality;
        r->fatigue = c.fatigue;
        r->morale = c.morale;
        r->supply = c.supply;
        if (c.rating2 >= 0) lead(f.brigades[0], 0, uint8_t(c.rating2));
        f.brigades[0]->destinationOrder.type = OrderType(c.order);
        EXPECT_EQ(modifiedValue(f.brigades[0]), c.value) << int(c.quality) << " " << c.rating2;
    }
}

// Entrenching adds 20 in the campaign. Once a battle unit exists, its ground (7) and its attack
// order (10) replace that term: 100 + 7 + 10 = 117. A destroyed unit off the field counts 0, and
// NoBattle brings back the campaign term.
TEST_F(CombatTest, BattleTermReadsTheUnitsGroundAndOrderWhileABattleRuns) {
    Force f = addForce(sides, 1, {{1000}});
    f.brigades[0]->destinationOrder.type = OrderEntrench;  // +20 in the campaign
    EXPECT_EQ(modifiedValue(f.brigades[0]), 120);
    f.brigades[0]->battleUnit = std::make_unique<army_test::TestUnit>(BattleUnitKind::Brigade);
    f.brigades[0]->battleUnit->order.type = OrderAttack;  // +10 in the battle
    battleGroundServices.groundModifier = [](const BattleUnit& u, int32_t& m) {
        m = 7;
        return u.flags & UnitDestroyed ? BattleGround::OffField : BattleGround::OnField;
    };
    EXPECT_EQ(modifiedValue(f.brigades[0]), 117);
    f.brigades[0]->battleUnit->flags |= UnitDestroyed;
    f.brigades[0]->battleUnit->order.type = OrderHold;
    EXPECT_EQ(modifiedValue(f.brigades[0]), 0);
    // Once the battle is over the unit's ground and order no longer count.
    battleGroundServices.groundModifier = [](const BattleUnit&, int32_t&) { return BattleGround::NoBattle; };
    EXPECT_EQ(modifiedValue(f.brigades[0]), 120);
}

// Side 1 counts its two dependent brigades, 100 + 50, and leaves out the independent one. Side 2's
// brigade counts 40, and its regiment joined separately adds another 40. The level-1 city adds 49
// to its holder only. A side absent from the encounter gets 0.
TEST_F(CombatTest, SideValueSumsDependentBrigadesAndTheHoldersFortification) {
    Force usa = addForce(sides, 1, {{1000}, {500}, {300}});
    usa.brigades[2]->setIndependent(true);
    Force csa = addForce(sides, 2, {{400}});
    Encounter e;
    join(e, {usa.division, csa.brigades[0], csa.brigades[0]->firstChild});
    ResolutionContext c;
    c.encounter = &e;
    EXPECT_EQ(sideCombatValue(c, 1), 150);
    EXPECT_EQ(sideCombatValue(c, 2), 80);  // a regiment participant counts on its own too
    City city;
    city.setOwner(2);
    city.setFortification(1);
    c.place = &city;
    EXPECT_EQ(sideCombatValue(c, 1), 150);
    EXPECT_EQ(sideCombatValue(c, 2), 80 + 49);
    EXPECT_EQ(sideCombatValue(c, 3), 0);
}

// Orders and cavalry give a base of 93. The top leader's ratings then scale it by a percentage.
// Both leaders are at the same level, and the first joined counts.
TEST_F(CombatTest, InitiativeFromOrdersCavalryAndTheTopLeader) {
    struct Case {
        uint8_t r1, r2, r4;
        int32_t value;
    } cases[] = {
        // orders 40 + 50, cavalry regiments of classes 0 and 3: 1 + 2, so a sum of 93
        {70, 100, 9, 93},      // 0 +10 -10
        {125, 181, 70, 139},   // +20 +20 +10 = 50%: 93 + 46
        {210, 90, 5, 56},      // -10 -20 -10 = -40%: 93 - 37
    };
    for (const Case& c : cases) {
        SideList list;
        Force f = addForce(list, 1, {{100}, {100}});
        plainRegiment(f.brigades[0], 100, ArmCavalry, 0);
        plainRegiment(f.brigades[1], 100, ArmCavalry, 3);
        f.brigades[0]->destinationOrder.type = OrderMarch;
        f.brigades[1]->destinationOrder.type = OrderAdvance;
        lead(f.brigades[0], c.r1, c.r2, 0, c.r4);
        lead(f.brigades[1], 255, 255, 0, 255);  // same level, later: not the top
        Encounter e;
        join(e, {f.brigades[0], f.brigades[1]});
        ResolutionContext ctx;
        ctx.encounter = &e;
        EXPECT_EQ(initiativeValue(ctx, 1), c.value) << int(c.r1);
    }
    // A context with no encounter has no initiative.
    ResolutionContext empty;
    EXPECT_EQ(initiativeValue(empty, 1), 0);
}

// The division counts the five regiments of its dependent brigades. The independent brigade counts
// only its own. nthRegiment is zero-based: index 3 finds the fourth regiment, 40. Asking for 7
// passes all five, and k is left at 2.
TEST_F(CombatTest, RegimentsAreCountedAndFoundPastIndependentBrigades) {
    Force f = addForce(sides, 1, {{10, 20}, {30, 40, 50}, {60}});
    f.brigades[2]->setIndependent(true);
    EXPECT_EQ(regimentCount(f.division), 5u);
    EXPECT_EQ(regimentCount(f.brigades[2]), 1u);
    int32_t k = 3;
    Regiment* r = nthRegiment(f.division, k);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->menPresent, 40);
    k = 7;
    EXPECT_EQ(nthRegiment(f.division, k), nullptr);
    EXPECT_EQ(k, 2);  // the count carries on to the next participant
}

// Per-arm losses, indexed by a regiment's arm, together with absent and killed totals over all
// regiments.
struct Tally {
    uint32_t lost[3] = {}, absent = 0, killed = 0;
};

// men must match the brigades' shape, one row per brigade in order of the regiments. A regiment's
// loss is its size before minus menPresent.
Tally tallyLosses(const Force& before, const std::vector<std::vector<uint16_t>>& men) {
    Tally t;
    for (size_t b = 0; b < before.brigades.size(); ++b) {
        size_t i = 0;
        for (Formation* c = before.brigades[b]->firstChild; c; c = c->nextSibling, ++i) {
            const Regiment* r = asRegiment(c);
            t.lost[r->arm()] += men[b][i] - r->menPresent;
            t.absent += r->menAbsent;
            t.killed += r->menKilled;
        }
    }
    return t;
}

// One brigade of 800 infantry, cavalry and artillery loses 14 men on each of four seeds. Infantry
// may lose at most 11, cavalry at most 3 and artillery none. Every man lost is counted as either
// absent or killed.
TEST_F(CombatTest, LossesStayWithinEachArmsBudgetAndGoToAbsentAndKilled) {
    const std::vector<std::vector<uint16_t>> men = {{800, 800, 800}};
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        options.options.seedGenerators(seed);
        SideList list;
        Force f = addForce(list, 1, {{800}});
        plainRegiment(f.brigades[0], 800, ArmCavalry, 0);
        plainRegiment(f.brigades[0], 800, ArmArtillery, 0);
        Encounter e;
        join(e, {f.division});
        distributeLosses(1, 14, &e);
        const Tally t = tallyLosses(f, men);
        EXPECT_LE(t.lost[ArmInfantry], 11u);
        EXPECT_LE(t.lost[ArmCavalry], 3u);
        EXPECT_EQ(t.lost[ArmArtillery], 0u);  // below 15 there is no artillery budget
        EXPECT_EQ(t.absent + t.killed, t.lost[0] + t.lost[1] + t.lost[2]);
        EXPECT_LE(t.killed * 100, (t.absent + t.killed) * 28);  // at most 28 in 100 killed
    }
}

// A regiment of 3 facing 3000 losses drops to 0 and accounts for exactly 3 men.
TEST_F(CombatTest, ASmallRegimentLosesAllItsMenAndNoMore) {
    Force f = addForce(sides, 1, {{3}});
    Encounter e;
    join(e, {f.division});
    distributeLosses(1, 3000, &e);
    const Regiment* r = asRegiment(f.brigades[0]->firstChild);
    EXPECT_EQ(r->menPresent, 0);
    EXPECT_EQ(r->menAbsent + r->menKilled, 3);
}

// Absent and killed start at 65500. More losses leave both at 65535 rather than wrapping.
TEST_F(CombatTest, CountsHoldAtTheirLargestInsteadOfWrapping) {
    Force f = addForce(sides, 1, {{65000}});
    Regiment* r = asRegiment(f.brigades[0]->firstChild);
    r->menAbsent = 65500;
    r->menKilled = 65500;
    Encounter e;
    join(e, {f.division});
    distributeLosses(1, 60000, &e);
    EXPECT_LT(r->menPresent, 65000);
    EXPECT_EQ(r->menAbsent, 65535);
    EXPECT_EQ(r->menKilled, 65535);
}

// With no regiments on either side, inflictRandomLosses must still advance random1 by exactly four
// draws. The test compares the first six bytes of its state with a copy advanced four times.
TEST_F(CombatTest, ASideWithoutRegimentsTakesNoLossesButTheDrawsStillHappen) {
    Force usa = addForce(sides, 1, {{}});
    Force csa = addForce(sides, 2, {{}});
    Encounter e;
    join(e, {usa.division, csa.division});
    ResolutionContext c;
    c.encounter = &e;
    c.valueSide1 = c.valueSide2 = 500;
    Random expected = options.options.random1;
    for (int i = 0; i < 4; ++i) expected.next();
    inflictRandomLosses(c);
    EXPECT_EQ(std::vector<uint8_t>(expected.state(), expected.state() + 6),
              std::vector<uint8_t>(options.options.random1.state(), options.options.random1.state() + 6));
}

} // namespace
