// The computer opponent's rules on small worlds: the fleet odds, the supply fall-back at the
// end of its ladder, building only with its own places and stores, new armies only from armies
// with troops, fleets that neither lose ships on a sortie nor flee into enemy waters, the
// committed marks of a new gathering, and a turn with no commander anywhere.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "campaign/opponent/computer_opponent.h"
#include "campaign/opponent/opponent_reaches.h"
#include "campaign/rules/battle_outcome.h"
#include "campaign/world/campaign_war.h"
#include "campaign/world/campaign_world.h"
#include "data/texts/names.h"
#include "framework/files/language.h"
#include "tests/campaign/world/forces_fixture.h"
#include "tests/campaign/world/scenario_fixture.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/files/language_writer.h"

using namespace world_test;

namespace {

std::vector<uint8_t> stateOf(const Random& r) { return {r.state(), r.state() + 6}; }
Regiment* regimentOf(Formation* brigade) { return asRegiment(brigade->firstChild); }

class OpponentRules : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile({{texts::StateArmy, "Army of %s"}})));
        resetLanguageForTest();
        options.options.players = 1;
        options.options.ownSide = 1;
        options.options.seedGenerators(1861);
        for (auto& r : options.options.realism) r.set(4);
    }
    ComputerOpponent& opponent(uint8_t personality = 0) {
        ai.setUp(world, 2, true);
        ai.personality = personality;
        return ai;
    }
    WaterNode& addNode(uint8_t owner, uint8_t type, MapPoint at, ShipMix ships = {}) {
        auto node = std::make_unique<WaterNode>();
        node->owner = owner;
        node->waterType = type;
        node->position = at;
        node->ships = ships;
        world.waterNetwork.nodes.push_back(std::move(node));
        return *world.waterNetwork.nodes.back();
    }
    // Links each node to the listed ones, in order.
    void link(const std::vector<std::vector<uint16_t>>& neighbours) {
        for (size_t n = 0; n < neighbours.size(); ++n) {
            WaterNode& node = *world.waterNetwork.nodes[n];
            node.firstLink = uint16_t(world.waterNetwork.links.size());
            node.linkCount = uint8_t(neighbours[n].size());
            for (uint16_t m : neighbours[n]) world.waterNetwork.links.push_back(m);
        }
    }
    // Ships at every node and under way.
    uint32_t shipsAfloat() const {
        uint32_t n = 0;
        for (const auto& node : world.waterNetwork.nodes) {
            n += node->ships.total();
            for (const auto& f : node->fleets) n += f->ships.total();
        }
        return n;
    }
    static ShipMix mix(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        ShipMix m;
        m.ships[0] = a, m.ships[1] = b, m.ships[2] = c, m.ships[3] = d;
        return m;
    }

    // A division of the side's corps at the point, sent with the task to advance on Front Royal,
    // a place of its side's at (300, 100).
    static Formation* sentDivision(CampaignWorld& w, Forces& own, MapPoint point, uint8_t task,
                                   OrderTransport transport, uint8_t movement) {
        Formation* d = own.corps->createChild(point, nullptr);
        addBrigade(d, point);
        Facility* place = addPlace(w, "Front Royal", own.army->side(), at(300, 100));
        place->objectiveValue = 2;
        OrderRecord order;
        order.set(OrderAdvance, transport, place->position);
        d->giveOwnOrder(order);
        d->setIndependent(true);
        d->movementState = movement;
        d->aiState->task = task;
        d->aiState->target = place;
        d->aiState->flags |= AiOrdered;
        return d;
    }

    WorldOptions options;
    CampaignWorld world;
    ComputerOpponent ai;
};

