// The computer players' decision rules: the codes on strength ratios and ratings, and the draws
// each rule takes from the shared generator.
#include "campaign/opponent/ai_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "campaign/army/side_list.h"
#include "tests/campaign/rules/combat_fixture.h"
#include "tests/campaign/world/world_fixture.h"

using namespace combat_test;

namespace {

class AiPlayerTest : public ::testing::Test {
protected:
    // Seeding with 5 before every test gives each one the same stream, and state() snapshots the
    // first six bytes of random1's state so a test can tell whether a call drew from the shared
    // generator.
    void SetUp() override { options.options.seedGenerators(5); }
    std::vector<uint8_t> state() const {
        const uint8_t* s = options.options.random1.state();
        return {s, s + 6};
    }
    world_test::WorldOptions options;
};

// Builds an otherwise default General whose rating at index 1, the one the odds and leader
// decisions read, is r.
General withRating2(uint8_t r) {
    General g;
    g.ratings[1] = r;
    return g;
}

// With a known leader and odds other than two to one, the decision is fixed and draws nothing: 100
// against 100 attacks up to threshold 13 and holds from 14, 200 against 100 flips between 77 and
// 78, and a bonus of 10 lifts rating 190 to where 200 attacks at three to one against. The
// INT32_MIN case shows that strengths which overflow still yield a code.
TEST_F(AiPlayerTest, OddsDecisionOnStrengthRatiosAndBoldness) {
    struct Case {
        uint8_t rating2;
        int32_t own, enemy;
        uint8_t threshold;
        int32_t bonus;
        uint8_t code;
    } cases[] = {
        {0, 100, 0, 255, 0, DecideAttack},    {255, 0, 100, 0, 0, DecideHold},
        {255, 400, 100, 255, 0, DecideAttack}, {255, 10, 40, 0, 0, DecideWithdraw},
        {0, 100, 100, 13, 0, DecideAttack},   {0, 100, 100, 14, 0, DecideHold},
        {255, 200, 100, 77, 0, DecideAttack}, {255, 200, 100, 78, 0, DecideHold},
        {0, 300, 100, 128, 0, DecideAttack},  {0, 300, 100, 129, 0, DecideHold},
        {200, 100, 300, 255, 0, DecideAttack}, {199, 100, 300, 0, 0, DecideHold},
        {190, 100, 300, 0, 10, DecideAttack}, {255, 100, 150, 0, 0, DecideHold},
        {0, INT32_MIN, -1, 0, 0, DecideAttack},
    };
    for (const Case& c : cases) {
        const General g = withRating2(c.rating2);
        const auto before = state();
        EXPECT_EQ(AiPlayer::oddsDecision(&g, c.own, c.enemy, c.threshold, c.bonus), c.code)
            << c.own << ":" << c.enemy << " t" << int(c.threshold);
        EXPECT_EQ(state(), before) << "a known leader draws nothing outside p = 2";
    }
}

// expected replays the draws each call should make: one byte when there is no leader, and one full
// next() when a leader is at exactly two to one against.
TEST_F(AiPlayerTest, OddsDecisionDrawsBoldnessWithoutALeaderAndAFactorAtTwoToOne) {
    Random expected = options.options.random1;
    AiPlayer::oddsDecision(nullptr, 100, 100, 0, 0);
    expected.nextByte();
    EXPECT_EQ(std::vector<uint8_t>(expected.state(), expected.state() + 6), state());

    const General bold = withRating2(255);
    AiPlayer::oddsDecision(&bold, 100, 200, 0, 0);
    expected.next();
    EXPECT_EQ(std::vector<uint8_t>(expected.state(), expected.state() + 6), state());
    // At two to one against, the boldest leader attacks against the lowest threshold whatever
    // the factor, and never against one above 28.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(AiPlayer::oddsDecision(&bold, 100, 200, 2, 0), DecideAttack);
        EXPECT_EQ(AiPlayer::oddsDecision(&bold, 100, 200, 29, 0), DecideHold);
    }
}

// The roll the next decision will see.
uint32_t nextRoll(const Random& random) {
    // Drawing from a copy leaves the shared generator alone, so the decision under test makes the
    // real draw and sees this same roll.
    Random copy = random;
    return copy.next() % 100;
}

// The roll of 0 to 99 falls into three bands set by rating index 1. At rating 0 a roll of 25
// withdraws and 90 attacks; at rating 255, 25 attacks and 3 withdraws. Only the two extreme
// ratings are pinned down.
TEST_F(AiPlayerTest, LeaderDecisionBandsAtTheExtremeRatings) {
    struct Band {
        uint8_t rating;
        uint32_t attackFrom, withdrawBelow;
    } bands[] = {{0, 90, 30}, {255, 20, 5}};
    for (const Band& b : bands) {
        General g;
        g.ratings[1] = b.rating;
        for (int i = 0; i < 300; ++i) {
            const uint32_t roll = nextRoll(options.options.random1);
            const uint8_t expected = roll >= b.attackFrom ? DecideAttack : roll < b.withdrawBelow ? DecideWithdraw : DecideHold;
            EXPECT_EQ(AiPlayer::leaderDecision(&g), expected) << "rating " << int(b.rating) << " roll " << roll;
        }
    }
    // Without a leader the answer is attack, with no roll involved.
    EXPECT_EQ(AiPlayer::leaderDecision(nullptr), DecideAttack);
}

// topCommander climbs to the highest formation that has a commander, so the army's general is
// found even though the division has one too. rating index 2 of that general sets the bands: at
// 128 a roll of 40 gives level 1, so leaderRating3Decision returns 1 and topCommanderDecision
// returns 3.
TEST_F(AiPlayerTest, RatingThreeDecisionsAndTheTopCommander) {
    struct Band {
        uint8_t rating;
        uint32_t highFrom, middleFrom;
    } bands[] = {{0, 90, 60}, {255, 20, 5}, {128, 55, 33}};
    SideList sides;
    Force f = addForce(sides, 1, {{100}});
    lead(f.division, 0, 0, 255);
    General* top = lead(f.army, 0, 0);
    EXPECT_EQ(AiPlayer::topCommander(f.brigades[0]), top);
    EXPECT_EQ(AiPlayer::topCommander(f.root), nullptr);
    for (const Band& b : bands) {
        top->ratings[2] = b.rating;
        for (int i = 0; i < 200; ++i) {
            const uint32_t roll = nextRoll(options.options.random1);
            const int level = roll >= b.highFrom ? 2 : roll >= b.middleFrom ? 1 : 0;
            // Alternating the two calls runs both off the same stream, and each iteration peeks at
            // its roll first.
            if (i % 2)
                EXPECT_EQ(AiPlayer::leaderRating3Decision(top), level) << int(b.rating) << " " << roll;
            else
                EXPECT_EQ(AiPlayer::topCommanderDecision(f.brigades[0]), 1 + 2 * level) << int(b.rating) << " " << roll;
        }
    }
    // Without a commander above, a plain draw of 0 to 2.
    f.army->commander.reset();
    f.division->commander.reset();
    // The fallback is random, so only its upper bound can be checked.
    for (int i = 0; i < 20; ++i) EXPECT_LE(AiPlayer::topCommanderDecision(f.brigades[0]), 2);
    EXPECT_EQ(AiPlayer::leaderRating3Decision(nullptr), DecideAttack);
}

} // namespace
