#include "campaign/army/formation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "campaign/army/strength_summary.h"
#include "campaign/places/facility.h"
#include "tests/campaign/army/army_test_base.h"

using namespace army_test;

namespace {

class FormationTest : public ArmyTest, protected Chain {
protected:
    void SetUp() override {
        ArmyTest::SetUp();
        static_cast<Chain&>(*this) = buildChain(sides);
    }
};

// --- construction and the slots of each level ------------------------------------------------

TEST_F(FormationTest, EveryLevelStartsEmptyAtRestSpottedWithItsOrderFlags) {
    SideRoot r;
    Army a;
    Corps c;
    Division d;
    Brigade b;
    Regiment g;
    const Formation* levels[6] = {&r, &a, &c, &d, &b, &g};
    const uint8_t expectedFlags[6] = {0x9E, 0x8A, 0x80, 0x80, 0x80, 0x80};
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE(level);
        const Formation* f = levels[level];
        EXPECT_EQ(f->level, level);
        EXPECT_EQ(f->kind(), MapItemFormation);
        EXPECT_EQ(f->flags, expectedFlags[level]);
        EXPECT_EQ(f->flags2, FormationSpotted);
        EXPECT_EQ(f->movementState, MovementAtRest);
        EXPECT_EQ(f->childCount, 0);
        EXPECT_EQ(f->heading, 0);
        EXPECT_EQ(f->attachment, 0);
        EXPECT_EQ(f->currentOrder, OrderRecord());
        EXPECT_EQ(f->destinationOrder, OrderRecord());
        // A game against the computer keeps its record of every formation above regiments.
        EXPECT_EQ(f->aiState != nullptr, level < 5);
    }
    EXPECT_EQ(g.morale, 255);
    EXPECT_EQ(g.supply, 255);
    EXPECT_EQ(g.arm(), ArmInfantry);
    EXPECT_EQ(g.kind(), 1);
    options->players = 2;
    Corps twoPlayers;
    EXPECT_EQ(twoPlayers.aiState, nullptr);
}

TEST_F(FormationTest, ChildrenAreMadeOneLevelDownHoldingWhereTheyAreMade) {
    Formation* parents[5] = {root, army, corps, division, brigade};
    for (Formation* p : parents) {
        SCOPED_TRACE(p->level);
        Formation* c = p->createChild({7, 8}, "Named");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->level, p->level + 1);
        EXPECT_EQ(c->parent, p);
        EXPECT_EQ(p->childAt(p->childCount - 1), c);
        EXPECT_EQ(c->position, (MapPoint{7, 8}));
        if (p == brigade) {
            // A new regiment is moved there; its orders stay cleared.
            EXPECT_EQ(c->currentOrder, OrderRecord());
            EXPECT_STREQ(c->name(false), "Named");
        } else {
            EXPECT_EQ(c->currentOrder.point, (MapPoint{7, 8}));
            EXPECT_EQ(c->destinationOrder.type, OrderHold);
        }
    }
    EXPECT_STREQ(static_cast<Army*>(root->childAt(1))->givenName.c_str(), "Named");
    EXPECT_STREQ(brigade->createChild({}, nullptr)->name(false), "Un-named Regiment");
    EXPECT_EQ(first->createChild({}, nullptr), nullptr);
}

TEST_F(FormationTest, MenAreSummedAndIndependentChildrenAreNotAttached) {
    EXPECT_EQ(army->totalMen(), 800u);
    EXPECT_EQ(brigade->attachedMen(), 800u);
    second->setIndependent(true);
    EXPECT_EQ(brigade->totalMen(), 800u);
    EXPECT_EQ(brigade->attachedMen(), 500u);
    // Only the direct children are looked at.
    EXPECT_EQ(division->attachedMen(), 800u);
    EXPECT_EQ(first->attachedMen(), 500u);
}