TEST_F(OpponentRules, FleetOddsFollowTheStrengthRatioAndTheByte) {
    struct Case {
        ShipMix own, enemy;
        uint8_t r, result;
    } cases[] = {
        {mix(1, 0, 0, 0), mix(0, 0, 0, 0), 255, 1},   // nothing to fight
        {mix(0, 0, 0, 0), mix(1, 0, 0, 0), 0, 0},     // nothing to fight with
        {mix(3, 0, 0, 0), mix(0, 0, 3, 0), 228, 2},   // three times: r below 229
        {mix(3, 0, 0, 0), mix(0, 0, 3, 0), 229, 0},
        {mix(4, 0, 0, 0), mix(0, 0, 3, 0), 255, 2},   // four times or more always
        {mix(0, 0, 3, 0), mix(2, 0, 0, 0), 75, 2},    // half the enemy: r below 76
        {mix(0, 0, 3, 0), mix(2, 0, 0, 0), 76, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fleetOdds(c.own, c.enemy, c.r), c.result) << int(c.r);
    // A raid is one ship: of class 1 when there is one, else 0, 3, 2 in that order.
    EXPECT_EQ(nextShipToAdd(mix(2, 1, 1, 1), {}), mix(0, 1, 0, 0));
    EXPECT_EQ(nextShipToAdd(mix(0, 0, 1, 1), {}), mix(0, 0, 0, 1));
    EXPECT_EQ(nextShipToAdd(mix(0, 0, 1, 1), mix(0, 0, 0, 1)), mix(0, 0, 1, 0));
    EXPECT_EQ(nextShipToAdd(mix(0, 0, 1, 1), mix(0, 0, 1, 1)), ShipMix());
}

TEST_F(OpponentRules, ShortSupplyStepsTheOrderDownTheLadderToARefugeOrOnToItsLastRungsNeverPast) {
    // Supply 40 and no commander: three rungs down the ladder 2 0 1 4 5 3 6 7 8 9 0 0.
    struct Case {
        int8_t type;
        bool refuge;  // else the group advances (type 0) to its destination
    } cases[] = {
        {3, true},    // rung 5 to rung 8 (type 8)
        {6, true},    // rung 6 to rung 9 (type 9)
        {7, false},   // rung 7 to rung 10 (type 0)
        {8, false},   // rung 8 to rung 11 (type 0)
        {-1, false},  // off the ladder (rung 9): rung 12 lies past the end, read as the last
    };
    for (const Case& c : cases) {
        CampaignWorld w;
        Forces own = addForces(w.sides, 2, {at(100, 100)});
        addForces(w.sides, 1, {at(900, 900)});
        Facility* refuge = addPlace(w, "Camp", 2, at(120, 100));
        refuge->objectiveValue = 3;
        refuge->typeFlags |= PlaceDepot;
        Facility* plain = addPlace(w, "Town", 2, at(105, 100));  // nearer, but no camp
        plain->objectiveValue = 3;
        static_cast<Regiment*>(own.brigades[0]->firstChild)->supply = 40;
        OrderRecord order;
        order.set(OrderType(c.type), TransportRoad, at(200, 100));
        own.army->giveOrder(order);
        ai.setUp(w, 2, true);
        ai.reviewFormation(own.army);
        const OrderRecord& given = own.army->destinationOrder;
        EXPECT_EQ(given.type, c.refuge ? 6 : 0) << int(c.type);
        EXPECT_EQ(given.point, c.refuge ? refuge->position : at(200, 100)) << int(c.type);
        EXPECT_EQ(own.army->aiState->target, c.refuge ? refuge : nullptr) << int(c.type);
        EXPECT_FALSE(plain->ownerByte & PlaceConsidered);  // the marks were cleared again
    }
}

TEST_F(OpponentRules, AnArmyWhoseCommandsAreAllDetachedCountsAsSuppliedAndItsDefenceEnds) {
    Forces own = addForces(world.sides, 2, {at(100, 100)});
    addForces(world.sides, 1, {at(900, 900)});
    OrderRecord hold;
    hold.set(OrderHold, TransportRoad, at(100, 100));
    own.army->giveOrder(hold);
    // Its one corps goes its own way: no men are left to the army's summary.
    own.corps->setOwnOrders(true);
    own.corps->setIndependent(true);
    own.army->aiState->task = AiTaskDefend;
    opponent().reviewFormation(own.army);
    EXPECT_EQ(own.army->aiState->task, AiTaskNone);
    EXPECT_EQ(own.army->destinationOrder.type, OrderHold);
}

TEST_F(OpponentRules, TheComputerBuildsOnlyInItsOwnPlacesWithItsOwnStores) {
    Forces own = addForces(world.sides, 2, {at(100, 100)});
    addForces(world.sides, 1, {at(900, 900)});
    City* mine = addCity(world, "Mine", 2, 0, 10, at(100, 100));
    City* theirs = addCity(world, "Theirs", 1, 0, 10, at(300, 100));
    City* suppliedByThem = addCity(world, "Supplied", 2, 0, 10, at(500, 100));
    suppliedByThem->supplierId = world.places.indexOf(theirs);
    for (City* c : {mine, theirs, suppliedByThem}) {
        c->cityStores.set(60000, 60000, 60000, 60000);
        c->typeFlags |= PlaceDepot;
        c->reserve = 100;  // low: the works run every day
    }
    suppliedByThem->cityStores.clear();  // only the enemy's stores could pay here
    const StoresVector theirStores = theirs->cityStores;
    ComputerOpponent& c = opponent(7);
    c.forces.armyMask = 0x3F;
    for (int day = 0; day < 10; ++day) c.forces.buildForces();
    ASSERT_GT(world.buildQueue.count(), 0);
    for (const BuildOrder* o = world.buildQueue.first(); o; o = o->next.get()) EXPECT_EQ(o->place, mine);
    for (int k = 0; k < StoreKindCount; ++k) EXPECT_EQ(theirs->cityStores.amount[k], theirStores.amount[k]);
    (void)own;
}

TEST_F(OpponentRules, ANewArmyComesOnlyFromAnArmyWithTroops) {
    for (int i = 0; i < 20; ++i) addState(world, "State")->position = at(50 * i, 500);
    SideRoot* root = army_test::addSide(world.sides, 1);
    army_test::addSide(world.sides, 2);
    ai.setUp(world, 1, true);
    ai.personality = 0;
    ai.forces.armyMask = 0x07;
    for (int day = 0; day < 200; ++day) ai.forces.raiseCommands();  // no army at all
    EXPECT_EQ(ai.forces.armyMask, 0x07);
    Formation* empty = root->createChild(at(400, 500), nullptr);
    for (int day = 0; day < 200; ++day) ai.forces.raiseCommands();  // an army without troops
    EXPECT_EQ(ai.forces.armyMask, 0x07);
    EXPECT_EQ(root->firstChild, empty);
    EXPECT_EQ(empty->nextSibling, nullptr);

    Formation* corps = empty->createChild(at(400, 500), nullptr);
    for (int d = 0; d < 2; ++d) addBrigade(corps->createChild(at(400, 500), nullptr), at(400, 500), uint16_t(400 + d));
    for (int day = 0; day < 200 && !(ai.forces.armyMask & 0x08); ++day) ai.forces.raiseCommands();
    ASSERT_TRUE(ai.forces.armyMask & 0x08);
    ASSERT_NE(empty->nextSibling, nullptr);  // the new army, sent to the state of its slot
    Formation* raised = empty->nextSibling;
    EXPECT_STREQ(raised->name(false), "Army of Ohio");
    EXPECT_EQ(raised->firstChild->firstChild->firstChild->firstChild->totalMen(), 401u);
}

TEST_F(OpponentRules, ASortieNeitherMakesNorLosesShips) {
    struct Case {
        ShipMix ships;
        bool sails;
    } cases[] = {{mix(0, 0, 2, 3), false}, {mix(2, 1, 2, 3), true}};
    for (const Case& c : cases) {
        world.waterNetwork.clear();
        addNode(2, 0, at(0, 0), c.ships);
        addNode(1, 1, at(20, 0));  // the enemy's river: only classes 0 and 1 enter
        link({{1}, {0}});
        opponent().navalPasses();
        EXPECT_EQ(shipsAfloat(), c.ships.total());
        EXPECT_EQ(world.waterNetwork.nodes[0]->fleets.empty(), !c.sails);
        if (c.sails) {
            EXPECT_EQ(world.waterNetwork.nodes[0]->ships, mix(0, 0, 2, 3));
        }
    }
}

TEST_F(OpponentRules, AFleeingFleetNeverEntersEnemyWaters) {
    addNode(2, 0, at(0, 0), mix(1, 0, 0, 0));
    addNode(1, 0, at(20, 0), mix(10, 10, 0, 0));
    addNode(1, 0, at(0, 20));
    link({{1, 2}, {0}, {0}});
    opponent().shiftFleet(0);
    EXPECT_TRUE(world.waterNetwork.nodes[0]->fleets.empty());
    EXPECT_EQ(world.waterNetwork.nodes[0]->ships, mix(1, 0, 0, 0));
    addNode(0, 0, at(-20, 0));  // open water of nobody's
    world.waterNetwork.links.clear();
    link({{1, 2, 3}, {0}, {0}, {0}});
    opponent().shiftFleet(0);
    ASSERT_EQ(world.waterNetwork.nodes[0]->fleets.size(), 1u);
    EXPECT_EQ(world.waterNetwork.nodes[0]->fleets[0]->to, 3);
    EXPECT_EQ(shipsAfloat(), 21u);
}

TEST_F(OpponentRules, ANewGatheringClearsTheMarksOfTheLast) {
    Forces own = addForces(world.sides, 2, {at(100, 100), at(900, 100)});
    addForces(world.sides, 1, {at(900, 900)});
    own.brigades[1]->aiState->flags |= AiCommitted;  // left by an earlier gathering, far away
    opponent().gatherAndSend(at(100, 110), 2, nullptr, nullptr, nullptr);
    EXPECT_FALSE(own.brigades[1]->aiState->flags & AiCommitted);
    EXPECT_FALSE(own.brigades[1]->aiState->flags & AiOrdered);
}

TEST_F(OpponentRules, AnEngagementTooWeakToGoCallsItsDetachmentBack) {
    Forces own = addForces(world.sides, 2, {at(100, 100), at(900, 100)});  // the second far off
    Forces enemy = addForces(world.sides, 1, {});
    Formation* host = addBrigade(enemy.division, at(130, 100), 30000);
    OrderRecord order;
    order.set(OrderMarch, TransportRoad, at(120, 100));
    own.brigades[0]->giveOrder(order);
    own.brigades[1]->setDestinationDown(OrderRecord());  // the other stays with the division
    ASSERT_TRUE(own.brigades[0]->hasOwnOrders());
    ASSERT_FALSE(own.brigades[1]->hasOwnOrders());
    EXPECT_EQ(opponent().gatherAndSend(host->position, AiTaskEngage, host, nullptr, nullptr), 0);
    EXPECT_FALSE(own.brigades[0]->hasOwnOrders());  // outnumbered four to one: back to its division
}

TEST_F(OpponentRules, ATurnWithoutAnyCommanderGivesOrders) {
    Forces own = addForces(world.sides, 2, {at(100, 100), at(110, 100)});
    Forces enemy = addForces(world.sides, 1, {at(160, 100)});
    addPlace(world, "Bridge", 1, at(130, 100))->objectiveValue = 2;
    addPlace(world, "Ford", 0, at(90, 100));
    addPlace(world, "Home", 2, at(100, 100))->objectiveValue = 4;
    ComputerOpponent& c = opponent(10);
    for (int day = 0; day < 5; ++day) EXPECT_NO_THROW(c.takeTurn(world));
    bool ordered = false;
    for (Formation* f : {own.army, own.corps, own.division, own.brigades[0], own.brigades[1]})
        ordered = ordered || (f->aiState->flags & AiOrdered) || f->aiState->task;
    EXPECT_TRUE(ordered);
    EXPECT_EQ(enemy.army->aiState->task, 0);
}

// The review holds a group with a tenth of its men away (or sends it home for supply) as it ends
// its task: that order stands for the night, and no later phase of the same turn sends the group
// on to a place it would give up again at the next review. A group with its men about it is sent,
// and so is one short of supply at home already (standing there brings it no supply).
TEST_F(OpponentRules, WhatTheReviewOrdersAsItEndsATaskStandsForTheNight) {
    struct Case {
        const char* what;
        uint16_t absent;
        uint8_t supply;
        MapPoint home;
        int8_t type;  // the order the group is left with
        MapPoint to;
    } cases[] = {
        {"a tenth of its men away", 120, 100, at(60, 100), OrderHold, at(100, 100)},
        {"short of supply", 0, 70, at(60, 100), OrderAdvance, at(60, 100)},
        {"its men about it, supplied", 0, 100, at(60, 100), -1, at(140, 100)},
        {"short of supply, at home", 0, 70, at(100, 100), -1, at(140, 100)},
    };
    for (const Case& c : cases) {
        for (const uint8_t personality : {uint8_t(7), uint8_t(8)}) {
            CampaignWorld w;
            Forces own = addForces(w.sides, 2, {at(100, 100)});
            addForces(w.sides, 1, {at(900, 900)});
            addPlace(w, "Bridge", 1, at(140, 100))->objectiveValue = 2;
            addPlace(w, "Home", 2, c.home)->objectiveValue = 4;
            Regiment* r = regimentOf(own.brigades[0]);
            r->menAbsent = c.absent;
            r->supply = c.supply;
            ai.setUp(w, 2, true);
            ai.personality = personality;
            ai.takeTurn(w);
            const OrderRecord& o = own.army->destinationOrder;
            if (c.type >= 0) {
                EXPECT_EQ(o.type, c.type) << c.what << ", personality " << int(personality);
            }
            EXPECT_EQ(o.point, c.to) << c.what << ", personality " << int(personality);
        }
    }
}

TEST_F(OpponentRules, AResponseTooWeakAloneSendsItsResponderWithTheDivisionsItAdds) {
    // The responder, a division of 750, cannot face 1000 alone; a division of 4000 of the other
    // corps, nearer the place, makes the force four times stronger.
    Forces own = addForces(world.sides, 2, {at(100, 100)});
    regimentOf(own.brigades[0])->menPresent = 750;
    Formation* otherCorps = own.army->createChild(at(150, 100), nullptr);
    Formation* helper = otherCorps->createChild(at(150, 100), nullptr);
    regimentOf(addBrigade(helper, at(150, 100)))->menPresent = 4000;
    Forces enemy = addForces(world.sides, 1, {at(200, 100)});
    regimentOf(enemy.brigades[0])->menPresent = 1000;
    Facility* ford = addPlace(world, "Ford", 1, at(200, 100));
    ComputerOpponent& c = opponent();
    EXPECT_EQ(c.respondToThreat(ford->position, AiTaskEngage, enemy.brigades[0], ford, own.division), 2);
    for (Formation* sent : {own.division, helper}) {
        EXPECT_TRUE(sent->aiState->flags & AiOrdered);
        EXPECT_EQ(sent->aiState->task, AiTaskEngage);
        EXPECT_EQ(sent->destinationOrder.point, ford->position);
    }
}

TEST_F(OpponentRules, AGarrisonsHoldsAreRolledAfreshAgainstTheCommanderSentThere) {
    // Three brigades without commanders; the army's commander rates 100, above every roll.
    Forces own = addForces(world.sides, 2, {at(100, 100), at(100, 100), at(100, 100)});
    addForces(world.sides, 1, {at(900, 900)});
    own.army->commander = std::make_unique<General>();
    own.army->commander->ratings[2] = 100;
    Facility* post = addPlace(world, "Post", 2, at(100, 100));  // of no value: the first division holds
    Random expected = options.options.random1;
    for (int i = 0; i < 3; ++i) expected.next();
    opponent().settleGarrison(post, own.army);
    for (Formation* b : own.brigades) {
        EXPECT_EQ(b->destinationOrder.type, 4);
        EXPECT_EQ(b->aiState->task, AiTaskGarrison);
    }
    EXPECT_EQ(stateOf(options.options.random1), stateOf(expected));  // one roll a brigade
}

TEST_F(OpponentRules, ADefenceDrawsTheCommandersResultOnlyForALadderItReads) {
    // A commander of second rating 0 withdraws on a roll below 30 and attacks from 90 on; the
    // defence reads no ladder on a withdrawal (on an attack in personality 6).
    struct Case {
        uint8_t personality;
        bool (*roll)(uint32_t);
    } cases[] = {
        {0, [](uint32_t r) { return r < 30; }},
        {6, [](uint32_t r) { return r >= 90; }},
    };
    for (const Case& k : cases) {
        Forces own = addForces(world.sides, 2, {at(100, 100)});
        own.division->commander = std::make_unique<General>();
        ComputerOpponent& c = opponent(k.personality);
        Random& random = options.options.random1;
        for (Random peek = random; !k.roll(peek.next() % 100); peek = random) random.next();
        Random expected = random;
        expected.next();
        c.sendByCode(AiTaskDefend, at(150, 100), own.division, nullptr, nullptr);
        EXPECT_FALSE(own.division->aiState->flags & AiOrdered) << int(k.personality);
        EXPECT_EQ(stateOf(random), stateOf(expected)) << int(k.personality);
        SideList::deleteTree(world.sides.first);
        world.sides.first = nullptr;
    }
}

TEST_F(OpponentRules, TheRollAndTheCommandersResultOfAGarrisonAreDrawnInThatOrder) {
    // Nobody has a commander: the result is a draw of 0 to 2 after the roll of 0 to 4.
    Forces own = addForces(world.sides, 2, {at(100, 100)});
    addForces(world.sides, 1, {at(900, 900)});
    Facility* post = addPlace(world, "Post", 2, at(100, 100));
    post->objectiveValue = 1;
    ComputerOpponent& c = opponent();
    Random& random = options.options.random1;
    // Until the order of the two draws decides whether n = (1 + roll + result) / 3 is 0.
    auto n = [](uint32_t roll, uint32_t result) { return (1 + roll % 5 + result % 3) / 3; };
    for (;;) {
        Random peek = random;
        const uint32_t first = peek.next(), second = peek.next();
        if ((n(first, second) == 0) != (n(second, first) == 0)) break;
        random.next();
    }
    Random peek = random;
    const uint32_t first = peek.next(), second = peek.next();
    c.settleGarrison(post, own.division);
    // n = 0: the first brigade holds; else the first formation up with a sibling, the army.
    Formation* holds = n(first, second) == 0 ? own.brigades[0] : own.army;
    EXPECT_EQ(holds->aiState->task, AiTaskGarrison);
    EXPECT_TRUE(holds->aiState->flags & AiPosted);

    // The garrison's stance: b = value + roll + result; type 4 above 3.
    post->garrison = own.division;
    for (;;) {
        Random look = random;
        const uint32_t a = look.next(), b = look.next();
        if ((1 + a % 5 + b % 3 > 3) != (1 + b % 5 + a % 3 > 3)) break;
        random.next();
    }
    Random look = random;
    const uint32_t a = look.next(), b = look.next();
    c.garrisonStance(post);
    EXPECT_EQ(own.division->destinationOrder.type, 1 + a % 5 + b % 3 > 3 ? 4 : 3);
}

} // namespace

