// Each historical battle, read as the game reads its file, with the computer on either side and
// a player who gives no order at all: at every seed the computer either engages (a volley of its
// own, or men of its own lost to the player's) or stands in a posture whose every command holds
// where it is, facing the enemy, as the opening orders of those postures have it; nothing else
// stirs such a side but the player's orders or a fight. MRK_LONG_BATTLES=1 plays seeds 1 to 64.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/files/battle_chunks.h"
#include "battle/units/regiment_unit.h"
#include "campaign/army/formation_classes.h"
#include "platform/date_time.h"
#include "tests/battle/ai/planner_fixture.h"
#include "tests/battle/game/scripted_battle.h"
#include "tests/shell/link/machine_turns.h"
#include "tools/scenario/historical_battle.h"

namespace planner_test {
namespace {

const kit::battle::BattleSourcePaths idlePaths{MRK_SOURCE_DIR "/data/battles", MRK_SOURCE_DIR "/data/campaign"};

bool longBattles() {
    const char* v = std::getenv("MRK_LONG_BATTLES");
    return v && *v && std::strcmp(v, "0") != 0;
}

// Postures 6 to 10 give an attacking side's commands a Defend at the enemy, which a unit holds
// where it stands, facing the point; the side is re-planned only when one of its commands ends
// a movement, the player orders a unit against it, or one of its units falls back.
bool holdingPosture(int8_t posture) { return posture >= 6 && posture <= 10; }

class IdlePlayerTest : public BattleTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Men killed and missing of the side's regiments.
    uint32_t lostBy(uint8_t side) {
        uint32_t n = 0;
        for (Formation* f : army_test::everyFormation(sides()))
            if (const Regiment* r = asRegiment(f); r && f->side() == side) n += uint32_t(r->menKilled) + r->menAbsent;
        return n;
    }
    bool volleyBy(uint8_t side) {
        for (Formation* f : army_test::everyFormation(sides()))
            if (const RegimentUnit* r = regimentUnitOf(f); r && f->side() == side && (r->fired & 1)) return true;
        return false;
    }

    // The battle of the file with the computer for one side, as the battle screen opens it; the
    // computer's commands held, or played until the computer engages or the day ends.
    void check(const std::string& file, uint8_t computer, uint32_t seed) {
        SCOPED_TRACE(GetParam() + ", the computer side " + std::to_string(computer) + ", seed " + std::to_string(seed));
        currentBattle = nullptr;
        battle.reset();
        options.players = 1;
        options.ownSide = uint8_t(computer ^ 3);
        options.seedGenerators(seed);
        battle = std::make_unique<BattleGame>(nullptr);
        currentBattle = battle.get();
        readBattleScenario(file.c_str(), *battle);
        battle->clock.rate = 240;
        HeadlessBattle headless(*battle);
        auto made = std::make_unique<BattlePlanner>(*battle);
        ASSERT_TRUE(made->openingPlan(computer, 1));
        BattlePlanner& planner = *made;
        battle->aiPlanner = std::move(made);
        // A scenario's computer always has the attack flag; only the posture tells what it does.
        EXPECT_TRUE(planner.hasFlag(PlannerAttacking));
        if (holdingPosture(planner.posture)) {
            // Every command's opening orders hold it in place.
            for (Formation* c : planner.commands()) {
                const FormationUnit& u = *unitOf(c);
                ASSERT_FALSE(u.queue.empty()) << c->name(true);
                for (const TimedBattleOrder& o : u.queue) EXPECT_EQ(o.order.category(), 1) << c->name(true);
            }
        } else {
            const uint32_t lost = lostBy(computer);
            bool engaged = false;
            while (!engaged && !headless.loop().closing()) {
                tickTimer->waitTicks(8);
                headless.pass();
                engaged = volleyBy(computer) || lostBy(computer) != lost;
            }
            EXPECT_TRUE(engaged) << "posture " << int(planner.posture);
        }
        planner.returnLentCommands();
        battle->aiPlanner.reset();
    }

    LinkTestEnvironment env;
};

TEST_P(IdlePlayerTest, TheComputerEngagesOrHoldsByItsPosture) {
    const kit::battle::BattleSource source = kit::battle::readBattleSource(
        idlePaths.battles + "/" + GetParam(), idlePaths.campaign + "/states.txt", idlePaths.battles + "/states.txt");
    const std::string file = std::string(MRK_DATA_DIR) + "/gamedata/" + source.fileName + ".BTL";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "the data tree has not been built";
    // Seed 1 gives every battle a posture that goes for the enemy, seed 4 one that holds, seed
    // 9 one that lets the commands on the move arrive before the rest go; and the seed a
    // headless run of the game starts with.
    std::vector<uint32_t> seeds{1, 4, 9, uint32_t(platform::HeadlessClockStart)};
    if (longBattles()) {
        seeds.clear();
        for (uint32_t s = 1; s <= 64; ++s) seeds.push_back(s);
        seeds.push_back(uint32_t(platform::HeadlessClockStart));
    }
    for (uint8_t computer : {uint8_t(1), uint8_t(2)})
        for (uint32_t seed : seeds) {
            check(file, computer, seed);
            if (HasFatalFailure()) return;
        }
}

INSTANTIATE_TEST_SUITE_P(Battles, IdlePlayerTest, ::testing::ValuesIn(kit::battle::readBattleList(idlePaths.battles)),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
} // namespace planner_test