TEST_F(FormationTest, TheSideComesFromTheCommanderElseTheParent) {
    EXPECT_EQ(root->side(), 1);
    EXPECT_EQ(first->side(), 1);
    giveGeneral(sides, division, "Turncoat", 1);
    division->commander->setSide(2);
    EXPECT_EQ(first->side(), 2);
    Regiment loose;
    EXPECT_EQ(loose.side(), 0);
    EXPECT_EQ(loose.siblingIndex(), 0);
    EXPECT_EQ(root->siblingIndex(), 1);
}

struct UnitCase {
    uint8_t arm, kind;
    bool gets;
    BattleUnitKind unit;
};

TEST_F(FormationTest, BattleUnitsByClassAndArm) {
    EXPECT_EQ(root->createBattleUnit(), nullptr);
    for (Formation* f : {army, corps, division}) {
        ASSERT_NE(f->createBattleUnit(), nullptr);
        EXPECT_EQ(unitOf(f)->kind, BattleUnitKind::Command);
    }
    ASSERT_NE(brigade->createBattleUnit(), nullptr);
    EXPECT_EQ(unitOf(brigade)->kind, BattleUnitKind::Brigade);
    const UnitCase cases[] = {{0, 0, true, BattleUnitKind::Troop},   {1, 3, true, BattleUnitKind::Troop},
                              {2, 2, true, BattleUnitKind::Battery}, {2, 3, false, {}},
                              {3, 0, false, {}}};
    for (const UnitCase& k : cases) {
        first->type = regimentType(k.arm, k.kind);
        BattleUnit* unit = first->createBattleUnit();
        EXPECT_EQ(unit != nullptr, k.gets) << int(k.arm) << " " << int(k.kind);
        if (unit) {
            EXPECT_EQ(unitOf(first)->kind, k.unit);
        }
    }
    // Without a battle there is no unit to make.
    orderOfBattleServices.makeBattleUnit = nullptr;
    EXPECT_EQ(corps->createBattleUnit(), nullptr);
    EXPECT_EQ(corps->battleUnit, nullptr);
}

TEST_F(FormationTest, OnlyTheDependentPartOfATreeGetsUnits) {
    Formation* otherBrigade = addChild(division);
    addRegiment(otherBrigade, "3rd", 100)->setIndependent(true);
    EXPECT_NE(army->createBattleUnits(), nullptr);
    EXPECT_NE(first->battleUnit, nullptr);
    EXPECT_NE(brigade->battleUnit, nullptr);
    // A brigade whose regiments are all independent gets none.
    EXPECT_EQ(otherBrigade->battleUnit, nullptr);
    EXPECT_EQ(otherBrigade->firstChild->battleUnit, nullptr);
    sides.deleteBattleUnits();
    for (Formation* f : everyFormation(sides)) EXPECT_EQ(f->battleUnit, nullptr);
}

TEST_F(FormationTest, TheBattleViewDrawsALiveUnitOnly) {
    first->drawInBattleView(nullptr);
    first->createBattleUnit();
    first->drawInBattleView(nullptr);
    EXPECT_EQ(unitOf(first)->draws, 1);
    unitOf(first)->flags |= UnitDestroyed;
    first->drawInBattleView(nullptr);
    EXPECT_EQ(unitOf(first)->draws, 1);
}

TEST_F(FormationTest, ARaisedRegimentHoldsWhereItIsRaised) {
    std::unique_ptr<Regiment> raised = Regiment::constructAt({70, 80}, "5th Iowa", regimentType(ArmCavalry, 2));
    EXPECT_EQ(raised->position, (MapPoint{70, 80}));
    EXPECT_EQ(raised->waypoint, (MapPoint{70, 80}));
    for (const OrderRecord* o : {&raised->currentOrder, &raised->destinationOrder}) {
        EXPECT_EQ(o->type, OrderHold);
        EXPECT_EQ(o->transport, TransportRoad);
        EXPECT_EQ(o->point, (MapPoint{70, 80}));
    }
    EXPECT_STREQ(raised->name(false), "5th Iowa");
    EXPECT_EQ(raised->arm(), ArmCavalry);
    EXPECT_EQ(raised->kind(), 2);
    EXPECT_EQ(raised->morale, 255);
    EXPECT_EQ(raised->menPresent, 0);
    General plain;
    EXPECT_EQ(plain.rank(), 4);
    EXPECT_EQ(plain.side(), 0);
    EXPECT_EQ(plain.unit, nullptr);
    EXPECT_FALSE(plain.unassignedToday());
    std::unique_ptr<General> named = General::constructNamed("Longstreet", 2);
    EXPECT_EQ(named->name, "Longstreet");
    EXPECT_EQ(named->side(), 2);
    EXPECT_EQ(named->rank(), 4);
}