namespace {

// A seize or an offensive goes on while its force is on its way or stands at the place (in it,
// besieging or halted at it); at rest anywhere else, or unable to march at all, the force will
// not take the place and is given another task.
TEST_F(OpponentRules, ATargetOutOfReachIsGivenUp) {
    struct Case {
        const char* what;
        uint8_t task;
        uint8_t movement;
        bool attachedToTarget;
        bool troopsGone;
        bool goesOn;
    } cases[] = {
        {"seizing, on its way", AiTaskSeize, MovementUnderWay, false, false, true},
        {"seizing, halted at the place", AiTaskSeize, MovementAtRest, true, false, true},
        {"seizing, at rest beside it", AiTaskSeize, MovementAtRest, false, false, false},
        {"seizing with no troops to march", AiTaskSeize, MovementUnderWay, false, true, false},
        {"attacking, besieging it", AiTaskOffensive, MovementAtRest, true, false, true},
        {"attacking, at rest beside it", AiTaskOffensive, MovementAtRest, false, false, false},
    };
    for (const Case& c : cases) {
        CampaignWorld w;
        Facility* target = addPlace(w, "Covington", 1, at(300, 100));
        addPlace(w, "Newport", 2, at(302, 100));
        Forces own = addForces(w.sides, 2, {at(302, 100)});
        addForces(w.sides, 1, {at(900, 900)});
        Formation* f = own.division;
        OrderRecord order;
        order.set(OrderMarch, TransportRoad, target->position);
        f->giveOwnOrder(order);
        f->setIndependent(true);
        f->movementState = c.movement;
        f->aiState->task = c.task;
        f->aiState->target = target;
        if (c.attachedToTarget) attachToPlace(target, f, AttachedHalted);
        if (c.troopsGone) own.brigades[0]->setIndependent(true);
        ai.setUp(w, 2, true);
        ai.reviewFormation(own.army);
        EXPECT_EQ(f->aiState->task, c.goesOn ? c.task : uint8_t(AiTaskNone)) << c.what;
    }
}

// A command whose troops have all gone their own ways is sent as any other (its troops carry the
// order out when they come back); a force sent to A and then to B is not sent back to A to
// attack it for ten days, and may be afterwards.
TEST_F(OpponentRules, TheComputerSendsAnEmptyCommandButNoForceBackAndForth) {
    Forces own = addForces(world.sides, 2, {at(100, 100)});
    addForces(world.sides, 1, {at(900, 900)});
    Facility* a = addPlace(world, "Fairmont", 1, at(140, 100));
    Facility* b = addPlace(world, "Philippi", 1, at(100, 140));
    ComputerOpponent& ai = opponent();
    GameTime night(600, 0);
    ai.turnClock = &night;
    own.brigades[0]->setIndependent(true);
    EXPECT_TRUE(ai.sendFormation(own.army, OrderMarch, a->position));
    EXPECT_TRUE(own.army->flags & FormationPendingDispatch);
    own.brigades[0]->setIndependent(false);

    EXPECT_TRUE(ai.attackWith(a, own.army, nullptr));
    night.day = 601;
    EXPECT_TRUE(ai.attackWith(b, own.army, nullptr));
    night.day = 602;
    EXPECT_FALSE(ai.attackWith(a, own.army, nullptr));
    EXPECT_EQ(own.army->destinationOrder.point, b->position);
    EXPECT_TRUE(ai.attackWith(b, own.army, nullptr));  // onward to B is no swap
    night.day = 611;
    EXPECT_TRUE(ai.attackWith(a, own.army, nullptr));
    EXPECT_EQ(own.army->destinationOrder.point, a->position);
    ai.turnClock = nullptr;
}

// A command whose troops have all gone their own ways cannot march: sent to seize or attack a
// place, its task was ended by the next night's review and the turn sent it again, night after
// night (an army at Roanoke Island given a new advance for 29 nights). The turn sends it nowhere;
// with its troops it goes as before.
TEST_F(OpponentRules, TheTurnSendsNoCommandWhoseTroopsHaveAllGone) {
    for (const bool troopsGone : {false, true}) {
        CampaignWorld w;
        Forces own = addForces(w.sides, 2, {at(100, 100)});
        addForces(w.sides, 1, {at(900, 900)});
        Facility* place = addPlace(w, "Fairmont", 1, at(140, 100));
        if (troopsGone) own.brigades[0]->setIndependent(true);
        ai.setUp(w, 2, true);
        ai.personality = 0;
        for (int night = 0; night < 3; ++night) {
            ai.takeTurn(w);
            const bool sent = own.army->aiState->task != AiTaskNone && own.army->aiState->target == place &&
                              own.army->destinationOrder.point == place->position;
            EXPECT_EQ(sent, !troopsGone) << "troops gone " << troopsGone << ", night " << night;
            EXPECT_EQ(bool(own.army->aiState->flags & AiOrdered), !troopsGone) << night;
        }
    }
}

} // namespace

namespace {

// Contact stops an advance at an enemy place without taking it (halted at an undefended one,
// held beside the garrison's brigades at another) and the task that sent it is forgotten. A
// group we sent to the place goes in as a march on the next turn, to seize it, and so does one
// we sent elsewhere that was halted there or stands beside the garrison (it would stop there
// again); one on its way, one we sent elsewhere that stands by an undefended place, or at a place
// of its own, is left to the turn's rules. Halted at an undefended place, it goes in though a
// battle's release made the computer forget sending it (the advance it took up again after the
// battle kept the Army of Georgia halted at York for 337 nights); beside a garrison it does not. A division so stopped whose task the review ends goes
// in rather than back to its command (it would take up the command's order and stop there again).
// Sent in, it goes in that night whatever else would send it.
TEST_F(OpponentRules, AGroupWeSentToAnEnemyPlaceThatContactStoppedGoesInAsAMarch) {
    struct Case {
        const char* what;
        uint8_t placeOwner;
        bool garrisoned;
        bool halted;     // halted there by contact
        int standsOff;   // map units from the place
        bool sentThere;  // else sent to another place
        bool goesIn;
        bool forgotten = false;  // a battle's release forgot where it was sent
    } cases[] = {
        {"halted at an undefended place", 1, false, true, 0, true, true},
        {"halted, still walking in", 1, false, true, 10, true, true},
        {"held beside the garrison", 1, true, false, 2, true, true},
        {"on its way", 1, false, false, 40, true, false},
        {"sent elsewhere, held beside the garrison", 1, true, false, 2, false, true},
        {"sent elsewhere, halted at an undefended place", 1, false, true, 0, false, true},
        {"sent elsewhere, halted, still walking in", 1, false, true, 10, false, true},
        {"sent elsewhere, standing by an undefended place", 1, false, false, 2, false, false},
        {"at a place of its own", 2, false, false, 0, true, false},
        {"halted at an undefended place, its sending forgotten", 1, false, true, 0, true, true, true},
        {"held beside the garrison, its sending forgotten", 1, true, false, 2, true, false, true},
    };
    for (const bool byReview : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(byReview ? "a division whose task the review ends" : "an army");
            CampaignWorld w;
            Facility* place = addPlace(w, "Fairmont", c.placeOwner, at(300, 100));
            Facility* other = addPlace(w, "Philippi", 1, at(300, 300));
            Forces own = addForces(w.sides, 2, {at(300 + c.standsOff, 100)});
            Forces enemy = addForces(w.sides, 1, {at(900, 900)});
            if (c.garrisoned) attachToPlace(place, enemy.army, AttachedGarrison);
            Formation* f = byReview ? own.division : own.army;
            f->setOwnCurrentOrder(OrderAdvance, f->position);
            // A sibling following its command keeps the order with the division.
            if (byReview) own.corps->createChild(own.corps->position, nullptr);
            if (c.halted) attachToPlace(place, f, AttachedHalted);
            f->aiState->sent = c.forgotten ? 0 : 1;
            f->aiState->sentTo = c.sentThere ? place->position : other->position;
            ai.setUp(w, 2, true);
            if (byReview)
                ai.reviewFormation(own.army);
            else
                ai.goInWhereStopped(f);
            EXPECT_EQ(bool(f->flags & FormationPendingDispatch), c.goesIn) << c.what;
            if (byReview) {
                EXPECT_EQ(f->hasOwnOrders(), c.goesIn) << c.what;  // else back to its command
            }
            if (!c.goesIn) continue;
            EXPECT_EQ(f->destinationOrder.type, OrderMarch) << c.what;
            EXPECT_EQ(f->destinationOrder.point, place->position) << c.what;
            EXPECT_EQ(f->aiState->task, AiTaskSeize) << c.what;
            EXPECT_EQ(f->aiState->target, place) << c.what;
            // Sent elsewhere the same night (to defend a town beside it), it would be stopped
            // at the place again in the morning.
            EXPECT_FALSE(ai.sendFormation(f, OrderAdvance, other->position)) << c.what;
            EXPECT_EQ(f->destinationOrder.point, place->position) << c.what;
        }
    }
}

