/*
 * Checks StrengthSummary as gathered by a formation's strengthSummary. The tests cover
 * per-regiment figures, sums and men-weighted qualities over a tree, and the independence filters
 * for campaign and battle. They also cover march speed with its stragglers and fatigue, arm texts,
 * merge and add, writing a summary back with setStrength, and the choice of merge partner. The
 * fixture builds a root, army, corps, division and brigade with attrition realism at 2, and of()
 * returns a filtered summary of any formation.
 */
#include "campaign/army/strength_summary.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/campaign/army/army_test_base.h"

using namespace army_test;

namespace {

class StrengthTest : public ArmyTest {
protected:
    void SetUp() override {
        ArmyTest::SetUp();
        // Attrition realism stays on so recorded supply shows through. With it at 0, every
        // regiment reads 255.
        options->realism[RealismAttrition].set(2);
        root = addSide(sides, 1);
        army = addChild(root);
        corps = addChild(army);
        division = addChild(corps);
        brigade = addChild(division);
    }
    // The filters must be set before strengthSummary gathers: the first for campaign independence,
    // the second for battle independence.
    static StrengthSummary of(const Formation* f, uint8_t filter = 0, uint8_t battleFilter = 0) {
        StrengthSummary s;
        s.setFilter(filter, battleFilter);
        f->strengthSummary(s);
        return s;
    }
    SideRoot* root = nullptr;
    Formation* army = nullptr;
    Formation* corps = nullptr;
    Formation* division = nullptr;
    Formation* brigade = nullptr;
};

struct SpeedCase {
    uint8_t arm, kind;
    uint16_t men, absent;
    uint8_t fatigue;
    uint8_t fatigueSetting;
    int32_t speed;
};

class RegimentSpeed : public StrengthTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(RegimentSpeed, TableLessFatigueLessStragglers) {
    const SpeedCase& k = GetParam();
    options->realism[RealismFatigue].set(k.fatigueSetting);
    Regiment* r = addRegiment(brigade, "r", k.men, k.absent, regimentType(k.arm, k.kind));
    r->fatigue = k.fatigue;
    // By the cases, a regiment without men has speed 0 however many are absent, and 100 present
    // with 100 absent halve 262 to 131.
    EXPECT_EQ(of(r).speed, k.speed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegimentSpeed,
    ::testing::Values(SpeedCase{0, 0, 400, 0, 0, 0, 262}, SpeedCase{0, 0, 400, 100, 0, 0, 230},
                      SpeedCase{0, 0, 100, 300, 0, 0, 43}, SpeedCase{0, 0, 100, 100, 0, 0, 131},
                      SpeedCase{0, 0, 0, 100, 0, 0, 0}, SpeedCase{1, 1, 500, 0, 0, 0, 397},
                      SpeedCase{2, 3, 500, 0, 0, 0, 297},
                      // Fatigue slows only from setting 2 on; at 255 it stops the regiment first.
                      SpeedCase{1, 2, 500, 0, 102, 1, 372}, SpeedCase{1, 2, 500, 0, 102, 2, 224},
                      SpeedCase{0, 0, 400, 100, 255, 4, 0},
                      // Classes beyond the table count as its last column.
                      SpeedCase{0, 4, 500, 0, 0, 0, 223}, SpeedCase{2, 7, 500, 0, 0, 0, 297}));

TEST_F(StrengthTest, ARegimentDescribesItself) {
    Regiment* r = addRegiment(brigade, "r", 600, 40, regimentType(ArmCavalry, 2));
    r->menKilled = 17;
    r->fatigue = 30;
    r->morale = 200;
    r->supply = 90;
    r->quality = 70;
    // With both filters set, the regiment still counts itself and reports filterIndependent as 1.
    const StrengthSummary s = of(r, 1, 1);
    EXPECT_EQ(s.men, 600u);
    EXPECT_EQ(s.absent, 40u);
    EXPECT_EQ(s.killed, 17u);
    EXPECT_EQ(s.fatigue, 30);
    EXPECT_EQ(s.morale, 200);
    EXPECT_EQ(s.supply, 90);
    EXPECT_EQ(s.quality, 70);
    EXPECT_EQ(s.regimentCount, 1u);
    EXPECT_EQ(s.armMen[ArmCavalry], 600u);
    EXPECT_EQ(s.menByClass[ArmCavalry][2], 600u);
    EXPECT_EQ(s.regimentsByClass[ArmCavalry][2], 1u);
    EXPECT_EQ(s.menByClass[ArmInfantry][0], 0u);
    EXPECT_EQ(s.filterIndependent, 1);
    // With supply off every regiment is fully supplied.
    options->realism[RealismAttrition].set(0);
    EXPECT_EQ(of(r).supply, 255);
}

TEST_F(StrengthTest, AFormationSumsItsChildrenAndWeighsTheQualitiesByMen) {
    Regiment* a = addRegiment(brigade, "a", 300, 10, regimentType(ArmInfantry, 1));
    a->fatigue = 100;
    a->morale = 200;
    a->supply = 50;
    a->quality = 10;
    a->menKilled = 5;
    Formation* brigade2 = addChild(division);
    Regiment* b = addRegiment(brigade2, "b", 100, 20, regimentType(ArmArtillery, 0));
    b->fatigue = 20;
    b->morale = 100;
    b->supply = 250;
    b->quality = 90;
    addRegiment(brigade2, "empty", 0, 30, regimentType(ArmCavalry, 3))->morale = 0;
    // The 300- and 100-man regiments weigh the qualities: fatigue (30000 + 2000) / 400 = 80 and
    // morale (60000 + 10000) / 400 = 175. The empty regiment adds only its 30 absent (10 + 20 + 30
    // = 60) and one to the regiment count.
    const StrengthSummary s = of(army);
    EXPECT_EQ(s.men, 400u);
    EXPECT_EQ(s.absent, 60u);
    EXPECT_EQ(s.killed, 5u);
    EXPECT_EQ(s.fatigue, (300 * 100 + 100 * 20) / 400);
    EXPECT_EQ(s.morale, (300 * 200 + 100 * 100) / 400);
    EXPECT_EQ(s.supply, (300 * 50 + 100 * 250) / 400);
    EXPECT_EQ(s.quality, (300 * 10 + 100 * 90) / 400);
    // The regiment without men weighs nothing but is the slowest.
    EXPECT_EQ(s.speed, 0);
    EXPECT_EQ(s.regimentCount, 3u);
    EXPECT_EQ(s.armMen[ArmInfantry], 300u);
    EXPECT_EQ(s.armMen[ArmArtillery], 100u);
    EXPECT_EQ(s.menByClass[ArmInfantry][1], 300u);
    EXPECT_EQ(s.regimentsByClass[ArmCavalry][3], 1u);
    // Infantry, artillery and cavalry together give the mixed text 364.
    EXPECT_EQ(s.armTextNumber(), 364);
    // Without the empty one: the slower of 223 and 297 less its stragglers.
    Formation* empty = brigade2->childAt(1);
    brigade2->removeChild(empty);
    delete empty;
    // In integer division, 10 * 223 / 600 = 3, so the expected speed is 220.
    EXPECT_EQ(of(army).speed, 223 - 10 * 223 / 600);
}

TEST_F(StrengthTest, IndependentChildrenAreLeftOutWhenTheFiltersSaySo) {
    Regiment* a = addRegiment(brigade, "a", 300);
    Regiment* b = addRegiment(brigade, "b", 200);
    a->setIndependent(true);
    b->setIndependent(true);
    // Every regiment independent and the campaign filter set: an empty summary.
    const StrengthSummary empty = of(brigade, 1, 0);
    EXPECT_EQ(empty.men, 0u);
    EXPECT_EQ(empty.morale, 5);
    EXPECT_EQ(empty.speed, 0);
    EXPECT_EQ(empty.regimentCount, 0u);
    EXPECT_EQ(empty.armTextNumber(), 363);
    EXPECT_EQ(of(brigade, 0, 1).men, 0u);
    EXPECT_EQ(of(brigade).men, 500u);
    // In a battle the battle filter reads the units, the campaign filter the formation.
    a->setIndependent(false);
    b->setIndependent(false);
    army->createBattleUnits();
    a->setIndependentInBattle(true);
    EXPECT_EQ(of(brigade, 1, 0).men, 500u);
    // In battle, only a's unit is independent, so the battle filter leaves b's 200. The campaign
    // filter reads the formations, none of them independent, and keeps 500.
    EXPECT_EQ(of(brigade, 0, 1).men, 200u);
}

// The march's short reckoning must agree with the full summary it stands in for, on brigades
// and the commands above them, whatever their regiments and settings.
TEST_F(StrengthTest, TheMarchingStrengthIsTheFilteredSummarysOwn) {
    // The fixed seed makes every round repeatable. Each round adds another brigade to the
    // division, so the division and corps sums grow from round to round.
    std::mt19937 random(35);
    for (int round = 0; round < 300; ++round) {
        options->realism[RealismFatigue].set(uint8_t(random() % 5));
        Formation* b = addChild(division);
        const int regiments = int(random() % 7);
        for (int i = 0; i < regiments; ++i) {
            // About one regiment in five gets no men, which tests the zero-speed case against the
            // march reckoning.
            const uint16_t men = random() % 5 == 0 ? 0 : uint16_t(random() % 1200);
            Regiment* r = addRegiment(b, "r", men, uint16_t(random() % 3 == 0 ? 0 : random() % 900),
                                      regimentType(uint8_t(random() % 3), uint8_t(random() % 8)));
            r->fatigue = uint8_t(random());
            if (random() % 6 == 0) r->setIndependent(true);
        }
        if (random() % 10 == 0) b->setIndependent(true);
        for (const Formation* f : {b, division, corps}) {
            const StrengthSummary full = of(f, 1, 1);
            const MarchingStrength march = marchingStrength(*f);
            ASSERT_EQ(march.men, full.men) << round;
            ASSERT_EQ(march.absent, full.absent) << round;
            ASSERT_EQ(march.fatigue, full.fatigue) << round;
            ASSERT_EQ(march.speed, full.speed) << round;
        }
    }
}

TEST_F(StrengthTest, ArmTextsNameOneArmNoneOrMixed) {
    EXPECT_EQ(of(division).armTextNumber(), 363);
    addRegiment(brigade, "a", 300, 0, regimentType(ArmCavalry, 0));
    // A division whose only regiment is cavalry gives 361 where the empty one gave 363.
    EXPECT_EQ(of(division).armTextNumber(), 361);
    EXPECT_STREQ(of(division).armText(), "T361");
    // A division of two infantry brigades and one cavalry regiment.
    Formation* b2 = addChild(division);
    Formation* b3 = addChild(division);
    Formation* cavalry = brigade->firstChild;
    brigade->removeChild(cavalry);
    delete cavalry;
    addRegiment(brigade, "i1", 300);
    addRegiment(b2, "i2", 300);
    addRegiment(b3, "c", 300, 0, regimentType(ArmCavalry, 0));
    EXPECT_EQ(of(division).armTextNumber(), 364);
}

TEST_F(StrengthTest, MergingAveragesTheQualitiesWhateverTheSizes) {
    Regiment* small = addRegiment(brigade, "small", 50, 5);
    small->fatigue = 200;
    small->morale = 100;
    Regiment* large = addRegiment(brigade, "large", 900, 0, regimentType(ArmInfantry, 1));
    large->fatigue = 0;
    large->morale = 255;
    StrengthSummary into = of(large);
    // Men add to 950, but fatigue (0 + 200) / 2 = 100 and morale (255 + 100) / 2 = 177 are plain
    // means with truncation. The men by class merge too.
    into.merge(of(small));
    EXPECT_EQ(into.men, 950u);
    EXPECT_EQ(into.absent, 5u);
    EXPECT_EQ(into.fatigue, 100);
    EXPECT_EQ(into.morale, 177);
    EXPECT_EQ(into.speed, std::min(of(large).speed, of(small).speed));
    EXPECT_EQ(into.menByClass[ArmInfantry][0], 50u);
    EXPECT_EQ(into.menByClass[ArmInfantry][1], 900u);
    // The men by arm and the regiments stay as they were.
    EXPECT_EQ(into.armMen[ArmInfantry], 900u);
    EXPECT_EQ(into.regimentCount, 1u);
    // setStrength writes the merged men and fatigue back onto the regiment.
    large->setStrength(into);
    EXPECT_EQ(large->menPresent, 950);
    EXPECT_EQ(large->fatigue, 100);
}

TEST_F(StrengthTest, AddingWeighsByMenAndCountsEverything) {
    Regiment* a = addRegiment(brigade, "a", 300, 10);
    a->morale = 200;
    Regiment* b = addRegiment(brigade, "b", 100, 0, regimentType(ArmCavalry, 1));
    b->morale = 100;
    StrengthSummary sum;
    sum.add(of(a));
    EXPECT_EQ(sum.speed, of(a).speed);
    sum.add(of(b));
    EXPECT_EQ(sum.men, 400u);
    // (300 * 200 + 100 * 100) / 400 = 175: add weighs by men, unlike merge.
    EXPECT_EQ(sum.morale, 175);
    EXPECT_EQ(sum.regimentCount, 2u);
    EXPECT_EQ(sum.armMen[ArmCavalry], 100u);
    EXPECT_EQ(sum.speed, std::min(of(a).speed, of(b).speed));
    // Adding the summary of a formation with no regiments leaves the speed alone.
    sum.add(of(addChild(division)));
    EXPECT_EQ(sum.speed, std::min(of(a).speed, of(b).speed));
    EXPECT_EQ(sum.morale, 175);
}

TEST_F(StrengthTest, CountsBeyondSixteenBitsAreHeldAtTheTop) {
    Regiment* r = addRegiment(brigade, "r", 1);
    StrengthSummary big;
    big.men = 70000;
    big.absent = 65535;
    big.killed = 100000;
    // Each 32-bit count is held at 65535 when stored in the regiment's 16-bit fields.
    r->setStrength(big);
    EXPECT_EQ(r->menPresent, 65535);
    EXPECT_EQ(r->menAbsent, 65535);
    EXPECT_EQ(r->menKilled, 65535);
}

TEST_F(StrengthTest, TheMergePartnerIsTheSmallestThatKeepsTheTotalBelowAThousand) {
    Regiment* weak = addRegiment(brigade, "weak", 30, 10);
    addRegiment(brigade, "big", 950, 10);
    Formation* brigade2 = addChild(division);
    addRegiment(brigade2, "large", 500);
    Regiment* mid = addRegiment(brigade2, "mid", 400);
    addRegiment(brigade2, "empty", 0, 5);
    addRegiment(brigade2, "same", 390, 10);
    // The tests count each regiment's men and absent together. "same" totals 390 + 10 = 400, like
    // "mid", yet "mid", added first, is the partner expected.
    EXPECT_EQ(division->findMergePartner(weak), mid);
    // "big" fails: 950 + 10 plus 30 + 10 makes exactly 1000, which is not below a thousand.
    EXPECT_EQ(brigade->findMergePartner(weak), nullptr);
    EXPECT_EQ(weak->findMergePartner(weak), nullptr);
    // Two regiments of 600 are never partners.
    Formation* brigade3 = addChild(division);
    Regiment* six = addRegiment(brigade3, "six", 600);
    addRegiment(brigade3, "other six", 600);
    // 600 + 600 = 1200 is over the limit.
    EXPECT_EQ(brigade3->findMergePartner(six), nullptr);
}

} // namespace