// --- order flags -----------------------------------------------------------------------------

TEST_F(FormationTest, ARegimentNeverHasOwnOrdersButMayBeIndependent) {
    first->setOwnOrders(true);
    EXPECT_FALSE(first->hasOwnOrders());
    EXPECT_FALSE(brigade->hasDescendantWithOwnOrders());
    first->setIndependent(true);
    EXPECT_TRUE(first->isIndependent());
    for (Formation* f : {brigade, division, corps, army, static_cast<Formation*>(root)})
        EXPECT_TRUE(f->hasIndependentDescendant()) << int(f->level);
}

TEST_F(FormationTest, ClearingAFlagTakesTheMarkOnlyFromAncestorsWithoutAnotherMarkedChild) {
    Formation* brigade2 = addChild(division);
    Formation* division2 = addChild(corps);
    Formation* brigade3 = addChild(division2);
    brigade->setOwnOrders(true);
    brigade2->setOwnOrders(true);
    brigade3->setOwnOrders(true);
    brigade->setOwnOrders(false);
    EXPECT_TRUE(division->hasDescendantWithOwnOrders());
    brigade2->setOwnOrders(false);
    EXPECT_FALSE(division->hasDescendantWithOwnOrders());
    // The corps still has a division with the mark, so the walk stops there.
    EXPECT_TRUE(corps->hasDescendantWithOwnOrders());
    brigade3->setOwnOrders(false);
    EXPECT_FALSE(division2->hasDescendantWithOwnOrders());
    EXPECT_FALSE(corps->hasDescendantWithOwnOrders());
    // The army has own orders of its own: the root keeps the mark for it.
    EXPECT_FALSE(army->hasDescendantWithOwnOrders());
    EXPECT_TRUE(root->hasDescendantWithOwnOrders());
    EXPECT_EQ(treeFault(sides), "");
}

TEST_F(FormationTest, AppendingAndRemovingChildrenCarriesTheirMarks) {
    Formation* spare = addChild(corps);
    brigade->setIndependent(true);
    division->removeChild(brigade);
    EXPECT_FALSE(brigade->isIndependent());
    EXPECT_FALSE(division->hasIndependentDescendant());
    EXPECT_EQ(division->childCount, 0);
    EXPECT_EQ(brigade->parent, nullptr);
    brigade->setOwnOrders(true);
    spare->appendChild(brigade);
    EXPECT_TRUE(spare->hasDescendantWithOwnOrders());
    EXPECT_TRUE(corps->hasDescendantWithOwnOrders());
    EXPECT_EQ(brigade->siblingIndex(), 0);
    EXPECT_EQ(treeFault(sides), "");
    // Removing a formation that is not a child changes nothing.
    division->removeChild(first);
    EXPECT_EQ(first->parent, brigade);
}

TEST_F(FormationTest, DuringABattleTheFlagsAreTheUnitsOwn) {
    army->createBattleUnits();
    ASSERT_NE(brigade->battleUnit, nullptr);
    const uint8_t campaignFlags = brigade->flags;
    brigade->setOwnOrdersInBattle(true);
    EXPECT_TRUE(brigade->hasOwnOrders());
    EXPECT_EQ(brigade->flags, campaignFlags);
    EXPECT_TRUE(corps->hasDescendantWithOwnOrders());
    EXPECT_FALSE(corps->flags & FormationDescendantOwnOrders);
    // The walk up ends at the first formation without a unit.
    corps->battleUnit.reset();
    brigade->setIndependentInBattle(true);
    EXPECT_EQ(brigade->independentAncestor(), brigade);
    EXPECT_TRUE(division->hasIndependentDescendant());
    EXPECT_FALSE(army->battleUnit->flags & UnitDescendantIndependent);
    brigade->setIndependentInBattle(false);
    EXPECT_FALSE(division->hasIndependentDescendant());
    // Without a unit the battle setters do nothing.
    const uint8_t corpsFlags = corps->flags;
    corps->setIndependentInBattle(true);
    EXPECT_EQ(corps->flags, corpsFlags);
    EXPECT_FALSE(corps->isIndependent());
}