// The computer sending a division that has gone its own way sends the division, whether or not
// its sibling divisions follow their command: handed up to the command, the order took the
// division's orders away and sent the command instead, and a division halted at an empty fort
// never went in.
TEST_F(OpponentRules, AnOrderToADivisionGoneItsOwnWayIsNotHandedUpToItsCommand) {
    for (const bool siblingFollows : {true, false}) {
        SCOPED_TRACE(siblingFollows ? "its sibling follows the corps" : "its sibling gone its own way");
        CampaignWorld w;
        Facility* place = addPlace(w, "Fort Point", 1, at(300, 100));
        Forces own = addForces(w.sides, 2, {at(300, 100)});
        addForces(w.sides, 1, {at(310, 100)});
        Formation* sibling = own.corps->createChild(at(300, 300), nullptr);
        addBrigade(sibling, at(300, 300));
        if (!siblingFollows) sibling->setOwnCurrentOrder(OrderHold, sibling->position);
        Formation* f = own.division;
        f->commander = std::make_unique<General>();
        f->setOwnCurrentOrder(OrderAdvance, f->position);
        attachToPlace(place, f, AttachedHalted);
        ai.setUp(w, 2, true);
        ASSERT_TRUE(ai.goInWhereStopped(f));
        EXPECT_TRUE(f->hasOwnOrders());
        EXPECT_TRUE(f->flags & FormationPendingDispatch);
        EXPECT_EQ(f->destinationOrder.point, place->position);
        EXPECT_FALSE(f->isSeparated());
        for (Formation* command : {own.corps, own.army}) EXPECT_FALSE(command->flags & FormationPendingDispatch);
    }
}

// A battle's outcome gives a group its orders and the opponent plans it afresh. Beaten or held
// to a draw beside the garrison of the place we sent it to, it is not sent in again the next
// night: it fought the same battle there night after night, never withdrawing. Held there by
// contact alone, or the battle won, it goes in. Sent on, the group the battle released remembers
// nowhere it was sent before, as the war saved and loaded after the battle (which keeps no
// memory of a group the opponent forgot) would have it: the two wars went on apart.
TEST_F(OpponentRules, AGroupABattleHeldOrBeatBesideAGarrisonIsNotSentInAgain) {
    struct Case {
        const char* what;
        bool battle;
        uint8_t result;
        bool goesIn;
    } cases[] = {
        {"held by contact", false, ResultDraw, true},
        {"a drawn battle", true, ResultDraw, false},
        {"beaten", true, 1, false},
        {"the battle won", true, 2, true},
    };
    for (const Case& c : cases) {
        CampaignWorld w;
        Facility* place = addPlace(w, "Pocahontas", 1, at(300, 100));
        Forces own = addForces(w.sides, 2, {at(302, 100)});
        Forces enemy = addForces(w.sides, 1, {at(300, 100)});
        attachToPlace(place, enemy.army, AttachedGarrison);
        Formation* f = own.army;
        f->setOwnCurrentOrder(OrderAdvance, f->position);
        f->aiState->sent = 1;
        f->aiState->sentTo = place->position;
        CampaignWar war;
        war.opponent = std::make_unique<ComputerOpponent>();
        war.opponent->setUp(w, 2, true);
        if (c.battle) {
            Encounter battle(at(301, 100), GameTime(), EncounterBattle);
            battle.addParticipant(f, GameTime());
            battle.addParticipant(enemy.army, GameTime());
            applyBattleResult(&battle, c.result, &war);
        }
        war.opponent->goInWhereStopped(f);
        const OrderRecord& order = f->destinationOrder;
        const bool sentIn = order.type == OrderMarch && order.point == place->position;
        EXPECT_EQ(sentIn, c.goesIn) << c.what;
        EXPECT_EQ(f->aiState->task == AiTaskSeize, c.goesIn) << c.what;
        GameTime night(600, 0);
        war.opponent->holdToday(f, false);  // a later night
        war.opponent->turnClock = &night;
        war.opponent->sendFormation(f, OrderMarch, at(200, 100));
        war.opponent->turnClock = nullptr;
        EXPECT_EQ(f->aiState->sent, c.goesIn ? 2 : 1) << c.what;
        EXPECT_EQ(f->aiState->sentBefore, c.goesIn ? place->position : MapPoint()) << c.what;
    }
}

// A group we sent to seize an enemy place that a place of its own on the way let in as its
// garrison goes on in as a march: its seize goes on while the place is foreign and nothing else
// sends it. Not when its task is another place's.
TEST_F(OpponentRules, AGroupLetInAsAGarrisonOnItsWayGoesOnToThePlaceItWasSentToSeize) {
    struct Case {
        const char* what;
        int ownPlaceOff;  // map units from the target
        bool seizesIt;    // its task's target is the place it was sent to
        bool goesOn;
        uint8_t supply = 255;
        uint16_t away = 0;  // of its 500 men
    } cases[] = {
        {"let in a few miles short", 20, true, true},
        {"let in just beyond entry distance", 4, true, true},
        {"let in, its task another place's", 20, false, false},
        // The review sends it for supply or holds it to gather its men there.
        {"let in short of supply", 20, true, false, 79},
        {"let in with more than a tenth of its men away", 20, true, false, 255, 46},
        {"let in with a tenth of its men away", 20, true, true, 255, 45},
    };
    for (const Case& c : cases) {
        CampaignWorld w;
        Facility* place = addPlace(w, "Jeffersonville", 1, at(300, 100));
        Facility* own = addPlace(w, "Louisville", 2, at(300 - c.ownPlaceOff, 100));
        Facility* other = addPlace(w, "Bardstown", 1, at(300, 300));
        Forces mine = addForces(w.sides, 2, {own->position});
        addForces(w.sides, 1, {at(900, 900)});
        attachToPlace(own, mine.army, AttachedGarrison);
        regimentOf(mine.brigades[0])->supply = c.supply;
        regimentOf(mine.brigades[0])->menPresent = uint16_t(500 - c.away);
        regimentOf(mine.brigades[0])->menAbsent = c.away;
        mine.army->aiState->sent = 1;
        mine.army->aiState->sentTo = place->position;
        mine.army->aiState->task = AiTaskSeize;
        mine.army->aiState->target = c.seizesIt ? place : other;
        ai.setUp(w, 2, true);
        ai.goInWhereStopped(mine.army);
        EXPECT_EQ(bool(mine.army->flags & FormationPendingDispatch), c.goesOn) << c.what;
        if (!c.goesOn) continue;
        EXPECT_EQ(mine.army->destinationOrder.type, OrderMarch) << c.what;
        EXPECT_EQ(mine.army->destinationOrder.point, place->position) << c.what;
    }
}

} // namespace

namespace {

// Regiments its brigades have no room for wait in the pool, and a saved game holds 255 of them:
// with the pool full, or as full as the regiments already queued will make it, the computer
// queues no more regiments (its stores stay for ships and works); with room it does.
TEST_F(OpponentRules, TheComputerQueuesNoRegimentItsPoolHasNoRoomFor) {
    struct Case {
        int pooled;
        int queued;  // regiments already on order
        bool builds;
    } cases[] = {{MaxUnassigned, 0, false}, {MaxUnassigned - 1, 1, false}, {MaxUnassigned - 40, 0, true}};
    for (const Case& c : cases) {
        CampaignWorld w;
        Forces own = addForces(w.sides, 2, {at(100, 100)});
        for (int r = 1; r < 6; ++r) army_test::addRegiment(own.brigades[0], "Full", 500);  // no room in the field
        addForces(w.sides, 1, {at(900, 900)});
        City* home = addCity(w, "Home", 2, 0, 10, at(100, 100));
        home->cityStores.set(60000, 60000, 60000, 60000);
        home->reserve = 200;
        for (int r = 0; r < c.pooled; ++r) army_test::addUnassignedRegiment(own.root, "Waiting", 500);
        for (int q = 0; q < c.queued; ++q) ASSERT_EQ(w.buildQueue.placeOrder(w, 0, home, 1), 1);
        ai.setUp(w, 2, true);
        ai.personality = 7;
        ai.forces.armyMask = 0x3F;
        for (int day = 0; day < 150; ++day) ai.forces.buildForces();
        int regiments = 0;
        for (const BuildOrder* o = w.buildQueue.first(); o; o = o->next.get()) regiments += o->kind < BuildFirstShips;
        EXPECT_EQ(regiments > c.queued, c.builds) << c.pooled << " pooled, " << regiments << " on order";
        EXPECT_EQ(own.root->unassignedUnitCount(), c.pooled);
    }
}

} // namespace

namespace {

// A formation on its way by boat or train to where it is sent again (a journey it chose where
// its road gave out, taken up or still waiting) keeps the journey; sent elsewhere, or with no
// journey, it goes on foot.
TEST_F(OpponentRules, AFormationOnItsWayByBoatIsNotSentBackToTheRoad) {
    struct Case {
        const char* what;
        bool waiting;     // the journey not yet taken up
        bool sameTarget;
        uint8_t transport;
    } cases[] = {
        {"aboard its journey", false, true, TransportWater},
        {"its journey waiting", true, true, TransportWater},
        {"a journey elsewhere", false, false, TransportRoad},
    };
    for (const Case& c : cases) {
        CampaignWorld w;
        Facility* island = addPlace(w, "Roanoke Island", 1, at(160, 100));
        addPlace(w, "Elizabeth City", 2, at(100, 100));
        Forces own = addForces(w.sides, 2, {at(110, 100)});
        addForces(w.sides, 1, {at(900, 900)});
        Formation* f = own.army;
        OrderRecord journey;
        journey.set(OrderAdvance, TransportWater, c.sameTarget ? island->position : at(100, 300));
        journey.originPlace = 1;
        journey.destinationPlace = 0;
        if (c.waiting) {
            f->setOwnCurrentOrder(OrderAdvance, f->position);
            f->giveOwnOrder(journey);
        } else {
            f->setOwnCurrentOrder(OrderAdvance, journey.point);
            f->currentOrder = journey;
        }
        ai.setUp(w, 2, true);
        ASSERT_TRUE(ai.sendFormation(f, OrderAdvance, island->position)) << c.what;
        EXPECT_EQ(f->destinationOrder.transport, c.transport) << c.what;
        EXPECT_EQ(f->destinationOrder.point, island->position) << c.what;
        if (c.transport == TransportWater) {
            EXPECT_EQ(f->destinationOrder.originPlace, 1) << c.what;
            EXPECT_EQ(f->destinationOrder.destinationPlace, 0) << c.what;
        }
    }
}

// A long march goes by water from a port whose water the enemy does not hold, on through his
// waters if it must (landed at a port of his on the way); boarding in his water it would be
// landed again at once where it boarded, and it marches on foot.
TEST_F(OpponentRules, ALongMarchGoesByWaterUnlessItWouldBoardInTheEnemysWater) {
    struct Case {
        const char* what;
        uint8_t first, middle;  // the owners of the nodes before the last, the computer's
        uint8_t transport;
    } cases[] = {
        {"its own waters", 2, 2, TransportWater},
        {"by nobody's waters", 2, 0, TransportWater},
        {"on through the enemy's waters", 2, 1, TransportWater},
        {"boarding in the enemy's waters", 1, 2, TransportRoad},
        {"boarding in the enemy's waters, on by nobody's", 1, 0, TransportRoad},
    };
    for (const Case& c : cases) {
        CampaignWorld w;
        Facility* west = addPlace(w, "Alexandria", 2, at(100, 110));
        Facility* east = addPlace(w, "Beaufort", 2, at(400, 110));
        Forces own = addForces(w.sides, 2, {at(100, 100)});
        addForces(w.sides, 1, {at(900, 900)});
        west->typeFlags |= PlacePort;
        east->typeFlags |= PlacePort;
        addWaterNode(w, at(100, 120), {1}, {uint16_t(w.places.indexOf(west))});
        addWaterNode(w, at(250, 120), {0, 2}, {});
        addWaterNode(w, at(400, 120), {1}, {uint16_t(w.places.indexOf(east))});
        w.linkPortsToWaterNodes();
        w.waterNetwork.nodeAt(0).owner = c.first;
        w.waterNetwork.nodeAt(1).owner = c.middle;
        w.waterNetwork.nodeAt(2).owner = 2;
        ai.setUp(w, 2, true);
        ASSERT_TRUE(ai.sendFormation(own.army, OrderMarch, at(400, 100))) << c.what;
        EXPECT_EQ(own.army->destinationOrder.transport, c.transport) << c.what;
    }
}

} // namespace

