// The computer opponent plays the real theatre against a player who gives no orders: day after
// day its turn, the day's preparations, thirteen hours of movement, the daily pass and the
// day's battles resolved. It takes places and points from the idle side, raises armies and
// builds, is not beaten, and the same seed plays the same war. The figures of its wars (places
// and points gained, armies left on the defend task) are reported for the settings of these
// tests and for those a new player starts with; MRK_LONG_WARS=1 reports 400 days of several
// seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <vector>

#include "campaign/opponent/ai_unit_state.h"
#include "tests/campaign/theatre/computer_war.h"

namespace {

// From 12 April 1861 to about May 1862.
constexpr int WarDays = 400;
// From the idle side the computer takes at least this many places and this many points.
constexpr int PlacesGained = 3;
constexpr int32_t PointsGained = 3 * VictoryPointsPerObjective;

class OpponentCampaign : public theatre_data::ComputerWar {
protected:
    // What one war against the idle side came to for the computer.
    struct WarFigures {
        int placesGained = 0;
        int32_t pointsGained = 0;
        int armies = 0;
        int defending = 0;  // armies on the defend task at the end
        int days = 0;
        bool beaten = false;
    };

    WarFigures playWar(uint8_t player, uint32_t seed, int days) {
        CampaignGame& game = start(player, seed);
        const uint8_t computer = uint8_t(player ^ 3);
        WarFigures f;
        const int placesBefore = placesOf(*game.world, computer);
        const int32_t pointsBefore = pointsOf(game, computer);
        for (f.days = 0; f.days < days;) {
            playDay(game);
            ++f.days;
            const std::optional<WarEnd> end = game.endOfWar();
            f.beaten = end && end->winner != computer;
            if (end) break;
        }
        f.placesGained = placesOf(*game.world, computer) - placesBefore;
        f.pointsGained = pointsOf(game, computer) - pointsBefore;
        if (const SideRoot* root = game.world->sides.find(computer))
            for (const Formation* a = root->firstChild; a; a = a->nextSibling) {
                ++f.armies;
                if (a->aiState && a->aiState->task == AiTaskDefend) ++f.defending;
            }
        makeCurrentCampaign(nullptr);
        return f;
    }
};

TEST_F(OpponentCampaign, TheComputerTakesPlacesAndPointsFromAnIdleSideAndIsNotBeaten) {
    const int days = WarDays;
    for (uint8_t player : {uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(int(player));
        CampaignGame& game = start(player, 1861);
        ASSERT_NE(game.opponent, nullptr);
        const uint8_t computer = uint8_t(player ^ 3);
        ASSERT_EQ(game.opponent->side, computer);
        const int placesBefore = placesOf(*game.world, computer);
        const int32_t pointsBefore = pointsOf(game, computer);
        const uint8_t maskBefore = game.opponent->forces.armyMask;
        bool built = false;
        for (int day = 0; day < days; ++day) {
            playDay(game);
            for (const BuildOrder* o = game.world->buildQueue.first(); o; o = o->next.get())
                built = built || o->place->owner() == computer;
            const std::optional<WarEnd> end = game.endOfWar();
            ASSERT_TRUE(!end || end->winner == computer) << "day " << day;
            if (end) break;
        }
        EXPECT_GE(placesOf(*game.world, computer), placesBefore + PlacesGained);
        EXPECT_GE(pointsOf(game, computer), pointsBefore + PointsGained);
        // It raised new armies from its free slots and built in its places.
        EXPECT_GT(game.opponent->forces.armyMask, maskBefore);
        EXPECT_TRUE(built);
        makeCurrentCampaign(nullptr);
    }
}

// The figures go to the test's output, one line a war.
TEST_F(OpponentCampaign, ReportsItsWarsAtTheseSettingsAndAtANewPlayersSettings) {
    const bool full = longWars();
    const int days = full ? WarDays : 60;
    const std::vector<uint32_t> seeds = full ? std::vector<uint32_t>{1861, 1862, 1863} : std::vector<uint32_t>{1861};
    const GameOptions& o = options_.options;
    RealismSetting tested[RealismSettingCount];
    std::copy(std::begin(o.realism), std::end(o.realism), std::begin(tested));
    for (const bool newPlayer : {false, true})
        for (const uint8_t player : {uint8_t(1), uint8_t(2)})
            for (const uint32_t seed : seeds) {
                for (int k = 0; k < RealismSettingCount; ++k)
                    options_.options.realism[k].set(newPlayer ? 0 : tested[k].value());
                const WarFigures f = playWar(player, seed, days);
                std::printf("war: %-10s computer side %d seed %u, %d days: %+d places, %+d points, %d of %d armies "
                            "defending\n",
                            newPlayer ? "new player" : "tests", int(player ^ 3), unsigned(seed), f.days, f.placesGained,
                            int(f.pointsGained), f.defending, f.armies);
                EXPECT_FALSE(f.beaten) << int(player) << " " << seed;
                EXPECT_GT(f.armies, 0);
                // The defend task ends once the threat has gone: it holds no army for good.
                EXPECT_LT(f.defending, f.armies) << int(player) << " " << seed;
            }
}

TEST_F(OpponentCampaign, OneSeedPlaysTheSameWar) {
    // The war's hashes day by day; with `apartFrom`, only until the first day they differ from
    // those (a war that differs is told apart there, the rest of it costs only time).
    auto run = [&](uint32_t seed, const std::vector<uint64_t>* apartFrom = nullptr) {
        CampaignGame& game = start(1, seed);
        std::vector<uint64_t> hashes;
        for (int day = 0; day < WarDays; ++day) {
            playDay(game);
            hashes.push_back(worldHash(*game.world));
            if (apartFrom && hashes.back() != (*apartFrom)[size_t(day)]) break;
        }
        makeCurrentCampaign(nullptr);
        return hashes;
    };
    const std::vector<uint64_t> first = run(77);
    EXPECT_EQ(first, run(77));
    EXPECT_NE(first, run(78, &first));
}

} // namespace
