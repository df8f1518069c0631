#include "campaign/world/encounter.h"

#include <gtest/gtest.h>

#include "campaign/army/strength_summary.h"
#include "campaign/world/campaign_world.h"
#include "tests/campaign/world/forces_fixture.h"

using namespace world_test;

namespace {

constexpr int32_t Step = 1;  // the smallest distance there is
const GameTime Noon(500, 12 * CentisecondsPerHour);

std::vector<Formation*> participants(const Encounter& e) {
    std::vector<Formation*> all;
    for (const EncounterParticipant* p = e.firstParticipant.get(); p; p = p->next.get()) all.push_back(p->formation);
    return all;
}

class EncounterTest : public ::testing::Test {
protected:
    WorldOptions options;
    CampaignWorld world;
};

TEST_F(EncounterTest, ContactsMergeBelowTheMergeRadiusIntoTheNearestEncounter) {
    struct Case {
        int32_t second;  // x of the second contact, raw
        int expected;
    } cases[] = {
        {7 * MapUnit, 1}, {8 * MapUnit, 2}, {encounterMergeRadius - Step, 1}, {encounterMergeRadius, 2},
    };
    for (const Case& c : cases) {
        EncounterList list;
        Encounter* first = list.findOrCreate(world.sides, {0, 0}, Noon, EncounterBattle);
        Encounter* second = list.findOrCreate(world.sides, {c.second, 0}, Noon, EncounterBattle);
        EXPECT_EQ(list.count(), c.expected) << c.second;
        EXPECT_EQ(second == first, c.expected == 1) << c.second;
    }
    // Of two in range the nearer wins, and the first on a tie.
    EncounterList list;
    list.append(std::make_unique<Encounter>(at(0, 0), Noon, EncounterBattle));
    Encounter* b = list.append(std::make_unique<Encounter>(at(10, 0), Noon, EncounterBattle));
    EXPECT_EQ(list.findOrCreate(world.sides, at(6, 0), Noon, EncounterBattle), b);
    EXPECT_EQ(list.findOrCreate(world.sides, at(5, 0), Noon, EncounterBattle), list.first());
    EXPECT_EQ(list.count(), 2);
}

TEST_F(EncounterTest, AContactNearAResolvedAssaultAddsNothingToFight) {
    Encounter* resolved = world.encounters.findOrCreate(world.sides, at(100, 100), Noon, EncounterNothingToFight);
    Encounter* again = world.encounters.findOrCreate(world.sides, at(103, 100), GameTime(501, 0), EncounterBattle);
    EXPECT_EQ(again, resolved);
    EXPECT_EQ(resolved->kind, EncounterNothingToFight);
    EXPECT_EQ(resolved->point, at(100, 100));
    EXPECT_EQ(resolved->when, Noon);
}

TEST_F(EncounterTest, ANewEncounterGathersTheGroupsOfNearbyBrigadesOfBothSides) {
    const MapPoint point = at(200, 200);
    Forces north = addForces(world.sides, 1, {});
    Forces south = addForces(world.sides, 2, {});
    // Side 1: one brigade exactly at the join radius, one a step beyond, one independent and
    // near but retreating.
    Formation* edge = addBrigade(north.division, {point.x + encounterJoinRadius, point.y});
    Formation* beyond = addBrigade(north.division, {point.x, point.y - encounterJoinRadius - Step});
    Formation* retreating = addBrigade(north.division, point);
    retreating->setIndependent(true);
    retreating->currentOrder.type = OrderWithdrawLong;
    // Side 2: an independent brigade on the point and one already engaged today.
    Formation* raider = addBrigade(south.division, point);
    raider->setIndependent(true);
    Formation* busy = addBrigade(south.division, point);
    busy->setIndependent(true);
    markEngaged(busy);

    Encounter* e = world.encounters.findOrCreate(world.sides, point, Noon, EncounterBattle);
    // In tree order, each put in front: side 1's army (the group of the edge brigade), then
    // side 2's raider.
    EXPECT_EQ(participants(*e), (std::vector<Formation*>{raider, north.army}));
    EXPECT_EQ(e->firstParticipant->joined, Noon);
    EXPECT_EQ(e->sidesPresent(), 3);
    // The army's mark reaches its dependent formations, not the independent ones.
    EXPECT_TRUE(isEngaged(north.army) && isEngaged(edge) && isEngaged(beyond) && isEngaged(raider));
    EXPECT_FALSE(isEngaged(retreating));
    EXPECT_TRUE(isEngaged(edge->firstChild));
    EXPECT_FALSE(isEngaged(south.army));
    EXPECT_FALSE(e->hasParticipant(busy));

    // Engaged today, none of them is gathered by a second encounter.
    Encounter* other = world.encounters.findOrCreate(world.sides, {point.x + 2 * encounterJoinRadius, point.y}, Noon,
                                                     EncounterBattle);
    EXPECT_NE(other, e);
    EXPECT_EQ(other->participantCount(), 0);
}

TEST_F(EncounterTest, AMovedBrigadeJoinsOnlyTheFirstEncounterWithinTheJoinRadius) {
    Forces north = addForces(world.sides, 1, {});
    Formation* brigade = addBrigade(north.division, at(0, 0));
    brigade->setIndependent(true);
    world.encounters.append(std::make_unique<Encounter>(MapPoint{encounterJoinRadius, 0}, Noon, EncounterBattle));
    Encounter* second = world.encounters.append(std::make_unique<Encounter>(at(10, 0), Noon, EncounterBattle));
    Encounter* third = world.encounters.append(std::make_unique<Encounter>(at(5, 0), Noon, EncounterBattle));

    // Exactly at the join radius the first does not take it; the second does, not the nearer
    // third.
    const GameTime later(500, 13 * CentisecondsPerHour);
    world.encounters.joinNearby(brigade, later);
    EXPECT_EQ(world.encounters.first()->participantCount(), 0);
    EXPECT_EQ(participants(*second), std::vector<Formation*>{brigade});
    EXPECT_EQ(second->firstParticipant->joined, later);
    EXPECT_EQ(third->participantCount(), 0);
    EXPECT_TRUE(isEngaged(brigade->firstChild));

    // Engaged now, it joins nothing more.
    world.encounters.joinNearby(brigade, later);
    EXPECT_EQ(second->participantCount(), 1);
}

TEST_F(EncounterTest, PopDropsOneSidedEncountersAndKeepsTheListWhole) {
    Forces north = addForces(world.sides, 1, {at(0, 0)});
    Forces south = addForces(world.sides, 2, {at(500, 0)});
    auto make = [&](std::initializer_list<Formation*> who) {
        auto e = std::make_unique<Encounter>();
        for (Formation* f : who) e->appendParticipant(f, Noon);
        return world.encounters.append(std::move(e));
    };
    make({north.army});
    Encounter* battle = make({north.brigades[0], south.army});
    make({});
    make({south.army, south.brigades[0]});

    std::unique_ptr<Encounter> popped = world.encounters.popEncounter();
    EXPECT_EQ(popped.get(), battle);
    EXPECT_EQ(world.encounters.count(), 2);
    EXPECT_EQ(world.encounters.popEncounter(), nullptr);
    EXPECT_EQ(world.encounters.count(), 0);
    EXPECT_EQ(world.encounters.last(), nullptr);
    // The list takes new encounters after being emptied.
    Encounter* fresh = make({north.army, south.army});
    EXPECT_EQ(world.encounters.first(), fresh);
    EXPECT_EQ(world.encounters.popEncounter().get(), fresh);
}

TEST_F(EncounterTest, TheLeadIsTheHighestEchelonAndTheStrengthLeavesOutIndependentParts) {
    Forces north = addForces(world.sides, 1, {at(0, 0), at(1, 0)});
    Forces south = addForces(world.sides, 2, {at(2, 0)});
    Formation* detached = addBrigade(north.division, at(3, 0), 700);
    detached->setIndependent(true);
    Encounter e;
    e.appendParticipant(north.corps, Noon);
    e.appendParticipant(north.army, Noon);
    e.appendParticipant(detached, Noon);
    e.appendParticipant(south.brigades[0], Noon);
    EXPECT_EQ(e.leadParticipant(1), north.army);
    EXPECT_EQ(e.leadParticipant(2), south.brigades[0]);
    // The corps and the army both hold the two dependent brigades; the detached one counts once.
    EXPECT_EQ(e.sideStrength(1), 500 + 500 + 500 + 500 + 700);
    EXPECT_EQ(e.sideStrength(2), 500);

    Encounter equals;
    equals.appendParticipant(north.brigades[1], Noon);
    equals.appendParticipant(north.brigades[0], Noon);
    EXPECT_EQ(equals.leadParticipant(1), north.brigades[1]);
    EXPECT_EQ(equals.leadParticipant(2), nullptr);
}

// What a battle would field: regiments with men of an arm that takes the field, below the
// participant by its dependent parts; heavy guns stay in their works.
TEST_F(EncounterTest, ASideTakesTheFieldOnlyWithMenThatCanFightThere) {
    struct Case {
        const char* name;
        uint8_t arm, kind;
        uint16_t men;
        bool detached;  // the brigade is independent of the participant
        bool fields;
    } cases[] = {
        {"foot", ArmInfantry, 0, 500, false, true},
        {"field guns", ArmArtillery, 0, 100, false, true},
        {"heavy guns only", ArmArtillery, 3, 400, false, false},
        {"nobody left", ArmInfantry, 0, 0, false, false},
        {"the only foot detached", ArmInfantry, 0, 500, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CampaignWorld w;
        Forces south = addForces(w.sides, 2, {at(2, 0)});
        Forces north = addForces(w.sides, 1, {});
        Formation* brigade = army_test::addChild(north.division, at(0, 0));
        army_test::addRegiment(brigade, "1st", c.men, 0, regimentType(c.arm, c.kind));
        Formation* guns = army_test::addChild(north.division, at(0, 0));
        army_test::addRegiment(guns, "Heavy", 300, 0, regimentType(ArmArtillery, 3));
        brigade->setIndependent(c.detached);
        Encounter e;
        e.appendParticipant(north.army, Noon);
        e.appendParticipant(south.brigades[0], Noon);
        EXPECT_EQ(e.sideCanTakeTheField(1), c.fields);
        EXPECT_TRUE(e.sideCanTakeTheField(2));
    }
}

TEST_F(EncounterTest, CityAndUnitContactsMeetAtTheMidpointOfTheGroups) {
    Forces north = addForces(world.sides, 1, {at(10, 10)});
    Forces south = addForces(world.sides, 2, {at(-11, 20)});
    north.army->position = at(10, 10);
    south.army->position = at(-11, 21);
    Facility* fort = addPlace(world, "Fort", 2, at(20, -4));

    Encounter* assault = encounterAtCity(world, fort, north.brigades[0], EncounterNothingToFight, Noon);
    EXPECT_EQ(assault->point, at(15, 3));
    EXPECT_EQ(assault->kind, EncounterNothingToFight);
    // The army was gathered once (its brigade stands within the join radius), not twice.
    EXPECT_EQ(participants(*assault), std::vector<Formation*>{north.army});

    Encounter* battle = encounterBetween(world, north.brigades[0], south.brigades[0], Noon);
    EXPECT_NE(battle, assault);
    // (10 - 11) / 2 rounds toward zero; (10 + 21) / 2 = 15.5.
    EXPECT_EQ(battle->point, (MapPoint{-MapUnit / 2, 15 * MapUnit + MapUnit / 2}));
    EXPECT_EQ(battle->kind, EncounterBattle);
    EXPECT_EQ(participants(*battle), std::vector<Formation*>{south.army});
}

TEST_F(EncounterTest, AResumedBattleTakesEveryArmyAndEveryIndependentFormation) {
    Forces north = addForces(world.sides, 1, {at(0, 0), at(1, 0)});
    Forces south = addForces(world.sides, 2, {at(2, 0)});
    Formation* second = addForces(world.sides, 1, {}).army;  // a second side root of side 1
    north.brigades[1]->setIndependent(true);
    south.division->setIndependent(true);
    Formation* deep = addBrigade(south.division, at(3, 0));
    deep->setIndependent(true);

    std::unique_ptr<Encounter> e = makeEncounterFromSides(world.sides);
    EXPECT_EQ(e->point, MapPoint());
    EXPECT_EQ(e->kind, EncounterNothingToFight);
    EXPECT_EQ(participants(*e),
              (std::vector<Formation*>{second, deep, south.division, south.army, north.brigades[1], north.army}));
    for (const EncounterParticipant* p = e->firstParticipant.get(); p; p = p->next.get()) {
        EXPECT_EQ(p->joined, GameTime());
        EXPECT_TRUE(isEngaged(p->formation));
    }
}

} // namespace