namespace {

// The review ends a defence when no enemy formation stands within 60 steps of its place, by the
// search that passes over an enemy a force has been sent against, and the gathering that sent the
// defence marked its enemy so: every defence ended on the morning after it was given, and a
// formation still on its way turned back to its command, to be sent out again that night (a
// division sent to Piedmont Station, Front Royal, Leesburg and Manassas Junction in turn, at each
// 11 to 13 times in 300 nights). On its way, the defence goes on; standing short of its place or
// at it, the review reads the enemy as the rule has it. One rule for either side's computer.
TEST_F(OpponentRules, ADefenceOnItsWayToItsPlaceGoesOnThoughItsEnemyIsMarked) {
    struct Case {
        const char* what;
        uint8_t movement;
        MapPoint at;
        bool goesOn, ownOrders;
    } cases[] = {
        {"on its way", MovementUnderWay, at(200, 100), true, true},
        {"at rest short of the place", MovementAtRest, at(200, 100), false, false},
        {"at the place", MovementAtRest, at(300, 100), false, true},
    };
    for (const Case& c : cases) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            options.options.ownSide = uint8_t(side ^ 3);
            CampaignWorld w;
            Forces own = addForces(w.sides, side, {at(100, 100)});
            Forces enemy = addForces(w.sides, uint8_t(side ^ 3), {at(340, 100)});
            Formation* d = sentDivision(w, own, c.at, AiTaskDefend, TransportRoad, c.movement);
            regimentOf(d->firstChild)->supply = 100;
            // The gathering that sent the defence marked the enemy it answers.
            enemy.army->aiState->flags |= AiEngaged;
            ai.setUp(w, side, true);
            ai.reviewFormation(own.army);
            EXPECT_EQ(d->aiState->task, c.goesOn ? uint8_t(AiTaskDefend) : uint8_t(AiTaskNone))
                << c.what << ", side " << int(side);
            EXPECT_EQ(d->hasOwnOrders(), c.ownOrders) << c.what << ", side " << int(side);
        }
    }
    options.options.ownSide = 1;
}

// A division whose task the review ends as it tells it to hold and gather its men, or to go to
// its supply, is left with that order: going back to its command instead, it left it undone and
// was sent out again within nights. One with its men about it and supplied goes back.
TEST_F(OpponentRules, ADetachmentKeepsWhatTheReviewOrdersAsItEndsItsTask) {
    struct Case {
        const char* what;
        uint16_t absent;
        uint8_t supply, movement, transport;
        MapPoint at;
        bool keeps;
        OrderType type;
        MapPoint to;
    } cases[] = {
        {"a tenth of its men away, on its way", 120, 100, MovementUnderWay, TransportRoad, at(200, 100), true, OrderHold,
         at(200, 100)},
        {"a tenth of its men away, at rest", 120, 100, MovementAtRest, TransportRoad, at(200, 100), true, OrderHold,
         at(200, 100)},
        // By train, the fall-back of a march short of supply passes it by for the review's own order.
        {"short of supply, on its way by train", 0, 70, MovementUnderWay, TransportRail, at(200, 100), true,
         OrderAdvance, at(300, 100)},
        {"its men about it, supplied", 0, 100, MovementAtRest, TransportRoad, at(200, 100), false, OrderHold, {}},
    };
    for (const Case& c : cases) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            options.options.ownSide = uint8_t(side ^ 3);
            CampaignWorld w;
            Forces own = addForces(w.sides, side, {at(100, 100)});
            addForces(w.sides, uint8_t(side ^ 3), {at(900, 900)});
            Formation* d = sentDivision(w, own, c.at, AiTaskSeize, OrderTransport(c.transport), c.movement);
            regimentOf(d->firstChild)->supply = c.supply;
            regimentOf(d->firstChild)->menAbsent = c.absent;
            ai.setUp(w, side, true);
            ai.reviewFormation(own.army);
            EXPECT_EQ(d->aiState->task, uint8_t(AiTaskNone)) << c.what << ", side " << int(side);
            EXPECT_EQ(d->hasOwnOrders(), c.keeps) << c.what << ", side " << int(side);
            if (c.keeps) {
                EXPECT_EQ(d->destinationOrder.type, c.type) << c.what << ", side " << int(side);
                EXPECT_EQ(d->destinationOrder.point, c.to) << c.what << ", side " << int(side);
            }
        }
    }
    options.options.ownSide = 1;
}

} // namespace

namespace {

// The defence of a threatened place gathers the nearest free brigades, and an army standing as
// the garrison of another place the same enemy threatened was drawn off to it: that place left
// bare, the next night's defence sent the army or another back, and the armies went round the
// threatened towns of a front (Annapolis, Annapolis Junction, Relay House, Baltimore, 11 to 20
// times each in 300 nights) with nothing gained. A garrison whose own place the enemy heads for
// too stays; one whose place lies out of that enemy's reach goes, and so does the garrison of the
// place defended. Either side. The same for a garrison its reaction to the threat told to stand:
// the hold it is sent lets it go of its place and gives it the engage task, free for the rest of
// the defence, and it went round West Point, Yorktown, Norfolk and Petersburg so, 14 times in 300
// nights; standing so, it still holds its place against that enemy.
TEST_F(OpponentRules, ADefenceDrawsNoGarrisonFromAPlaceTheSameEnemyThreatens) {
    struct Case {
        const char* what;
        MapPoint enemyHeadsFor;
        bool holdsDefended;  // the garrison of the place defended, not of the other
        bool gathered;
    } cases[] = {
        {"its own place out of the enemy's reach", at(340, 100), false, true},
        {"its own place threatened too", at(160, 100), false, false},
        {"the garrison of the place defended", at(160, 100), true, true},
    };
    for (const Case& c : cases) {
        for (const bool stood : {false, true})
            for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
                SCOPED_TRACE(std::string(c.what) + (stood ? ", told to stand" : "") + ", side " + std::to_string(side));
                options.options.ownSide = uint8_t(side ^ 3);
                CampaignWorld w;
                Facility* own = addPlace(w, "Annapolis", side, at(100, 100));
                Facility* defended = addPlace(w, "Relay House", side, at(220, 100));
                own->objectiveValue = defended->objectiveValue = 2;
                Facility* held = c.holdsDefended ? defended : own;
                Forces mine = addForces(w.sides, side, {held->position});
                attachToPlace(held, mine.army, AttachedGarrison);
                Forces enemy = addForces(w.sides, uint8_t(side ^ 3), {at(400, 100)});
                regimentOf(enemy.brigades[0])->menPresent = 50;
                enemy.army->currentOrder.point = c.enemyHeadsFor;
                ai.setUp(w, side, true);
                if (stood) {
                    // Its commander rates 100: every roll falls below, and the reaction is a hold.
                    mine.army->commander = std::make_unique<General>();
                    mine.army->commander->ratings[2] = 100;
                    ai.garrisonReaction(enemy.army, mine.army);
                    ASSERT_EQ(mine.army->destinationOrder.type, OrderHold);
                    ASSERT_EQ(mine.army->aiState->task, AiTaskEngage);
                    ASSERT_EQ(held->garrison, nullptr);
                }
                EXPECT_EQ(ai.gatherAndSend(defended->position, AiTaskDefend, enemy.army, defended, nullptr),
                          c.gathered ? 2 : 0);
                EXPECT_EQ(bool(mine.brigades[0]->aiState->flags & AiCommitted), c.gathered);
            }
    }
    options.options.ownSide = 1;
}

} // namespace

namespace {

// The review holds a group with a tenth of its men away as it ends its task, and that hold stands
// for the night; a detached division or brigade was sent back to its command by the same review,
// so it walked away from where it had been sent and was sent there again the next night (a
// division held and sent back so 176 times in one war). Held as its task ends, it stays; with its
// men about it, or held again with no task left, it goes back to its command. One rule for
// either side's computer, division or brigade.
TEST_F(OpponentRules, ADetachedGroupTheReviewHoldsAsItsTaskEndsStaysForTheNight) {
    struct Case {
        const char* what;
        uint8_t task;
        uint16_t absent;
        int32_t x;      // where the group stands; its place is at 300
        bool ownPlace;  // a place of its own side, else the enemy's
        bool stays;
        uint8_t taskAfter;
    } cases[] = {
        {"a seize, a tenth of its men away", AiTaskSeize, 120, 200, false, true, AiTaskNone},
        {"a seize, its men about it", AiTaskSeize, 0, 200, false, false, AiTaskNone},
        {"no task, a tenth of its men away", AiTaskNone, 120, 200, false, false, AiTaskNone},
        // Come to its place, a defence gathers its men there and goes on.
        {"a defence at its place, a tenth of its men away", AiTaskDefend, 120, 300, true, true, AiTaskDefend},
        {"a defence on its way, a tenth of its men away", AiTaskDefend, 120, 200, true, true, AiTaskNone},
    };
    for (const Case& c : cases) {
        for (const bool brigade : {false, true}) {
            for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
                options.options.ownSide = uint8_t(side ^ 3);
                CampaignWorld w;
                Forces own = addForces(w.sides, side, {at(100, 100)});
                Formation* d = own.corps->createChild(at(c.x, 100), nullptr);
                Formation* b = addBrigade(d, at(c.x, 100));
                addBrigade(d, at(c.x, 100));  // a brigade that stays with it
                Formation* g = brigade ? b : d;
                addForces(w.sides, uint8_t(side ^ 3), {at(900, 900)});
                Facility* place = addPlace(w, "Alton", c.ownPlace ? side : uint8_t(side ^ 3), at(300, 100));
                OrderRecord order;
                order.set(OrderMarch, TransportRoad, place->position);
                g->giveOwnOrder(order);
                g->setIndependent(true);
                g->aiState->task = c.task;
                g->aiState->target = place;
                g->aiState->flags |= AiOrdered;
                regimentOf(b)->supply = 100;
                regimentOf(b)->menAbsent = c.absent;
                ai.setUp(w, side, true);
                ai.reviewFormation(own.army);
                const char* level = brigade ? "brigade" : "division";
                EXPECT_EQ(g->aiState->task, c.taskAfter) << c.what << ", " << level << ", side " << int(side);
                EXPECT_EQ(g->hasOwnOrders(), c.stays) << c.what << ", " << level << ", side " << int(side);
                if (c.stays) {
                    EXPECT_EQ(g->destinationOrder.type, OrderHold) << c.what << ", " << level << ", side " << int(side);
                    EXPECT_EQ(g->destinationOrder.point, at(c.x, 100)) << c.what << ", " << level << ", side " << int(side);
                }
            }
        }
    }
    options.options.ownSide = 1;
}

} // namespace

