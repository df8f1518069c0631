/*
 * Exercises SideList, which holds each side's tree of formations under its root together with that
 * side's pools of unassigned regiments and generals. The tests cover moving regiments and
 * formations between parents and pools, filling and emptying command posts, pruning, merging weak
 * regiments and daily upkeep. They also cover walking the tree in battle order and swapping place
 * pointers for saved indices and back. Most tests run on the chain from buildChain (root, army,
 * corps, division, brigade, and regiments first and second) and end by checking treeFault(sides),
 * so each operation has to leave the parent and child links consistent.
 */
#include "campaign/army/side_list.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "campaign/army/strength_summary.h"
#include "campaign/places/facility.h"
#include "tests/campaign/army/army_test_base.h"

using namespace army_test;

namespace {

// The fixture copies the Chain's pointers into itself, so tests name army, brigade, first and the
// rest directly. The chain is built only after ArmyTest's own setup has run.
class SideListTest : public ArmyTest, protected Chain {
protected:
    // The chain of buildChain, its army under General Grant.
    void SetUp() override {
        ArmyTest::SetUp();
        static_cast<Chain&>(*this) = buildChain(sides);
        giveGeneral(sides, army, "Grant", 1);
    }
    // Counts formations of one level over every side. A formation without a parent is counted only
    // when level 0 is asked for, so a parentless regiment is not counted at the regiment level.
    int count(int level) const {
        int n = 0;
        for (Formation* f : everyFormation(sides))
            if (f->level == level && (f->parent || level == 0)) ++n;
        return n;
    }
};

// --- moving formations -----------------------------------------------------------------------

TEST_F(SideListTest, ARegimentMovedUnderAnArmyGetsNewEchelonsWithCommanders) {
    Regiment* pooled = addUnassignedRegiment(root, "Pool", 400);
    pooled->position = {77, 88};
    General* spare = addUnassignedGeneral(root, "Sherman");
    // The army has no brigade to take the regiment, so the transfer is expected to build a corps,
    // division and brigade between them, each placed at the regiment's position (77, 88).
    sides.transferUnit(pooled, army);
    ASSERT_EQ(pooled->parent->level, LevelBrigade);
    Formation* newBrigade = pooled->parent;
    Formation* newDivision = newBrigade->parent;
    Formation* newCorps = newDivision->parent;
    EXPECT_EQ(newCorps->parent, army);
    EXPECT_EQ(army->childCount, 2);
    EXPECT_EQ(root->firstUnassigned, nullptr);
    for (Formation* f : {newBrigade, newDivision, newCorps}) {
        EXPECT_EQ(f->position, (MapPoint{77, 88}));
        ASSERT_NE(f->commander, nullptr) << int(f->level);
        EXPECT_EQ(f->commander->side(), 1);
        // Each new commander's rank is expected to equal his echelon's level, but never less than
        // 4.
        EXPECT_EQ(f->commander->rank(), std::max<int>(4, f->level));
    }
    // Each commander moved up one echelon as the next vacancy below was filled: the spare
    // general first, then new ones.
    EXPECT_EQ(newCorps->commander.get(), spare);
    EXPECT_TRUE(root->unassignedGenerals.empty());
    // A generated name is two initials from A to W followed by a capitalised surname.
    const std::regex generated("[A-W]\\. [A-W]\\. [A-Z][a-z]+");
    EXPECT_TRUE(std::regex_match(newDivision->commander->name, generated)) << newDivision->commander->name;
    EXPECT_TRUE(std::regex_match(newBrigade->commander->name, generated)) << newBrigade->commander->name;
    for (uint8_t rating : newBrigade->commander->ratings) EXPECT_LT(rating, 255);
    EXPECT_EQ(treeFault(sides), "");
}

TEST_F(SideListTest, GeneratedGeneralsComeOutTheSameForTheSameSeed) {
    auto build = [](SideList& list) {
        // Reseeding random1 inside build makes both lists draw the same numbers, so the generated
        // generals, and with them the hashes, must match.
        gameOptions->random1.seed(1234);
        SideRoot* r = addSide(list, 2);
        Formation* a = addChild(r);
        Regiment* reg = addUnassignedRegiment(r, "x", 100);
        list.transferUnit(reg, a);
        return sideListHash(list);
    };
    SideList one, two;
    EXPECT_EQ(build(one), build(two));
}

TEST_F(SideListTest, AGeneralRelievedTodayIsNotPickedForAVacancy) {
    General* relieved = addUnassignedGeneral(root, "Relieved");
    // Neither pool general is expected to take the vacancy and the pool still holds two, so the
    // brigade's commander has to be a newly made general.
    relieved->flags |= GeneralUnassignedToday;
    addUnassignedGeneral(root, "Free");
    Formation* brigade2 = addChild(division);
    Regiment* moved = addUnassignedRegiment(root, "Pool", 400);
    sides.transferUnit(moved, brigade2);
    ASSERT_NE(brigade2->commander, nullptr);
    EXPECT_NE(brigade2->commander->name, "Free");
    EXPECT_NE(brigade2->commander.get(), relieved);
    EXPECT_EQ(root->unassignedGenerals.size(), 2u);
}

TEST_F(SideListTest, ALastRegimentLeavingTakesItsEmptiedParentsWithIt) {
    giveGeneral(sides, brigade, "Hooker", 1);
    Formation* corps2 = addChild(army, {9, 9});
    Formation* brigade2 = addChild(addChild(corps2));
    // Second is still under the brigade after first leaves, so the brigade survives with one
    // child.
    sides.transferUnit(first, brigade2);
    EXPECT_EQ(first->parent, brigade2);
    EXPECT_EQ(brigade->childCount, 1);
    sides.transferUnit(second, brigade2);
    // The brigade, then its division and corps, each left without children, are gone; the
    // brigade's commander is in the pool, marked as relieved today.
    EXPECT_EQ(army->childCount, 1);
    EXPECT_EQ(army->firstChild, corps2);
    ASSERT_EQ(root->unassignedGenerals.size(), 1u);
    EXPECT_EQ(root->unassignedGenerals[0]->name, "Hooker");
    EXPECT_TRUE(root->unassignedGenerals[0]->unassignedToday());
    EXPECT_EQ(root->unassignedGenerals[0]->unit, nullptr);
    EXPECT_EQ(treeFault(sides), "");
}

TEST_F(SideListTest, TheSidesLastRegimentNeverTakesTheRootAway) {
    // Detaching both regiments empties the brigade, division, corps and army in turn, but side 1
    // still finds its root.
    sides.detachToUnassigned(first);
    sides.detachToUnassigned(second);
    EXPECT_EQ(sides.find(1), root);
    EXPECT_EQ(root->childCount, 0);
    EXPECT_EQ(root->unassignedUnitCount(), 2);
    // Grant went to the pool with his army.
    ASSERT_EQ(root->unassignedGenerals.size(), 1u);
    EXPECT_EQ(root->unassignedGenerals[0]->name, "Grant");
    // A regiment can come back under the bare root: a new army is raised for it, with a name.
    sides.transferUnit(first, root, "Army of the James");
    ASSERT_EQ(root->childCount, 1);
    EXPECT_STREQ(root->firstChild->name(false), "Army of the James");
    EXPECT_EQ(treeFault(sides), "");
}

// A saved game counts each pool in a byte: a full pool takes nothing more. A general it cannot
// take retires, and whoever listens is told; one taken from it makes room for the commander he
// replaces.
TEST_F(SideListTest, FullPoolsTakeNoMoreRegimentsOrGenerals) {
    while (root->unassignedUnitCount() < MaxUnassigned) addUnassignedRegiment(root, "Waiting", 500);
    while (!root->generalPoolFull()) addUnassignedGeneral(root, "Waiting");
    std::vector<std::string> retired;
    // Collects the name of each general handed to onRetired, to check who retired.
    sides.onRetired = [&](const General& g) { retired.push_back(g.name); };
    // The regiment pool is at MaxUnassigned, so the detach is refused and first stays under its
    // brigade.
    sides.detachToUnassigned(first);
    EXPECT_EQ(first->parent, brigade);
    EXPECT_EQ(root->unassignedUnitCount(), MaxUnassigned);

    General* spare = root->unassignedGenerals.front().get();
    General* grant = army->commander.get();
    // Taking the spare out of the full pool frees one slot, which Grant, replaced at the army,
    // then fills at the back.
    sides.assignGeneral(spare, army);
    EXPECT_EQ(army->commander.get(), spare);
    EXPECT_EQ(root->unassignedGenerals.back().get(), grant);
    sides.assignGeneral(grant, nullptr);  // from the pool to the pool: he stays
    EXPECT_EQ(root->unassignedGeneralIndex(grant), MaxUnassigned - 1);
    // An emptied brigade's commander has nowhere to wait.
    giveGeneral(sides, brigade, "Hooker", 1);
    Formation* brigade2 = addChild(division);
    giveGeneral(sides, brigade2, "Meade", 1);
    // Emptying the brigade would send Hooker to the full pool. He retires instead, and the brigade
    // is removed while brigade2 stays.
    sides.transferUnit(first, brigade2);
    sides.transferUnit(second, brigade2);
    EXPECT_EQ(division->childCount, 1);
    EXPECT_EQ(root->unassignedGenerals.size(), size_t(MaxUnassigned));
    for (const auto& g : root->unassignedGenerals) EXPECT_NE(g->name, "Hooker");
    EXPECT_EQ(retired, std::vector<std::string>{"Hooker"});
    EXPECT_EQ(treeFault(sides), "");
}

TEST_F(SideListTest, MovingToTheSameParentChangesOnlyThePlaceLink) {
    Facility place;
    brigade->setIndependent(true);
    attachToPlace(&place, brigade, AttachedGarrison);
    const uint64_t before = sideListHash(sides);
    // Moving first to the brigade it is already under must leave the hash unchanged.
    sides.transferUnit(first, brigade);
    EXPECT_EQ(sideListHash(sides), before);
    // The brigade already stands under the division. The move still drops its garrison link on
    // both the brigade and the place, but keeps its independence.
    sides.transferUnit(brigade, division);
    EXPECT_EQ(brigade->place, nullptr);
    EXPECT_EQ(place.garrison, nullptr);
    EXPECT_TRUE(brigade->isIndependent());
}

TEST_F(SideListTest, AMovedUnitFollowsItsNewParentsOrder) {
    Formation* brigade2 = addChild(division, {});
    brigade2->currentOrder.set(OrderAdvance, TransportRoad, {50, 60});
    first->setIndependent(true);
    first->position = {5, 5};
    // The regiment loses its independence and takes brigade2's current order as both its current
    // and destination order, marked FormationNewOrder.
    sides.transferUnit(first, brigade2);
    EXPECT_FALSE(first->isIndependent());
    EXPECT_EQ(first->currentOrder.point, (MapPoint{50, 60}));
    EXPECT_EQ(first->destinationOrder.point, (MapPoint{50, 60}));
    EXPECT_TRUE(first->flags & FormationNewOrder);
    // The never-placed brigade now stands where the regiment stands; the placed division not.
    EXPECT_EQ(brigade2->position, (MapPoint{5, 5}));
    EXPECT_EQ(brigade2->waypoint, (MapPoint{5, 5}));
    EXPECT_EQ(division->position, (MapPoint{3000, 3000}));
}

TEST_F(SideListTest, AUnitIsTakenOutOfWhicheverPoolHoldsIt) {
    SideRoot* south = addSide(sides, 2);
    Regiment* stray = addUnassignedRegiment(south, "Stray", 100);
    // The regiment is found in side 2's pool even though the target brigade is on side 1, and that
    // pool is left empty.
    sides.transferUnit(stray, brigade);
    EXPECT_EQ(south->firstUnassigned, nullptr);
    EXPECT_EQ(stray->parent, brigade);
    // A formation above a tree's reach stays where it is.
    Formation* loose = addUnassignedRegiment(root, "Loose", 100);
    // The target here is a pooled regiment, so the transfer is refused and the division keeps its
    // parent.
    sides.transferUnit(division, loose);
    EXPECT_EQ(division->parent, corps);
    EXPECT_EQ(treeFault(sides), "");
}

// --- generals --------------------------------------------------------------------------------

TEST_F(SideListTest, AGeneralTakesTheSideAndAtLeastTheRankOfHisCommand) {
    General* g = addUnassignedGeneral(root, "Meade");
    g->flags |= GeneralUnassignedToday;
    g->setRank(2);
    // Rank 2 is raised to 3 to suit the division, and the relieved-today mark is cleared on taking
    // a command.
    sides.assignGeneral(g, division);
    EXPECT_EQ(division->commander.get(), g);
    EXPECT_EQ(g->unit, division);
    EXPECT_EQ(g->rank(), 3);
    EXPECT_FALSE(g->unassignedToday());
    EXPECT_TRUE(root->unassignedGenerals.empty());
    // Moving him on: the division is left without a commander; his rank stays as low as it was.
    sides.assignGeneral(g, corps);
    EXPECT_EQ(division->commander, nullptr);
    EXPECT_EQ(g->rank(), 3);
    // The one he replaces goes to the pool.
    General* h = addUnassignedGeneral(root, "Hancock");
    sides.assignGeneral(h, corps);
    ASSERT_EQ(root->unassignedGenerals.size(), 1u);
    EXPECT_EQ(root->unassignedGenerals[0].get(), g);
    EXPECT_TRUE(g->unassignedToday());
    EXPECT_EQ(g->unit, nullptr);
    // Assigning a null general leaves the corps' commander in place.
    sides.assignGeneral(static_cast<General*>(nullptr), corps);
    EXPECT_EQ(corps->commander.get(), h);
    EXPECT_EQ(treeFault(sides), "");
}

// --- pools, merging, new formations ----------------------------------------------------------

TEST_F(SideListTest, ADetachedRegimentWaitsInThePoolUntilTomorrow) {
    addUnassignedRegiment(root, "Earlier", 100);
    // The pool already holds "Earlier", so the detached regiment is appended at index 1.
    sides.detachToUnassigned(first);
    EXPECT_EQ(root->unassignedUnitAt(1), first);
    EXPECT_TRUE(first->isSeparated());
    EXPECT_EQ(first->parent, nullptr);
    EXPECT_EQ(brigade->childCount, 1);
    // Upkeep clears the separation mark, but the regiment stays pooled. removeUnassignedUnit
    // reports true once and false after that. Once removed, the pool no longer holds it, so the
    // test deletes it itself.
    sides.startOfDayUpkeep();
    EXPECT_FALSE(first->isSeparated());
    EXPECT_TRUE(root->removeUnassignedUnit(first));
    EXPECT_FALSE(root->removeUnassignedUnit(first));
    delete first;
}

TEST_F(SideListTest, MergedRegimentsBecomeOne) {
    Formation* brigade2 = addChild(division);
    Regiment* other = addRegiment(brigade2, "3rd", 200, 20);
    other->fatigue = 100;
    second->menKilled = 7;
    // Men and killed are summed (300 + 200 = 500, 0 + 7). Fatigue 50 is the plain mean of second's
    // and 100, not weighted by men.
    sides.mergeRegiments(second, other);
    EXPECT_EQ(other->menPresent, 500);
    EXPECT_EQ(other->menAbsent, 20);
    EXPECT_EQ(other->menKilled, 7);
    EXPECT_EQ(other->fatigue, 50);
    EXPECT_EQ(brigade->childCount, 1);
    EXPECT_EQ(treeFault(sides), "");
    // A regiment never merges into itself.
    sides.mergeRegiments(other, other);
    EXPECT_EQ(other->menPresent, 500);
}

TEST_F(SideListTest, ANewSubordinateIsMadeUnderItsParentWithItsGeneral) {
    General* g = addUnassignedGeneral(root, "Thomas");
    // A subordinate is made one level below its parent, so under a corps it is a division.
    Formation* made = sides.createSubordinate(corps, {6, 7}, g, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->level, LevelDivision);
    EXPECT_EQ(made->parent, corps);
    EXPECT_EQ(made->commander.get(), g);
    EXPECT_EQ(made->position, (MapPoint{6, 7}));
    // A regiment cannot take a subordinate, so nullptr comes back.
    EXPECT_EQ(sides.createSubordinate(first, {}, nullptr, nullptr), nullptr);
    Formation* army2 = sides.createSubordinate(root, {}, nullptr, "Army of Georgia");
    EXPECT_STREQ(army2->name(false), "Army of Georgia");
}

// --- the daily reorganisation ----------------------------------------------------------------

TEST_F(SideListTest, PruningRemovesEmptyFormationsLevelByLevelButNeverRegimentsOrRoots) {
    Formation* emptyCorps = addChild(army);
    Formation* emptyBrigade = addChild(addChild(emptyCorps));
    giveGeneral(sides, emptyBrigade, "Burnside", 1);
    SideRoot* south = addSide(sides, 2);
    // The empty corps, division and brigade go from the bottom up, while regiments and side 2's
    // childless root stay.
    sides.pruneEmptyFormations();
    EXPECT_EQ(army->childCount, 1);
    EXPECT_EQ(army->firstChild, corps);
    EXPECT_EQ(count(LevelRegiment), 2);
    EXPECT_EQ(sides.find(2), south);
    // The pruned brigade's general is kept in the pool.
    ASSERT_EQ(root->unassignedGenerals.size(), 1u);
    EXPECT_EQ(root->unassignedGenerals[0]->name, "Burnside");
    EXPECT_EQ(treeFault(sides), "");
}

struct WeakCase {
    uint16_t men, absent;
    bool weak;
};

class WeakRegiments : public SideListTest, public ::testing::WithParamInterface<WeakCase> {};

TEST_P(WeakRegiments, AreMergedIntoTheSmallestFittingPartnerOfTheirGroup) {
    const WeakCase& k = GetParam();
    // The cases put the weak line at 50 men in all: 30+10, 0+60 and 45+4 are merged, while 45+5
    // and 50+0 are kept.
    addRegiment(brigade, "weak", k.men, k.absent);
    sides.reorganise();
    EXPECT_EQ(brigade->childCount, k.weak ? 2 : 3);
    if (k.weak) {
        // The weak regiment joins second, at 300 the smaller of the two partners, and first keeps
        // its 500.
        EXPECT_EQ(second->menPresent, 300 + k.men);
    }
    EXPECT_EQ(first->menPresent, 500);
}

INSTANTIATE_TEST_SUITE_P(Cases, WeakRegiments,
                         ::testing::Values(WeakCase{30, 10, true}, WeakCase{0, 60, true}, WeakCase{45, 4, true},
                                           WeakCase{45, 5, false}, WeakCase{50, 0, false}));

TEST_F(SideListTest, AWeakRegimentWithoutPartnerLeavesTheOrderOfBattle) {
    first->menPresent = 980;
    second->menPresent = 30;
    second->menAbsent = 10;
    Facility place;
    brigade->setIndependent(true);
    attachToPlace(&place, brigade, AttachedGarrison);
    // First at 980 plus the weak 30 + 10 makes 1020, over the limit, so the weak regiment has no
    // partner and is removed.
    sides.reorganise();
    // The brigade keeps its one regiment; the weak one is gone.
    EXPECT_EQ(brigade->childCount, 1);
    EXPECT_EQ(brigade->firstChild, first);
    EXPECT_EQ(first->menPresent, 980);
    // The brigade still has a regiment, so it keeps its garrison link.
    EXPECT_EQ(place.garrison, brigade);
    // The last regiment weak too: the whole chain up to the root goes.
    first->menPresent = 10;
    sides.reorganise();
    EXPECT_EQ(root->childCount, 0);
    // Removing the brigade also clears the place's garrison pointer.
    EXPECT_EQ(place.garrison, nullptr);
    EXPECT_EQ(treeFault(sides), "");
}

TEST_F(SideListTest, TheDayBeginsWithCleanMarks) {
    General* g = addUnassignedGeneral(root, "Early");
    g->flags |= GeneralUnassignedToday;
    brigade->flags2 |= FormationCityMark;
    root->flags2 |= FormationCityMark;
    Regiment* pooled = addUnassignedRegiment(root, "Pool", 600);
    pooled->flags |= FormationSeparated;
    addRegiment(brigade, "weak", 10);
    // Besides clearing the marks, upkeep reorganises: the weak regiment of 10 merges into second
    // (300 + 10 = 310).
    sides.startOfDayUpkeep();
    EXPECT_FALSE(brigade->flags2 & FormationCityMark);
    EXPECT_FALSE(root->flags2 & FormationCityMark);
    EXPECT_FALSE(g->unassignedToday());
    EXPECT_FALSE(pooled->isSeparated());
    EXPECT_EQ(brigade->childCount, 2);
    EXPECT_EQ(second->menPresent, 310);
}

// --- battle walks and saved links -------------------------------------------------------------

TEST_F(SideListTest, TheBattleCyclesThroughItsUnitsAcrossBothSides) {
    SideRoot* south = addSide(sides, 2);
    Formation* southArmy = addChild(south);
    Formation* southBrigade = addChild(addChild(addChild(southArmy)));
    Regiment* southRegiment = addRegiment(southBrigade, "s", 100);
    // Battle units are made for both armies before the walk.
    army->createBattleUnits();
    southArmy->createBattleUnits();
    std::vector<Formation*> seen;
    // The walk is depth-first, parents before children. It runs from side 1's army through its
    // regiments, then on into side 2's army.
    for (Formation* f = nextFormationInTree(sides, root, 5, 0); f; f = nextFormationInTree(sides, f, 5, 0))
        seen.push_back(f);
    const std::vector<Formation*> expected = {army,      corps,           division,      brigade,
                                              first,     second,          southArmy,     southArmy->firstChild,
                                              southBrigade->parent, southBrigade, southRegiment};
    EXPECT_EQ(seen, expected);
    // Down to brigades only; climbing no higher than the armies ends with the last army.
    EXPECT_EQ(nextFormationInTree(sides, division, 4, 0), brigade);
    EXPECT_EQ(nextFormationInTree(sides, brigade, 4, 0), southArmy);
    EXPECT_EQ(nextFormationInTree(sides, brigade, 4, 1), nullptr);
    EXPECT_EQ(nextFormationInTree(sides, southBrigade, 4, 0), nullptr);
    EXPECT_EQ(nextFormationInTree(sides, nullptr, 5, 0), nullptr);
}

class TwoPlaces : public PlaceTable {
public:
    // Any place not in the table maps to 0xFFFF, the index a formation without a place is saved
    // with.
    uint16_t indexOf(const Facility* p) const override { return p == &a ? 0 : p == &b ? 1 : 0xFFFF; }
    Facility* placeAt(uint16_t i) const override { return i == 0 ? &a : i == 1 ? &b : nullptr; }
    mutable Facility a, b;
};

TEST_F(SideListTest, PlaceLinksAreSavedAsIndicesAndComeBack) {
    TwoPlaces places;
    corps->place = &places.b;
    ASSERT_NE(corps->aiState, nullptr);
    corps->aiState->target = &places.a;
    // Each place and AI target pointer is replaced by an index and cleared, and
    // FormationSavedLinks marks the formation as converted.
    sides.linksToIndices(places);
    EXPECT_TRUE(corps->flags & FormationSavedLinks);
    EXPECT_EQ(corps->place, nullptr);
    EXPECT_EQ(corps->savedPlace, 1);
    EXPECT_EQ(corps->aiState->target, nullptr);
    EXPECT_EQ(army->savedPlace, 0xFFFF);
    // Saving twice keeps the indices.
    sides.linksToIndices(places);
    EXPECT_EQ(corps->savedPlace, 1);
    // Restoring turns the indices back into pointers and clears the mark. The army's 0xFFFF gives
    // back nullptr.
    sides.linksFromIndices(places);
    EXPECT_FALSE(corps->flags & FormationSavedLinks);
    EXPECT_EQ(corps->place, &places.b);
    EXPECT_EQ(corps->aiState->target, &places.a);
    EXPECT_EQ(army->place, nullptr);
    // The pointer is cleared by hand so it does not outlive the local places table.
    corps->place = nullptr;
}

TEST_F(SideListTest, NoPlaceKeepsAPointerToADeletedFormation) {
    Facility held, besieged;
    brigade->setIndependent(true);
    attachToPlace(&held, brigade, AttachedGarrison);
    division->setIndependent(true);
    attachToPlace(&besieged, division, AttachedBesieging);
    ASSERT_EQ(besieged.besieger, division);
    // Deleting a null tree is expected to do nothing.
    SideList::deleteTree(nullptr);
    corps->removeChild(division);
    // Deleting the division and its brigade must clear both the held place's garrison and the
    // besieged place's besieger.
    SideList::deleteTree(division);
    EXPECT_EQ(held.garrison, nullptr);
    EXPECT_EQ(besieged.besieger, nullptr);
}

} // namespace