TEST_F(FormationTest, TheIndependentAncestorMovesTheGroup) {
    EXPECT_EQ(first->independentAncestor(), army);
    division->setIndependent(true);
    EXPECT_EQ(first->independentAncestor(), division);
    first->setIndependent(true);
    EXPECT_EQ(first->independentAncestor(), first);
    Regiment loose;
    EXPECT_EQ(loose.independentAncestor(), &loose);
}

// --- rejoining and recalling -----------------------------------------------------------------

TEST_F(FormationTest, RejoiningTakesTheParentsOrdersAndLeavesThePlace) {
    Facility place;
    place.position = {9, 9};
    OrderRecord march;
    march.set(OrderMarch, TransportRoad, {5000, 5000});
    division->currentOrder = division->destinationOrder = march;
    brigade->setOwnCurrentOrder(OrderAttack, {70, 70});
    attachToPlace(&place, brigade, AttachedGarrison);
    ASSERT_EQ(place.garrison, brigade);
    brigade->timedOrders.push_back({march, {}});
    brigade->rejoinParent();
    EXPECT_TRUE(brigade->isSeparated());
    EXPECT_TRUE(brigade->isIndependent());
    EXPECT_FALSE(brigade->hasOwnOrders());
    EXPECT_EQ(place.garrison, nullptr);
    EXPECT_EQ(brigade->place, nullptr);
    EXPECT_EQ(brigade->currentOrder, march);
    EXPECT_EQ(brigade->destinationOrder, march);
    EXPECT_TRUE(brigade->timedOrders.empty());
    // A journey by rail keeps its orders.
    corps->currentOrder.transport = TransportRail;
    corps->currentOrder.type = OrderAdvance;
    corps->rejoinParent();
    EXPECT_EQ(corps->currentOrder.type, 1);
    // Nothing to rejoin without a parent.
    root->rejoinParent();
    EXPECT_TRUE(root->hasOwnOrders());
}

TEST_F(FormationTest, ARecallReachesTheChildrenOrWithRecursionTheWholeSubtree) {
    Formation* division2 = addChild(corps);
    for (Formation* f : {division, division2, brigade}) f->setOwnOrders(true);
    EXPECT_TRUE(corps->hasSubordinateWithOwnOrders(false));
    corps->recallSubordinates(false);
    EXPECT_FALSE(division->hasOwnOrders());
    EXPECT_FALSE(division2->hasOwnOrders());
    EXPECT_TRUE(brigade->hasOwnOrders());
    EXPECT_FALSE(corps->hasSubordinateWithOwnOrders(false));
    EXPECT_TRUE(corps->hasSubordinateWithOwnOrders(true));
    corps->recallSubordinates(true);
    EXPECT_FALSE(brigade->hasOwnOrders());
    EXPECT_FALSE(corps->hasSubordinateWithOwnOrders(true));
    // A separated subordinate comes back of itself: it does not count.
    division->setOwnOrders(true);
    division->flags |= FormationSeparated;
    EXPECT_FALSE(corps->hasSubordinateWithOwnOrders(false));
}