namespace {

// An enemy corps whose troops have all gone their own ways stands with its first child and
// marches nowhere; the point of the order it had before they went is no place it makes for.
// Read as one, it threatened the towns about that point for the rest of the war (the idle
// Union's II Corps, standing at Fort Sumter with an old order to Suffolk, drew the Army of the
// Shenandoah to Suffolk, Norfolk and Fort Monroe by turns, 17 times in 300 nights), and the
// searches found it there. The same corps with its troops still following it threatens the town.
// One rule for either side's computer.
TEST_F(OpponentRules, AnEnemyCommandWhoseTroopsHaveAllGoneThreatensNothingWithItsOldOrder) {
    for (const bool troopsGone : {false, true}) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            options.options.ownSide = uint8_t(side ^ 3);
            CampaignWorld w;
            Facility* place = addPlace(w, "Suffolk", side, at(100, 100));
            place->objectiveValue = 2;
            addForces(w.sides, side, {at(110, 100)});
            Forces enemy = addForces(w.sides, uint8_t(side ^ 3), {at(900, 900)});
            OrderRecord old;
            old.set(OrderWithdrawShort, TransportRoad, at(120, 100));
            enemy.corps->giveOwnOrder(old);
            enemy.corps->currentOrder = old;
            enemy.corps->setIndependent(true);
            if (troopsGone) {
                OrderRecord away;
                away.set(OrderHold, TransportRoad, at(900, 900));
                enemy.division->giveOwnOrder(away);
                enemy.division->setIndependent(true);
            }
            ASSERT_EQ(enemy.corps->isCommandWithoutTroops(), troopsGone);
            ai.setUp(w, side, true);
            ai.phase = AiTaskDefend;
            ai.defendAgainst(enemy.army);
            const char* what = troopsGone ? "troops gone" : "troops following";
            // A defence was gathered for the town against the corps.
            EXPECT_EQ(bool(place->ownerByte & PlaceTargeted), !troopsGone) << what << ", side " << int(side);
            EXPECT_EQ(bool(enemy.corps->aiState->flags & AiEngaged), !troopsGone) << what << ", side " << int(side);
            enemy.corps->aiState->flags &= uint8_t(~AiEngaged);
            EXPECT_EQ(ai.nearestFormation(uint8_t(side ^ 3), place->position, BusyReach) == enemy.corps, !troopsGone)
                << what << ", side " << int(side);
            ai.clearPlaceMarks(false);
        }
    }
    options.options.ownSide = 1;
}

// The engagement answers no enemy command whose troops have all gone their own ways: it has
// nothing to fight, and answered it drew an army to the town it stood in every other night.
TEST_F(OpponentRules, TheEngagementAnswersNoEnemyCommandWhoseTroopsHaveAllGone) {
    for (const bool troopsGone : {false, true}) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            options.options.ownSide = uint8_t(side ^ 3);
            CampaignWorld w;
            Forces own = addForces(w.sides, side, {at(100, 100), at(100, 100), at(100, 100)});
            Forces enemy = addForces(w.sides, uint8_t(side ^ 3), {at(110, 100)});
            if (troopsGone) {
                OrderRecord away;
                away.set(OrderHold, TransportRoad, at(900, 900));
                enemy.corps->giveOwnOrder(away);
                enemy.corps->currentOrder = away;
                enemy.corps->setIndependent(true);
            }
            ASSERT_EQ(enemy.army->isCommandWithoutTroops(), troopsGone);
            ai.setUp(w, side, true);
            ai.phase = AiTaskEngage;
            ai.engagement();
            const char* what = troopsGone ? "troops gone" : "troops following";
            EXPECT_EQ(bool(enemy.army->aiState->flags & AiEngaged), !troopsGone) << what << ", side " << int(side);
            if (troopsGone) {
                EXPECT_EQ(own.army->aiState->task, AiTaskNone) << what << ", side " << int(side);
            }
            ai.clearPlaceMarks(false);
        }
    }
    options.options.ownSide = 1;
}

} // namespace

namespace {

// A day's march leaves a tenth of a formation's men and more among the stragglers, and the
// review's hold at a tenth ended a defence on its way before its own rule (up to a fifth away, it
// goes on) was read: a place two days off was never reached, the detachment went back to its
// command and was sent again the next night, round and round. On its way with up to a fifth
// away it goes on; beyond a fifth, or standing short of its place, it holds and the task ends.
TEST_F(OpponentRules, ADefenceOnItsWayGoesOnWithUpToAFifthOfItsMenAway) {
    struct Case {
        const char* what;
        uint16_t absent;
        uint8_t movement;
        bool goesOn;
    } cases[] = {
        {"on its way, an eighth away", 70, MovementUnderWay, true},
        {"on its way, a fifth away", 100, MovementUnderWay, true},
        {"on its way, a quarter away", 125, MovementUnderWay, false},
        {"at rest short of its place, an eighth away", 70, MovementAtRest, false},
    };
    for (const Case& c : cases) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            options.options.ownSide = uint8_t(side ^ 3);
            CampaignWorld w;
            Forces own = addForces(w.sides, side, {at(100, 100)});
            Forces enemy = addForces(w.sides, uint8_t(side ^ 3), {at(340, 100)});
            Formation* d = sentDivision(w, own, at(200, 100), AiTaskDefend, TransportRoad, c.movement);
            regimentOf(d->firstChild)->supply = 100;
            regimentOf(d->firstChild)->menAbsent = c.absent;
            enemy.army->aiState->flags |= AiEngaged;
            ai.setUp(w, side, true);
            ai.reviewFormation(own.army);
            EXPECT_EQ(d->aiState->task, c.goesOn ? uint8_t(AiTaskDefend) : uint8_t(AiTaskNone))
                << c.what << ", side " << int(side);
            ASSERT_TRUE(d->hasOwnOrders()) << c.what << ", side " << int(side);
            EXPECT_EQ(d->destinationOrder.type, c.goesOn ? OrderAdvance : OrderHold) << c.what << ", side " << int(side);
            EXPECT_EQ(d->destinationOrder.point, c.goesOn ? at(300, 100) : at(200, 100))
                << c.what << ", side " << int(side);
        }
    }
    options.options.ownSide = 1;
}

} // namespace

namespace {

// Contact never meets a formation on a withdrawal, so a group sent onto one finds nothing to
// fight: answered, an enemy division standing on its fall-back drew an army to it night after
// night. One holding is answered.
TEST_F(OpponentRules, TheEngagementAnswersNoEnemyOnAWithdrawal) {
    for (const OrderType type : {OrderHold, OrderWithdrawShort}) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            options.options.ownSide = uint8_t(side ^ 3);
            CampaignWorld w;
            Forces own = addForces(w.sides, side, {at(100, 100), at(100, 100), at(100, 100)});
            Forces enemy = addForces(w.sides, uint8_t(side ^ 3), {at(110, 100)});
            enemy.army->currentOrder.set(type, TransportRoad, enemy.army->position);
            ai.setUp(w, side, true);
            ai.phase = AiTaskEngage;
            ai.engagement();
            const bool answered = type == OrderHold;
            EXPECT_EQ(bool(enemy.army->aiState->flags & AiEngaged), answered) << int(type) << ", side " << int(side);
            if (!answered) {
                EXPECT_EQ(own.army->aiState->task, AiTaskNone) << int(type) << ", side " << int(side);
            }
            ai.clearPlaceMarks(false);
        }
    }
    options.options.ownSide = 1;
}

// A battle that beats the group sent against an enemy frees the enemy of its engaged mark: the
// seize passes over a marked enemy, and the mark held while the beaten group stood near, so the
// place the enemy held as its garrison read as uncontested and the same group was sent against
// it again, a battle every week for years. Held to a draw, the enemy stays engaged.
TEST_F(OpponentRules, AGarrisonThatBeatTheGroupSentAgainstItContestsItsPlaceAgain) {
    for (const bool beaten : {false, true}) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            const uint8_t enemySide = uint8_t(side ^ 3);
            options.options.ownSide = enemySide;
            CampaignWorld w;
            Facility* place = addPlace(w, "Pocahontas", enemySide, at(300, 100));
            place->objectiveValue = 2;
            Forces own = addForces(w.sides, side, {at(302, 100)});
            Forces enemy = addForces(w.sides, enemySide, {at(300, 100)});
            attachToPlace(place, enemy.army, AttachedGarrison);
            for (Formation* f : {enemy.army, enemy.corps, enemy.division, enemy.brigades[0]})
                f->aiState->flags |= AiEngaged;
            CampaignWar war;
            war.opponent = std::make_unique<ComputerOpponent>();
            war.opponent->setUp(w, side, true);
            Encounter battle(at(301, 100), GameTime(), EncounterBattle);
            battle.addParticipant(own.army, GameTime());
            battle.addParticipant(enemy.army, GameTime());
            applyBattleResult(&battle, beaten ? enemySide : uint8_t(ResultDraw), &war);
            const char* what = beaten ? "beaten" : "a draw";
            for (Formation* f : {enemy.army, enemy.corps, enemy.division, enemy.brigades[0]})
                EXPECT_EQ(bool(f->aiState->flags & AiEngaged), !beaten) << what << ", side " << int(side);
            war.opponent->holdToday(own.army, false);
            war.opponent->phase = AiTaskSeize;
            war.opponent->seizeNearby(own.army);
            EXPECT_EQ(bool(place->ownerByte & PlaceTargeted), !beaten) << what << ", side " << int(side);
        }
    }
    options.options.ownSide = 1;
}

