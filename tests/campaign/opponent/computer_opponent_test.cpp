/*
 * These tests exercise the computer opponent: its defaults, the one draw setUp makes for a fresh
 * game and none for a restored one, and how setUp resets the AI records of its own formations.
 * They also cover forgetting a formation, clearing place marks, rebinding to a rebuilt world on a
 * turn, and the distance-step helpers. The last test checks that the filed search over formations
 * finds exactly what nearestFormation's walk of the tree finds. Draw counts are checked by
 * comparing random1 against a copy taken beforehand.
 */
#include "campaign/opponent/computer_opponent.h"

#include <gtest/gtest.h>

#include "campaign/opponent/ai_unit_state.h"
#include "campaign/world/campaign_world.h"
#include "tests/campaign/world/forces_fixture.h"

using namespace world_test;

namespace {

// There is one player with own side 1, and the seed is fixed; forgetFormation depends on the
// player count, which a later test changes after setUp.
class ComputerOpponentTest : public ::testing::Test {
protected:
    ComputerOpponentTest() {
        options.options.players = 1;
        options.options.ownSide = 1;
        options.options.seedGenerators(1861);
    }

    WorldOptions options;
    CampaignWorld world;
};

// Even before setUp, the force builder already points back at its owner.
TEST_F(ComputerOpponentTest, ANewOpponentHoldsNothingButItsForceBuilder) {
    ComputerOpponent ai;
    EXPECT_EQ(ai.firstByte, 0);
    EXPECT_EQ(ai.personality, 0);
    EXPECT_EQ(ai.self, nullptr);
    EXPECT_EQ(ai.world, nullptr);
    EXPECT_EQ(ai.ownRoot, nullptr);
    EXPECT_EQ(ai.forces.armyMask, 0);
    EXPECT_EQ(ai.forces.owner, &ai);
    EXPECT_EQ(ai.forces.sideTotals.filterIndependent, 0);
    EXPECT_EQ(ai.forces.sideTotals.filterIndependentInBattle, 0);
}

// Side 1 draws a personality of r % 7 (0 to 6), side 2 one of r % 5 + 7 (7 to 11). The army mask
// holds one bit per army, capped at eight: 3 armies give 0x07, 0 give 0, and 9 give 0xFF.
TEST_F(ComputerOpponentTest, TheSetUpDrawsThePersonalityOfItsSideAndMasksItsArmies) {
    struct Case {
        uint8_t side;
        int armies;
        uint32_t seed;
    } cases[] = {{1, 3, 1}, {2, 1, 1}, {1, 0, 2}, {2, 9, 3}, {2, 2, 4}, {1, 8, 5}};
    for (const Case& c : cases) {
        CampaignWorld w;
        options.options.seedGenerators(c.seed);
        SideRoot* own = army_test::addSide(w.sides, c.side);
        // side ^ 3 maps 1 to 2 and 2 to 1.
        SideRoot* enemy = army_test::addSide(w.sides, uint8_t(c.side ^ 3));
        for (int i = 0; i < c.armies; ++i) own->createChild(at(i, 0), nullptr);
        // The copy is taken before setUp, so r is the value setUp's single draw should see.
        Random copy = options.options.random1;
        const uint32_t r = copy.next();

        ComputerOpponent ai;
        ai.setUp(w, c.side, false);
        EXPECT_EQ(ai.personality, c.side == 2 ? r % 5 + 7 : r % 7) << int(c.side);
        EXPECT_EQ(ai.forces.armyMask, c.armies >= 8 ? 0xFF : (1 << c.armies) - 1) << c.armies;
        EXPECT_EQ(ai.side, c.side);
        EXPECT_EQ(ai.ownSide, c.side);
        EXPECT_EQ(ai.ownRoot, own);
        EXPECT_EQ(ai.enemyRoot, enemy);
        EXPECT_EQ(ai.world, &w);
        EXPECT_EQ(ai.waterNetwork, &w.waterNetwork);
        EXPECT_EQ(ai.self, &ai);
        // One draw, no more.
        EXPECT_EQ(options.options.random1.next(), copy.next());
    }
}

// A restore keeps the saved personality, mask and AI tasks, and makes no draw. With no side 1 in
// this world, enemyRoot stays null.
TEST_F(ComputerOpponentTest, ARestoredOpponentKeepsWhatWasSavedAndDrawsNothing) {
    Forces south = addForces(world.sides, 2, {at(0, 0)});
    ComputerOpponent ai;
    ai.personality = 10;
    ai.forces.armyMask = 0x05;
    south.army->aiState->task = AiTaskSeize;
    Random copy = options.options.random1;
    ai.setUp(world, 2, true);
    EXPECT_EQ(ai.personality, 10);
    EXPECT_EQ(ai.forces.armyMask, 0x05);
    EXPECT_EQ(ai.ownRoot, south.root);
    EXPECT_EQ(ai.enemyRoot, nullptr);
    EXPECT_EQ(ai.self, &ai);
    EXPECT_EQ(south.army->aiState->task, AiTaskSeize);
    EXPECT_EQ(options.options.random1.next(), copy.next());
}

// A fresh setUp clears the tasks of the army and of the independent brigade with its own orders.
// The garrisoned brigade is also given the fort as its target, with AiAtTarget set. The corps and
// the following brigade keep AiTaskEngage.
TEST_F(ComputerOpponentTest, FormationsWithOrdersOfTheirOwnStartWithoutATaskAndGarrisonsAtTheirPlace) {
    Forces south = addForces(world.sides, 2, {at(0, 0), at(5, 0)});
    Facility* fort = addPlace(world, "Fort", 2, at(5, 0));
    Formation* holder = south.brigades[1];
    holder->setIndependent(true);
    holder->setOwnOrders(true);
    attachToPlace(fort, holder, AttachedGarrison);
    Formation* follower = south.brigades[0];
    for (Formation* f : {south.army, south.corps, south.division, holder, follower}) f->aiState->task = AiTaskEngage;

    ComputerOpponent ai;
    ai.setUp(world, 2, false);
    EXPECT_EQ(south.army->aiState->task, AiTaskNone);
    EXPECT_EQ(south.army->aiState->target, nullptr);
    EXPECT_EQ(holder->aiState->task, AiTaskNone);
    EXPECT_EQ(holder->aiState->target, fort);
    EXPECT_TRUE(holder->aiState->flags & AiAtTarget);
    // Those that follow their parents are left as they are.
    EXPECT_EQ(south.corps->aiState->task, AiTaskEngage);
    EXPECT_EQ(follower->aiState->task, AiTaskEngage);
}

// Forgetting clears the task, the target, AiOrdered and AiAtTarget, but keeps AiCommitted and
// AiPosted, and reports true only when it cleared something. It refuses the enemy's formations,
// null, a regiment, and anything at all once there are two players. That last check happens at
// call time, since players changes after setUp.
TEST_F(ComputerOpponentTest, OnlyTheComputersFormationsAreForgotten) {
    Forces north = addForces(world.sides, 1, {at(0, 0)});
    Forces south = addForces(world.sides, 2, {at(9, 0)});
    Facility* fort = addPlace(world, "Fort", 2);
    for (Formation* f : {north.brigades[0], south.brigades[0]}) {
        f->aiState->task = AiTaskDefend;
        f->aiState->target = fort;
        f->aiState->flags = AiOrdered | AiCommitted | AiAtTarget | AiPosted;
    }
    ComputerOpponent ai;
    ai.setUp(world, 2, false);
    EXPECT_TRUE(ai.forgetFormation(south.brigades[0]));
    const AiUnitState& s = *south.brigades[0]->aiState;
    EXPECT_EQ(s.task, AiTaskNone);
    EXPECT_EQ(s.target, nullptr);
    EXPECT_EQ(s.flags, AiCommitted | AiPosted);

    EXPECT_FALSE(ai.forgetFormation(north.brigades[0]));
    EXPECT_EQ(north.brigades[0]->aiState->task, AiTaskDefend);
    EXPECT_FALSE(ai.forgetFormation(nullptr));
    EXPECT_FALSE(ai.forgetFormation(south.brigades[0]->firstChild));  // a regiment has no record
    options.options.players = 2;
    south.army->aiState->task = AiTaskDefend;
    EXPECT_FALSE(ai.forgetFormation(south.army));
    EXPECT_EQ(south.army->aiState->task, AiTaskDefend);
}

// The marks sit in the top three bits of ownerByte. clearPlaceMarks(true) clears only
// PlaceConsidered, false clears all three, and the owner and fortification read back unchanged.
TEST_F(ComputerOpponentTest, PlaceMarksLeaveOwnerAndFortificationAlone) {
    Facility* a = addPlace(world, "A", 2);
    a->setFortification(5);
    a->ownerByte |= PlaceConsidered | PlaceDefended | PlaceTargeted;
    ComputerOpponent ai;
    ai.setUp(world, 2, true);
    ai.clearPlaceMarks(true);
    EXPECT_EQ(a->ownerByte & 0xE0, PlaceDefended | PlaceTargeted);
    ai.clearPlaceMarks(false);
    EXPECT_EQ(a->ownerByte & 0xE0, 0);
    EXPECT_EQ(a->owner(), 2);
    EXPECT_EQ(a->fortification(), 5);
}

// takeTurn rebinds world and ownRoot to the world it is given, leaves that world's hash unchanged
// and makes no draw.
TEST_F(ComputerOpponentTest, TheTurnStandInLooksTheWorldUpAndChangesNothing) {
    Forces south = addForces(world.sides, 2, {at(0, 0)});
    ComputerOpponent ai;
    ai.setUp(world, 2, false);
    CampaignWorld rebuilt;
    SideRoot* root = army_test::addSide(rebuilt.sides, 2);
    const uint64_t before = worldHash(rebuilt);
    Random copy = options.options.random1;
    ai.takeTurn(rebuilt);
    EXPECT_EQ(ai.world, &rebuilt);
    EXPECT_EQ(ai.ownRoot, root);
    EXPECT_EQ(worldHash(rebuilt), before);
    EXPECT_EQ(options.options.random1.next(), copy.next());
}

// distanceInSteps rounds down, so 3 * 122880 - 1 counts as 2 steps. withinSteps is strict: exactly
// 3 steps is not within 3. 17476 steps come to 2147450880, below INT32_MAX, so INT32_MAX lies
// beyond them.
TEST_F(ComputerOpponentTest, DistancesCountInStepsOfOneAndSevenEighths) {
    EXPECT_EQ(aiDistanceStep, 122880);
    EXPECT_EQ(distanceInSteps(3 * aiDistanceStep - 1), 2);
    EXPECT_EQ(distanceInSteps(3 * aiDistanceStep), 3);
    EXPECT_TRUE(withinSteps(3 * aiDistanceStep - 1, 3));
    EXPECT_FALSE(withinSteps(3 * aiDistanceStep, 3));
    // 65535 steps would be far beyond 32 bits: it means no limit.
    EXPECT_TRUE(withinSteps(INT32_MAX, UnlimitedSteps));
    EXPECT_FALSE(withinSteps(INT32_MAX, 17476));
    Random copy = options.options.random1;
    // randomBelow(0) returns 0 without drawing, since the next call still matches copy's first
    // draw.
    EXPECT_EQ(randomBelow(0), 0u);
    EXPECT_EQ(randomBelow(100), copy.next() % 100);
}

// The turn's filing of the enemy finds what the walk of the tree finds: the nearest within the
// radius, the first of equals in the walk's order, passing over those engaged; from points
// among, beside and far from the formations.
TEST_F(ComputerOpponentTest, TheFiledSearchFindsWhatTheWalkFinds) {
    // The opponent plays side 1, so nearestFormation(2, ...) searches the side-2 tree built here.
    SideRoot* root = army_test::addSide(world.sides, 2);
    army_test::addSide(world.sides, 1);
    std::vector<Formation*> all;
    uint32_t seed = 1862;
    // A local linear congruential generator lays out the map reproducibly without touching the
    // game's generators.
    auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 8; };
    for (int a = 0; a < 6; ++a) {
        // Two armies stand alike far off the others, so that a point between them ties.
        const MapPoint armyAt = a < 2 ? at(a == 0 ? 100 : 300, 900) : at(int(next() % 2000), int(next() % 1500));
        Formation* army = root->createChild(armyAt, nullptr);
        all.push_back(army);
        for (int c = 0; c < 2; ++c) {
            Formation* corps = army->createChild(armyAt, nullptr);
            for (int d = 0; d < 2; ++d) {
                Formation* division = corps->createChild(armyAt, nullptr);
                for (int b = 0; b < 3; ++b) {
                    Formation* brigade = world_test::addBrigade(division, armyAt);
                    // Roughly a third of the brigades get advance orders of their own; all
                    // collects these and every army.
                    if (next() % 3 == 0) {
                        brigade->setOwnCurrentOrder(OrderAdvance, at(int(next() % 2400), int(next() % 1700)));
                        all.push_back(brigade);
                    }
                }
                if (next() % 2 == 0) division->setOwnCurrentOrder(OrderMarch, at(int(next() % 2400), int(next() % 1700)));
            }
        }
    }
    ComputerOpponent ai;
    ai.setUp(world, 1, false);
    OfferedFormations filing;
    // The filing is made once, before any formation is flagged engaged. Round 1 therefore checks
    // that it honours AiEngaged at query time.
    filing.file(root);
    const MapPoint points[] = {at(200, 900), at(0, 0), at(1200, 800), at(2399, 1699), at(-3000, 5000),
                               at(5000, -2000), at(700, 300), at(1500, 1400)};
    const uint16_t radii[] = {UnlimitedSteps, 1, 5, 40, 300};
    int found = 0;
    for (int round = 0; round < 2; ++round) {
        for (MapPoint p : points)
            for (uint16_t radius : radii) {
                SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y << " within " << radius);
                Formation* walked = ai.nearestFormation(2, p, radius);
                EXPECT_EQ(filing.nearest(p, radius), walked);
                found += walked != nullptr;
            }
        // Some of them engaged: passed over by both.
        int engaged = 0;
        // Every third entry of all is flagged; aiOf can return null, and those are skipped.
        for (size_t i = 0; i < all.size(); i += 3)
            if (AiUnitState* s = aiOf(all[i])) {
                s->flags |= AiEngaged;
                ++engaged;
            }
        if (round == 0) {
            ASSERT_GT(engaged, 2);
        }
    }
    // Requiring many non-null results keeps the comparisons from passing on null against null
    // alone.
    EXPECT_GT(found, 20);
    // Between the two lone armies, as far from both: the first of them.
    EXPECT_EQ(OfferedFormations().nearest(at(200, 900), UnlimitedSteps), nullptr);
    OfferedFormations fresh;
    // The flags are cleared and a fresh filing made, so the tie below is decided by walk order
    // alone.
    for (Formation* f : all)
        if (AiUnitState* s = aiOf(f)) s->flags = 0;
    fresh.file(root);
    // at(200, 900) is 100 from both armies at 100 and 300, and the first army in walk order,
    // all[0], wins.
    EXPECT_EQ(fresh.nearest(at(200, 900), UnlimitedSteps), all[0]);
    // A side of one army, filed in a square of one unit, looked at from across the map.
    CampaignWorld lone;
    SideRoot* alone = army_test::addSide(lone.sides, 2);
    Formation* army = alone->createChild(at(10, 10), nullptr);
    // Filing the new side replaces the earlier contents, so only this army can be found.
    fresh.file(alone);
    EXPECT_EQ(fresh.nearest(at(2400, 1700), UnlimitedSteps), army);
    // With no limit, even a point far outside the map finds the army, but a radius of 40 steps
    // does not reach it from the far corner.
    EXPECT_EQ(fresh.nearest({-5 * MapWidth, 3 * MapHeight}, UnlimitedSteps), army);
    EXPECT_EQ(fresh.nearest(at(2400, 1700), 40), nullptr);
}

} // namespace