TEST_F(FormationTest, InABattleRejoiningWorksOnTheUnits) {
    army->createBattleUnits();
    brigade->setOwnOrdersInBattle(true);
    brigade->setIndependentInBattle(true);
    division->battleUnit->order.set(OrderAdvance, {-30, 40});
    brigade->rejoinParentInBattle();
    EXPECT_TRUE(unitOf(brigade)->flags & UnitSeparated);
    EXPECT_FALSE(brigade->hasOwnOrders());
    EXPECT_FALSE(brigade->isIndependent());
    EXPECT_FALSE(division->hasIndependentDescendant());
    EXPECT_EQ(unitOf(brigade)->order, BattleOrder(OrderAdvance, {-30, 40}));
    // The recall reaches only formations with units; a formation without one stays as it is.
    Formation* loose = addChild(division);
    loose->setOwnOrders(true);
    const uint8_t before = loose->flags;
    division->recallSubordinatesInBattle(true);
    loose->rejoinParentInBattle();
    EXPECT_EQ(loose->flags, before);
    EXPECT_EQ(unitOf(first)->order, BattleOrder(OrderAdvance, {-30, 40}));
}

// --- orders down the tree --------------------------------------------------------------------

TEST_F(FormationTest, AnOrderToTheLastFollowerGoesToItsParentNeverAboveTheArmy) {
    Formation* division2 = addChild(corps);
    division2->setOwnOrders(true);
    Formation* corps2 = addChild(army);
    corps2->setOwnOrders(true);
    OrderRecord order;
    order.set(OrderMarch, TransportRoad, {900, 900});
    // The brigade is its division's only child, the division's sibling has own orders, and so
    // has the corps' sibling: the order climbs to the army.
    brigade->setOwnOrders(true);
    brigade->giveOrder(order);
    EXPECT_FALSE(brigade->hasOwnOrders());
    EXPECT_EQ(army->destinationOrder, order);
    EXPECT_TRUE(army->flags & FormationPendingDispatch);
    EXPECT_TRUE(army->hasOwnOrders());
    // Every follower below takes it as its destination; the ones with own orders do not.
    EXPECT_EQ(first->destinationOrder, order);
    EXPECT_NE(division2->destinationOrder, order);
    EXPECT_FALSE(brigade->flags & FormationPendingDispatch);
}

TEST_F(FormationTest, FollowersTakeAStationaryDestinationWhereEachStands) {
    Formation* division2 = addChild(corps, {333, 333});
    OrderRecord hold;
    hold.set(OrderEntrench, TransportRoad, {1, 1});
    Formation* spare = addChild(army);
    spare->setOwnOrders(true);
    corps->giveOrder(hold);
    // A command stands where its leading brigade stands, drawn up within a line's interval of
    // it: placed at its brigades' mean, a command told to stay night after night walked on.
    EXPECT_EQ(corps->destinationOrder.point, first->position);
    EXPECT_EQ(division->destinationOrder.point, first->position);
    EXPECT_EQ(division2->destinationOrder.point, (MapPoint{333, 333}));
    EXPECT_EQ(first->destinationOrder.point, first->position);
}

TEST_F(FormationTest, OrdersSetDownReachEveryFollowerButNotIndependentOnes) {
    division->setIndependent(true);
    first->flags &= uint8_t(~FormationNewOrder);
    OrderRecord order;
    order.set(OrderWithdrawShort, TransportRoad, {5, 5});
    corps->setOrdersDown(order);
    EXPECT_EQ(corps->currentOrder, order);
    EXPECT_EQ(corps->destinationOrder, order);
    EXPECT_NE(division->currentOrder, order);
    division->setIndependent(false);
    corps->setOrdersDown(order);
    EXPECT_EQ(first->currentOrder, order);
    EXPECT_TRUE(first->flags & FormationNewOrder);
}

TEST_F(FormationTest, AnOwnCurrentOrderMakesTheFormationIndependent) {
    brigade->flags |= FormationSeparated;
    brigade->currentOrder.transport = TransportRail;
    brigade->currentOrder.originPlace = 4;
    brigade->setOwnCurrentOrder(OrderWithdrawMedium, {11, 12});
    EXPECT_EQ(brigade->currentOrder.type, 7);
    EXPECT_EQ(brigade->currentOrder.transport, TransportRoad);
    EXPECT_EQ(brigade->currentOrder.point, (MapPoint{11, 12}));
    EXPECT_EQ(brigade->currentOrder.originPlace, 4);
    EXPECT_TRUE(brigade->hasOwnOrders());
    EXPECT_TRUE(brigade->isIndependent());
    EXPECT_FALSE(brigade->isSeparated());
    brigade->setOwnCurrentOrder(OrderDefend, {11, 12});
    EXPECT_EQ(brigade->currentOrder.point, (MapPoint{4000, 4000}));
}