// A group a garrison beat at its place falls back before it gathers its men: held there to
// gather them, beside the garrison, every march out was stopped by its brigades within the hour
// and sent in again. Beaten anywhere else it holds where it stands.
TEST_F(OpponentRules, AGroupAGarrisonBeatFallsBackBeforeItGathersItsMen) {
    struct Case {
        const char* what;
        bool place, garrison;
        bool fallsBack;
    } cases[] = {
        {"beaten by a place's garrison", true, true, true},
        {"beaten at a place nobody holds", true, false, false},
        {"beaten in the open", false, false, false},
    };
    for (const Case& c : cases) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            options.options.ownSide = uint8_t(side ^ 3);
            CampaignWorld w;
            Facility* place = c.place ? addPlace(w, "Pocahontas", uint8_t(side ^ 3), at(300, 100)) : nullptr;
            Forces own = addForces(w.sides, side, {at(301, 100)});
            Forces enemy = addForces(w.sides, uint8_t(side ^ 3), {at(300, 100)});
            if (c.garrison) attachToPlace(place, enemy.army, AttachedGarrison);
            regimentOf(own.brigades[0])->supply = 100;
            regimentOf(own.brigades[0])->menAbsent = 200;
            CampaignWar war;
            war.opponent = std::make_unique<ComputerOpponent>();
            war.opponent->setUp(w, side, true);
            Encounter battle(at(300, 100), GameTime(), EncounterBattle);
            battle.addParticipant(own.army, GameTime());
            battle.addParticipant(enemy.army, GameTime());
            applyBattleResult(&battle, uint8_t(side ^ 3), &war);
            ASSERT_EQ(own.army->destinationOrder.type, OrderWithdrawShort) << c.what << ", side " << int(side);
            const MapPoint fallBack = own.army->destinationOrder.point;
            war.opponent->reviewFormation(own.army);
            EXPECT_EQ(own.army->destinationOrder.type, c.fallsBack ? OrderWithdrawShort : OrderHold)
                << c.what << ", side " << int(side);
            EXPECT_EQ(own.army->destinationOrder.point, c.fallsBack ? fallBack : own.army->position)
                << c.what << ", side " << int(side);
            EXPECT_TRUE(war.opponent->heldToday(own.army)) << c.what << ", side " << int(side);
        }
    }
    options.options.ownSide = 1;
}

TEST_F(OpponentRules, AGroupOnItsWayToItsSupplyByRailOrWaterGoesOnForTheNight) {
    // Short of supply, on a journey to the town the review sends it to: ordered there on foot
    // and free for the turn's later rules, it was sent against the enemy's bridge the same night,
    // back for supply the next, and so every other night.
    for (const uint8_t transport : {uint8_t(TransportRail), uint8_t(TransportWater)}) {
        for (const uint8_t personality : {uint8_t(7), uint8_t(8)}) {
            CampaignWorld w;
            Forces own = addForces(w.sides, 2, {at(100, 100)});
            addForces(w.sides, 1, {at(900, 900)});
            addPlace(w, "Bridge", 1, at(140, 100))->objectiveValue = 2;
            addPlace(w, "Home", 2, at(60, 100))->objectiveValue = 4;
            regimentOf(own.brigades[0])->supply = 70;
            OrderRecord journey;
            journey.set(OrderAdvance, transport, at(60, 100));
            own.army->currentOrder = own.army->destinationOrder = journey;
            ai.setUp(w, 2, true);
            ai.personality = personality;
            ai.takeTurn(w);
            const OrderRecord& o =
                (own.army->flags & FormationPendingDispatch) ? own.army->destinationOrder : own.army->currentOrder;
            EXPECT_EQ(o.point, at(60, 100)) << "transport " << int(transport) << ", personality " << int(personality);
            EXPECT_EQ(o.transport, transport) << "transport " << int(transport) << ", personality " << int(personality);
        }
    }
}

} // namespace

namespace {

// A group a garrison beat at its place, or held to a draw there, is not sent against that place
// again for a month: sent back as soon as it had gathered its men, it fought the same battle
// every week for years. The seize takes the next nearest place meanwhile, and weighs the beaten
// place again after.
TEST_F(OpponentRules, AGroupBeatenAtAPlaceIsNotSentAgainstItForAMonth) {
    struct Case {
        const char* what;
        bool draw;
        uint16_t daysAfter;
        bool beatenThere;
    } cases[] = {
        {"beaten, the next day", false, 1, true},
        {"beaten, 29 days after", false, 29, true},
        {"beaten, 30 days after", false, 30, false},
        {"held to a draw, the next day", true, 1, true},
    };
    for (const Case& c : cases) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            const uint8_t enemySide = uint8_t(side ^ 3);
            options.options.ownSide = enemySide;
            CampaignWorld w;
            Facility* place = addPlace(w, "Pocahontas", enemySide, at(300, 100));
            Facility* farther = addPlace(w, "Bluefield", enemySide, at(340, 100));
            place->objectiveValue = farther->objectiveValue = 2;
            Forces own = addForces(w.sides, side, {at(302, 100)});
            Forces enemy = addForces(w.sides, enemySide, {at(300, 100)});
            attachToPlace(place, enemy.army, AttachedGarrison);
            CampaignWar war;
            war.opponent = std::make_unique<ComputerOpponent>();
            war.opponent->setUp(w, side, true);
            Encounter battle(at(301, 100), GameTime(100, 0), EncounterBattle);
            battle.addParticipant(own.army, GameTime(100, 0));
            battle.addParticipant(enemy.army, GameTime(100, 0));
            applyBattleResult(&battle, c.draw ? uint8_t(ResultDraw) : enemySide, &war);
            // Stopped by it again, the garrison is marked engaged and the place reads as free.
            for (Formation* f : {enemy.army, enemy.corps, enemy.division, enemy.brigades[0]})
                f->aiState->flags |= AiEngaged;
            const GameTime later(uint16_t(100 + c.daysAfter), 0);
            war.opponent->turnClock = &later;
            war.opponent->holdToday(own.army, false);
            war.opponent->phase = AiTaskSeize;
            war.opponent->seizeNearby(own.army);
            // Weighed against the place's garrison once more, or sent on to the next place.
            EXPECT_EQ(bool(place->ownerByte & PlaceTargeted), !c.beatenThere) << c.what << ", side " << int(side);
            EXPECT_EQ(bool(farther->ownerByte & PlaceTargeted), c.beatenThere) << c.what << ", side " << int(side);
            if (c.beatenThere) {
                EXPECT_EQ(own.army->aiState->target, farther) << c.what << ", side " << int(side);
            }
        }
    }
    options.options.ownSide = 1;
}

} // namespace

namespace {

// A defence come to its place as its garrison answers the enemy the gathering marked for a
// month: its search passes that enemy over, so it ended the night its men were back, the group
// went off on a seize, the mark lapsed with the place bare, and the defence sent it back.
TEST_F(OpponentRules, ADefenceComeToItsPlaceAsItsGarrisonAnswersItsMarkedEnemyForAMonth) {
    struct Case {
        const char* what;
        bool garrison;
        uint16_t daysAfter;
        bool goesOn;
    } cases[] = {
        {"its garrison, the next day", true, 1, true},
        {"its garrison, 29 days after", true, 29, true},
        {"its garrison, 30 days after", true, 30, false},
        {"at the place, not its garrison", false, 1, false},
    };
    for (const Case& c : cases) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            options.options.ownSide = uint8_t(side ^ 3);
            CampaignWorld w;
            Forces own = addForces(w.sides, side, {at(100, 100)});
            Forces enemy = addForces(w.sides, uint8_t(side ^ 3), {at(340, 100)});
            Formation* d = sentDivision(w, own, at(300, 100), AiTaskDefend, TransportRoad, MovementAtRest);
            regimentOf(d->firstChild)->supply = 100;
            if (c.garrison) attachToPlace(d->aiState->target, d, AttachedGarrison);
            d->aiState->sentTo = at(300, 100);
            d->aiState->sentToDay = 100;
            d->aiState->sent = 1;
            enemy.army->aiState->flags |= AiEngaged;
            ai.setUp(w, side, true);
            const GameTime later(uint16_t(100 + c.daysAfter), 0);
            ai.turnClock = &later;
            ai.reviewFormation(own.army);
            EXPECT_EQ(d->aiState->task, c.goesOn ? uint8_t(AiTaskDefend) : uint8_t(AiTaskNone))
                << c.what << ", side " << int(side);
            EXPECT_EQ(bool(d->aiState->target->ownerByte & PlaceDefended), c.goesOn) << c.what << ", side " << int(side);
        }
    }
    options.options.ownSide = 1;
}

// An enemy that has stood long at rest at the point of an order to stay or fall back makes for no
// place: read as a threat, it held the garrisons beside it on the defence for years while it never
// moved. One just come there, on its way, or that set out in between still threatens.
TEST_F(OpponentRules, AnEnemyLongAtRestAtItsOrdersPointThreatensNoPlace) {
    struct Case {
        const char* what;
        int8_t type;
        uint16_t days;     // from the first turn that saw it to the last
        int movedNight;    // the night it was under way, or -1
        bool threatens;
    } cases[] = {
        {"holding, a day short", OrderHold, uint16_t(LongStillDays - 1), -1, true},
        {"holding, long enough", OrderHold, LongStillDays, -1, false},
        {"fallen back, long enough", OrderWithdrawShort, LongStillDays, -1, false},
        {"holding, under way on the third night", OrderHold, LongStillDays, 2, true},
        {"advancing on the town, at rest long enough", OrderAdvance, LongStillDays, -1, true},
    };
    for (const Case& c : cases) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            options.options.ownSide = uint8_t(side ^ 3);
            CampaignWorld w;
            Facility* place = addPlace(w, "Suffolk", side, at(100, 100));
            place->objectiveValue = 2;
            addForces(w.sides, side, {at(110, 100)});
            Forces enemy = addForces(w.sides, uint8_t(side ^ 3), {at(130, 100)});
            OrderRecord order;
            order.set(OrderType(c.type), TransportRoad, c.type == OrderAdvance ? place->position : at(130, 100));
            enemy.army->giveOwnOrder(order);
            enemy.army->currentOrder = order;
            ai.setUp(w, side, true);
            GameTime day;
            for (uint16_t n = 0; n <= c.days; ++n) {
                day = GameTime(uint16_t(200 + n), 0);
                enemy.army->movementState = n == c.movedNight ? MovementUnderWay : MovementAtRest;
                ai.turnClock = &day;
                ai.noteEnemiesStandingStill();
            }
            ai.phase = AiTaskDefend;
            ai.defendAgainst(enemy.army);
            EXPECT_EQ(bool(place->ownerByte & PlaceTargeted), c.threatens) << c.what << ", side " << int(side);
            EXPECT_EQ(bool(enemy.army->aiState->flags & AiEngaged), c.threatens) << c.what << ", side " << int(side);
            ai.clearPlaceMarks(false);
        }
    }
    options.options.ownSide = 1;
}

} // namespace

