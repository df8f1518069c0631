#include "campaign/army/side_list.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/campaign/army/army_test_base.h"

using namespace army_test;

namespace {

class UnitRefs : public ArmyTest {
protected:
    void SetUp() override {
        ArmyTest::SetUp();
        buildRichSides(sides);
    }
};

TEST_F(UnitRefs, EveryFormationAndGeneralOfBothSidesComesBackAsItself) {
    std::set<uint32_t> seen;
    const std::vector<Formation*> all = everyFormation(sides);
    ASSERT_GT(all.size(), 80u);
    for (Formation* f : all) {
        const uint32_t ref = encodeUnitRef(sides, f);
        ASSERT_NE(ref, NoReference) << f->level;
        EXPECT_EQ(decodeUnitRef(sides, ref), f) << std::hex << ref;
        EXPECT_TRUE(seen.insert(ref).second) << std::hex << ref;
        const bool side2 = f->parent ? f->side() == 2 : referenceSide(ref) == 2;
        EXPECT_EQ(referenceSide(ref), side2 ? 2 : 1);
    }
    const std::vector<General*> generals = everyGeneral(sides);
    ASSERT_GT(generals.size(), 20u);
    for (General* g : generals) {
        const uint32_t ref = encodeGeneralRef(sides, g);
        ASSERT_NE(ref, NoReference) << g->name;
        EXPECT_EQ(decodeGeneralRef(sides, ref), g) << g->name;
    }
}

TEST_F(UnitRefs, ReferencesOfRootsPoolsAndTheDeepestRegiment) {
    SideRoot* north = sides.find(1);
    SideRoot* south = sides.find(2);
    EXPECT_EQ(encodeUnitRef(sides, north), 0u);
    EXPECT_EQ(encodeUnitRef(sides, south), 1u);
    EXPECT_EQ(encodeUnitRef(sides, south->unassignedUnitAt(1)), 0xC0000001u);
    EXPECT_EQ(decodeUnitRef(sides, 0xC0000001u), south->unassignedUnitAt(1));
    EXPECT_EQ(encodeUnitRef(sides, north->unassignedUnitAt(0)), 0x80000000u);
    EXPECT_EQ(encodeGeneralRef(sides, south->unassignedGenerals[1].get()), 0xC0000001u);
    EXPECT_EQ(decodeGeneralRef(sides, 0x80000000u), north->unassignedGenerals[0].get());
    // The third regiment of the first brigade of the second division of the first corps of the
    // second army of side 2.
    EXPECT_EQ(decodeUnitRef(sides, 0x611045), nullptr);
    Formation* secondArmy = addChild(south);
    Formation* corps = addChild(secondArmy);
    addChild(corps);
    Formation* brigade = addChild(addChild(corps));
    addRegiment(brigade, "a", 100);
    addRegiment(brigade, "b", 100);
    Regiment* third = addRegiment(brigade, "c", 100);
    EXPECT_EQ(encodeUnitRef(sides, third), 0x611045u);
    EXPECT_EQ(decodeUnitRef(sides, 0x611045), third);
    EXPECT_EQ(decodeUnitRef(sides, 0x611044), nullptr);  // side 1 has no such regiment
    // A general is named by the formation he commands.
    EXPECT_EQ(encodeGeneralRef(sides, north->firstChild->commander.get()), encodeUnitRef(sides, north->firstChild));
}

TEST_F(UnitRefs, ReferencesThatNameNothingDecodeToNull) {
    const uint32_t unknown[] = {
        NoReference,
        0x80000002u,            // past side 1's pool
        0xC0010000u,            // index bits beyond 16
        0xBFFF0000u,            // bits between the side and the index
        (9u << 1),              // a ninth army
        ((3u << 5 | 1) << 1),   // the first army's third corps
        ((1u << 5 | 0) << 1 | 1u << 11),  // an empty group between two others
        0x7FFFFFFEu,            // groups past the regiments
    };
    for (uint32_t ref : unknown) {
        EXPECT_EQ(decodeUnitRef(sides, ref), nullptr) << std::hex << ref;
        EXPECT_EQ(decodeGeneralRef(sides, ref), nullptr) << std::hex << ref;
    }
    // A formation without a commander names no general.
    Formation* brigade = sides.find(1)->childAt(0)->childAt(0)->childAt(0)->childAt(1);
    ASSERT_EQ(brigade->commander, nullptr);
    EXPECT_EQ(decodeGeneralRef(sides, encodeUnitRef(sides, brigade)), nullptr);
    EXPECT_EQ(decodeUnitRef(sides, 0x80000000u | 0xFFFF), nullptr);
    EXPECT_EQ(encodeUnitRef(sides, nullptr), NoReference);
    EXPECT_EQ(encodeGeneralRef(sides, nullptr), NoReference);
    EXPECT_EQ(referenceSide(NoReference), 0);
}

TEST_F(UnitRefs, WhatNoReferenceCanNameHasNone) {
    // Outside every tree and pool.
    Regiment loose;
    EXPECT_EQ(encodeUnitRef(sides, &loose), NoReference);
    // A general of a regiment in a pool would read back as an unassigned general.
    SideRoot* north = sides.find(1);
    General* g = giveGeneral(sides, north->unassignedUnitAt(0), "Pooled", 1);
    EXPECT_EQ(encodeGeneralRef(sides, g), NoReference);
    // The 32nd child of a formation has no 5-bit group.
    Formation* brigade = north->firstChild->firstChild->firstChild->firstChild;
    Formation* last = nullptr;
    while (brigade->childCount < 32) last = addRegiment(brigade, "extra", 100);
    EXPECT_EQ(encodeUnitRef(sides, last), NoReference);
    EXPECT_NE(encodeUnitRef(sides, brigade->childAt(30)), NoReference);
}

TEST_F(UnitRefs, TheDigestSeesEveryChange) {
    const uint64_t before = sideListHash(sides);
    Regiment* r = asRegiment(sides.find(2)->unassignedUnitAt(0));
    r->menAbsent++;
    EXPECT_NE(sideListHash(sides), before);
    r->menAbsent--;
    EXPECT_EQ(sideListHash(sides), before);
    sides.find(1)->unassignedGenerals[0]->ratings[3]++;
    EXPECT_NE(sideListHash(sides), before);
}

} // namespace