TEST_F(FormationTest, PositionsAndMovementStatesSpreadToFollowersOnly) {
    Formation* brigade2 = addChild(division, {1, 1});
    Regiment* third = addRegiment(brigade2, "3rd", 10);
    brigade2->setIndependent(true);
    corps->setPositionDown({42, 43});
    EXPECT_EQ(first->position, (MapPoint{42, 43}));
    EXPECT_EQ(brigade2->position, (MapPoint{1, 1}));
    EXPECT_NE(third->position, (MapPoint{42, 43}));

    // From a corps: the divisions and brigades, never the brigades' regiments.
    corps->setMovementStateDown(MovementUnderWay);
    EXPECT_EQ(division->movementState, MovementUnderWay);
    EXPECT_EQ(brigade->movementState, MovementUnderWay);
    EXPECT_EQ(first->movementState, MovementAtRest);
    EXPECT_EQ(brigade2->movementState, MovementAtRest);
    // From a brigade: its regiments are its children.
    brigade->setMovementStateDown(MovementUnderWay);
    EXPECT_EQ(first->movementState, MovementUnderWay);
}

TEST_F(FormationTest, AnEnemyFormationIsRevealedWhenItTakesACommander) {
    SideRoot* south = addSide(sides, 2);
    Formation* enemy = addChild(south);
    enemy->flags2 = 0;
    army->flags2 = 0;
    giveGeneral(sides, enemy, "South", 2);
    giveGeneral(sides, army, "North", 1);
    EXPECT_TRUE(enemy->flags2 & FormationSpotted);
    EXPECT_FALSE(army->flags2 & FormationSpotted);
}

// --- names -----------------------------------------------------------------------------------

struct NameCase {
    uint8_t side;
    uint8_t level;
    int position;  // 1-based among the parent's children
    bool commander;
    const char* shortName;
    const char* longName;
};