namespace {

// Works nobody holds that held a group off in its assault and that it cannot carry hold it off
// again: sent back at them every second night by the seize and the go-in, an army stormed an
// empty fort a hundred times, besieging it between. Halted at them, it draws off to a place of
// its own. Works it can carry, or a month gone, and it goes for the place again.
TEST_F(OpponentRules, EmptyWorksThatHeldAGroupOffAreNotStormedAgainForAMonth) {
    struct Case {
        const char* what;
        uint8_t works;
        uint16_t daysAfter;
        uint8_t attachment;
        bool passedOver;
    } cases[] = {
        {"held off by works it cannot carry, besieging them the next day", 4, 1, AttachedBesieging, true},
        {"held off by works it cannot carry, halted at them the next day", 4, 1, AttachedHalted, true},
        {"held off by works it cannot carry, halted at them 30 days after", 4, 30, AttachedHalted, false},
        {"held off by works it can carry, halted at them the next day", 1, 1, AttachedHalted, false},
    };
    for (const Case& c : cases) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            SCOPED_TRACE(testing::Message() << c.what << ", side " << int(side));
            const uint8_t enemySide = uint8_t(side ^ 3);
            options.options.ownSide = enemySide;
            CampaignWorld w;
            Facility* fort = addPlace(w, "Fort Henry", enemySide, at(300, 100));
            Facility* farther = addPlace(w, "Paris", enemySide, at(340, 100));
            Facility* refuge = addPlace(w, "Clarksville", side, at(260, 100));
            fort->objectiveValue = farther->objectiveValue = 2;
            fort->setFortification(c.works);
            Forces own = addForces(w.sides, side, {at(300, 100)});
            addForces(w.sides, enemySide, {at(900, 900)});
            CampaignWar war;
            war.opponent = std::make_unique<ComputerOpponent>();
            war.opponent->setUp(w, side, true);
            // The assault on the works: the group alone takes part, and the place holds.
            Encounter assault(at(300, 100), GameTime(100, 0), EncounterNothingToFight);
            assault.addParticipant(own.army, GameTime(100, 0));
            applyBattleResult(&assault, enemySide, &war);
            attachToPlace(fort, own.army, c.attachment);
            if (c.attachment == AttachedHalted) own.army->setOwnCurrentOrder(OrderAdvance, own.army->position);
            const GameTime later(uint16_t(100 + c.daysAfter), 0);
            war.opponent->turnClock = &later;
            war.opponent->holdToday(own.army, false);
            war.opponent->phase = AiTaskDefend;
            const bool goneIn = war.opponent->goInWhereStopped(own.army);
            const bool drewOff = own.army->destinationOrder.point == refuge->position;
            war.opponent->phase = AiTaskSeize;
            war.opponent->seizeNearby(own.army);
            EXPECT_EQ(goneIn || (fort->ownerByte & PlaceTargeted), !c.passedOver);
            EXPECT_EQ(bool(farther->ownerByte & PlaceTargeted), c.passedOver);
            EXPECT_EQ(drewOff, c.passedOver && c.attachment == AttachedHalted);
        }
    }
    options.options.ownSide = 1;
}

TEST_F(OpponentRules, EmptyWorksAreWeighedAgainstTheGroupAsItWouldGoInWhateverItWasOrderedLast) {
    // Works worth 30 (level 1); a brigade of 100 men is worth 8 at a march, 9 at an advance and
    // 6 falling back; one of 80 men 7 at a march and 9 at an attack. Held off by the works, the
    // seize and the go-in give the same answer whatever order the group holds: the seize read a
    // worn army fallen back from the works as out of reach and sent it off, and the go-in the
    // next morning, under the advance, sent it in again, night after night.
    struct Case {
        const char* what;
        uint16_t men;
        OrderType order;
        uint8_t attachment;
        bool passedOver;
    } cases[] = {
        {"100 men falling back, besieging the works", 100, OrderWithdrawLong, AttachedBesieging, false},
        {"100 men on an advance, halted at the works", 100, OrderAdvance, AttachedHalted, false},
        {"80 men on an attack, halted at the works", 80, OrderAttack, AttachedHalted, true},
        {"80 men falling back, besieging the works", 80, OrderWithdrawLong, AttachedBesieging, true},
    };
    for (const Case& c : cases) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            SCOPED_TRACE(testing::Message() << c.what << ", side " << int(side));
            const uint8_t enemySide = uint8_t(side ^ 3);
            options.options.ownSide = enemySide;
            CampaignWorld w;
            Facility* fort = addPlace(w, "Fort Pulaski", enemySide, at(300, 100));
            addPlace(w, "Beaufort", side, at(260, 100));
            fort->objectiveValue = 2;
            fort->setFortification(1);
            Forces own = addForces(w.sides, side, {});
            own.brigades.push_back(addBrigade(own.division, at(300, 100), c.men));
            addForces(w.sides, enemySide, {at(900, 900)});
            CampaignWar war;
            war.opponent = std::make_unique<ComputerOpponent>();
            war.opponent->setUp(w, side, true);
            Encounter assault(at(300, 100), GameTime(100, 0), EncounterNothingToFight);
            assault.addParticipant(own.army, GameTime(100, 0));
            applyBattleResult(&assault, enemySide, &war);
            OrderRecord last;
            last.set(c.order, TransportRoad, own.army->position);
            own.army->giveOwnOrder(last);
            attachToPlace(fort, own.army, c.attachment);
            const GameTime later(101, 0);
            war.opponent->turnClock = &later;
            war.opponent->holdToday(own.army, false);
            war.opponent->phase = AiTaskDefend;
            const bool goneIn = war.opponent->goInWhereStopped(own.army);
            war.opponent->phase = AiTaskSeize;
            war.opponent->seizeNearby(own.army);
            EXPECT_EQ(goneIn || (fort->ownerByte & PlaceTargeted), !c.passedOver);
        }
    }
    options.options.ownSide = 1;
}

} // namespace

namespace {

// Nor does the hunt go after an enemy on a withdrawal, which contact never meets: an army was
// sent by water between two enemy formations standing on their fall-backs beside its own towns,
// meeting neither, for hundreds of nights. It hunts the nearest other enemy.
TEST_F(OpponentRules, TheHuntGoesAfterNoEnemyOnAWithdrawal) {
    for (const OrderType type : {OrderHold, OrderDefend, OrderWithdrawShort, OrderWithdrawLong}) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            SCOPED_TRACE(testing::Message() << "order " << int(type) << ", side " << int(side));
            const uint8_t enemySide = uint8_t(side ^ 3);
            options.options.ownSide = enemySide;
            CampaignWorld w;
            Forces own = addForces(w.sides, side, {at(100, 100)});
            Forces near = addForces(w.sides, enemySide, {at(110, 100)});
            near.army->currentOrder.set(type, TransportRoad, near.army->position);
            // A second enemy army further off, holding.
            Formation* far = near.root->createChild(at(200, 100), nullptr);
            addBrigade(far->createChild(at(200, 100), nullptr)->createChild(at(200, 100), nullptr), at(200, 100));
            far->currentOrder.set(OrderHold, TransportRoad, far->position);
            ai.setUp(w, side, true);
            const bool withdrawing = type >= OrderWithdrawShort;
            EXPECT_EQ(ai.huntedFrom(own.army->position), withdrawing ? far : near.army);
        }
    }
    options.options.ownSide = 1;
}

} // namespace

namespace {

// The review keeps a defence while an enemy stands near its place, and one short of supply
// whatever stands there. A group come to its place long ago with every enemy near it long at
// rest at its order's point stands in a standoff, not against a threat: kept on the defence, it
// stood there beside an idle enemy for the rest of the war. Anything shorter, or an enemy that
// makes for the place, and the defence goes on.
TEST_F(OpponentRules, TheReviewLetsAStandoffAtADefencesPlaceGo) {
    struct Case {
        const char* what;
        int8_t type;
        uint16_t stillDays;  // the enemy: from the first turn that saw it to the last
        uint16_t sentDays;   // the group: since it was sent to its place
        int enemyAt;         // map units east of the place
        uint8_t supply;
        bool newcomer;       // a second enemy, just come there
        bool goesOn;
    } cases[] = {
        {"holding, a day short", OrderHold, uint16_t(StandoffDays - 1), StandoffDays, 20, 100, false, true},
        {"holding, long enough", OrderHold, StandoffDays, StandoffDays, 20, 100, false, false},
        {"fallen back, long enough", OrderWithdrawShort, StandoffDays, StandoffDays, 20, 100, false, false},
        {"long enough, the group short of supply", OrderHold, StandoffDays, StandoffDays, 20, 90, false, false},
        {"long enough, the group sent there a day short", OrderHold, StandoffDays, uint16_t(StandoffDays - 1), 20, 100,
         false, true},
        {"long enough, beside an enemy just come", OrderHold, StandoffDays, StandoffDays, 20, 100, true, true},
        {"advancing on the town, at rest long enough", OrderAdvance, StandoffDays, StandoffDays, 20, 100, false, true},
        {"far off, the group short of supply", OrderHold, StandoffDays, StandoffDays, 600, 90, false, true},
    };
    for (const Case& c : cases) {
        for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
            SCOPED_TRACE(testing::Message() << c.what << ", side " << int(side));
            options.options.ownSide = uint8_t(side ^ 3);
            CampaignWorld w;
            Facility* place = addPlace(w, "Suffolk", side, at(100, 100));
            place->objectiveValue = 2;
            Forces own = addForces(w.sides, side, {at(100, 100), at(100, 100), at(100, 100)});
            for (Formation* b : own.brigades) regimentOf(b)->supply = c.supply;
            const MapPoint stand = at(100 + c.enemyAt, 100);
            const Forces enemy = addForces(w.sides, uint8_t(side ^ 3), {stand});
            regimentOf(enemy.brigades[0])->menPresent = 50;
            std::vector<Formation*> enemies{enemy.army};
            if (c.newcomer) {
                const MapPoint there = at(100, 120);
                Formation* army = enemy.root->createChild(there, nullptr);
                addBrigade(army->createChild(there, nullptr)->createChild(there, nullptr), there, 50);
                enemies.push_back(army);
            }
            OrderRecord hold;
            hold.set(OrderHold, TransportRoad, place->position);
            own.army->giveOrder(hold);
            for (Formation* e : enemies) {
                OrderRecord order;
                order.set(OrderType(c.type), TransportRoad, c.type == OrderAdvance ? place->position : e->position);
                e->giveOwnOrder(order);
                e->currentOrder = order;
            }
            ai.setUp(w, side, true);
            GameTime day;
            for (uint16_t n = 0; n <= c.stillDays; ++n) {
                day = GameTime(uint16_t(300 + n), 0);
                for (Formation* e : enemies) e->movementState = MovementAtRest;
                // The newcomer was under way the night before.
                if (c.newcomer && n + 1 < c.stillDays) enemies[1]->movementState = MovementUnderWay;
                ai.turnClock = &day;
                ai.noteEnemiesStandingStill();
            }
            own.army->aiState->task = AiTaskDefend;
            own.army->aiState->target = place;
            own.army->aiState->sent = 1;
            own.army->aiState->sentTo = place->position;
            own.army->aiState->sentToDay = uint16_t(day.day - c.sentDays);
            ai.reviewFormation(own.army);
            EXPECT_EQ(own.army->aiState->task, c.goesOn ? uint8_t(AiTaskDefend) : uint8_t(AiTaskNone));
            ai.clearPlaceMarks(false);
        }
    }
    options.options.ownSide = 1;
}

} // namespace