class FormationNames : public ArmyTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FormationNames, ByClassSideAndPlace) {
    const NameCase& k = GetParam();
    SideRoot* root = addSide(sides, k.side);
    // Every formation on the way down is the n-th child of its parent.
    Formation* f = root;
    for (int level = 1; level <= k.level; ++level) {
        Formation* made = nullptr;
        for (int n = 0; n < k.position; ++n) made = level == 5 ? addRegiment(f, "20th Maine", 100) : addChild(f);
        f = made;
    }
    if (k.commander) giveGeneral(sides, f, "Hardee", k.side);
    EXPECT_STREQ(f->name(false), k.shortName);
    EXPECT_STREQ(f->name(true), k.longName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormationNames,
    ::testing::Values(NameCase{1, 1, 3, false, "III Army", "III Army"},
                      NameCase{2, 1, 3, false, "3rd Army", "3rd Army"},
                      NameCase{1, 2, 3, false, "III Corps", "III Corps, III Army"},
                      NameCase{1, 2, 21, false, "21st Corps", "21st Corps, 21st Army"},
                      NameCase{2, 2, 2, false, "2nd Corps", "2nd Corps, 2nd Army"},
                      NameCase{1, 3, 2, false, "2nd Division", "2nd Division, II Corps"},
                      NameCase{2, 3, 2, false, "Nobody's Division", "Nobody's Division"},
                      NameCase{2, 3, 1, true, "Hardee's Division", "Hardee's Division"},
                      NameCase{1, 4, 21, false, "21st Brigade", "21st Brigade, 21st Division"},
                      NameCase{1, 4, 11, false, "11th Brigade", "11th Brigade, 11th Division"},
                      NameCase{2, 4, 1, true, "Hardee's Brigade", "Hardee's Brigade, Nobody's Division"},
                      NameCase{1, 5, 1, false, "20th Maine", "20th Maine Infantry Regiment"}));

TEST_F(FormationTest, OrdinalsKeepTheirOldSpelling) {
    Formation* b = nullptr;
    for (int n = 1; n < 111; ++n) b = addChild(division);
    EXPECT_STREQ(b->name(false), "111st Brigade");
}

TEST_F(FormationTest, AGivenArmyNameStandsInEveryForm) {
    static_cast<Army*>(army)->givenName = "Army of the Tennessee";
    EXPECT_STREQ(army->name(false), "Army of the Tennessee");
    EXPECT_STREQ(army->name(true), "Army of the Tennessee");
    EXPECT_STREQ(corps->name(true), "I Corps, Army of the Tennessee");
    EXPECT_EQ(root->name(true), nullptr);
}

TEST_F(FormationTest, RegimentsNameTheirKindOfTroops) {
    first->type = regimentType(ArmCavalry, 0);
    EXPECT_STREQ(first->name(true), "1st Cavalry Regiment");
    first->type = regimentType(ArmArtillery, 1);
    EXPECT_STREQ(first->name(true), "1st Field Artillery Regiment");
    // A class beyond the arm's texts takes the last one.
    first->type = regimentType(ArmArtillery, 6);
    EXPECT_STREQ(first->name(true), "1st T227 Regiment");
    first->regimentName.clear();
    EXPECT_STREQ(first->name(false), "Un-named Regiment");
}

TEST_F(FormationTest, AFifthGeneratedNameOverwritesTheFirst) {
    Formation* corps2 = addChild(army);
    Formation* corps3 = addChild(army);
    Formation* corps4 = addChild(army);
    Formation* corps5 = addChild(army);
    const char* names[4] = {corps->name(false), corps2->name(false), corps3->name(false), corps4->name(false)};
    EXPECT_STREQ(names[0], "I Corps");
    EXPECT_STREQ(names[3], "IV Corps");
    const char* fifth = corps5->name(false);
    EXPECT_EQ(fifth, names[0]);
    EXPECT_STREQ(names[0], "V Corps");
    EXPECT_STREQ(names[1], "II Corps");
}

TEST_F(FormationTest, ANameThatDoesNotFitIsCut) {
    static_cast<Army*>(army)->givenName = std::string(200, 'x');
    EXPECT_EQ(std::strlen(corps->name(true)), 79u);
}

TEST_F(FormationTest, TheCommandersNameOrTheFormations) {
    EXPECT_STREQ(brigade->commanderName(), "1st Brigade, 1st Division");
    giveGeneral(sides, brigade, "Custer", 1);
    EXPECT_STREQ(brigade->commanderName(), "Custer");
    EXPECT_STREQ(root->commanderName(), "");
}

TEST_F(FormationTest, ACommandHoldingAPlaceAsItsGarrisonStaysOnIt) {
    // Its brigades drawn up about the place, a garrison's command stands on it: held at its lead,
    // it walked out of the town it had been sent to and was sent in again the next night.
    struct Case {
        const char* what;
        uint8_t attachment;
        bool anotherHolds;  // the place's garrison is another formation
        bool onItself;      // the stance stays at the command's own point
    } cases[] = {
        {"nowhere", 0, false, false},
        {"the garrison", AttachedGarrison, false, true},
        {"besieging", AttachedBesieging, false, false},
        {"in a place another holds", AttachedGarrison, true, false},
    };
    for (const Case& c : cases) {
        Facility town;
        town.position = army->position;
        if (c.attachment) attachToPlace(&town, army, c.attachment);
        if (c.anotherHolds) town.garrison = corps;
        OrderRecord hold;
        hold.set(OrderHold, TransportRoad, {1, 1});
        army->giveOrder(hold);
        EXPECT_EQ(army->destinationOrder.point, c.onItself ? army->position : brigade->position) << c.what;
        town.garrison = nullptr;
        town.besieger = nullptr;
        army->attachment = 0;
        army->place = nullptr;
    }
}

} // namespace
