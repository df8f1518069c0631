// A saved game chosen in a linked game whose copy on one machine opens but does not read: each
// machine reads its copy before either plays it, so the load comes to nothing on both through
// the choice's own messages, within 2 s. The machine with the damaged copy says why, the other
// is told what the answer means; both stay at the main menu, linked, with the options they had.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "battle/entries/saved_battle_entry.h"
#include "battle/files/saved_battles.h"
#include "battle/game/battle_game.h"
#include "campaign/entries/saved_games.h"
#include "campaign/game/battle_services.h"
#include "tests/battle/battle_builders.h"
#include "tests/shell/link/link_pair.h"

namespace {

namespace fs = std::filesystem;

// A battle saved alone, as each machine's copy of one linked save.
void writeSavedBattle(const std::string& path) {
    BattleGame battle(nullptr);
    battle.clock.day = 900;
    battle.clock.timeOfDay = Morning;
    const uint8_t codes[9] = {7, 7, 3, 9, 7, 3, 9, 8, 3};
    battle.terrain->generate(codes, gameOptions->random1, *battle.fieldObjects);
    buildDivisions(*battle.sides);
    saveBattle(path.c_str(), battle);
}

TEST(LinkedLoad, ACopyThatDoesNotReadOnEitherMachineIsToldToBothAndBothStayLinked) {
    struct Services {
        Services() : kept(battleServices.loadSavedBattle) { battleServices.loadSavedBattle = loadSavedBattle; }
        ~Services() { battleServices.loadSavedBattle = kept; }
        decltype(battleServices.loadSavedBattle) kept;
    } const services;
    for (int damaged : {0, 1}) {
        SCOPED_TRACE(damaged == 0 ? "the choosing machine's copy" : "the answering machine's copy");
        LinkPair pair(41);
        for (int m = 0; m < 2; ++m) {
            gameOptions = &pair.machine(m).options;
            for (RealismSetting& r : gameOptions->realism) r.set(1);
            const std::string path = pair.machine(m).directory + "/LINK1.sv2";
            writeSavedBattle(path);
            // Cut short: it opens, but does not read.
            if (m == damaged) fs::resize_file(path, fs::file_size(path) / 2);
            // The options now are not the file's: a load that comes to nothing leaves them so.
            for (RealismSetting& r : gameOptions->realism) r.set(3);
        }
        gameOptions = nullptr;
        pair.machine(0).fileChoices = {"LINK1.sv2"};
        int32_t results[2] = {-1, -1}, began[2] = {};
        LinkReceiver menus[2] = {LinkReceiver("MainMenu"), LinkReceiver("MainMenu")};
        auto load = [&](int m) {
            return [&, m] {
                began[m] = linkNow();
                results[m] = loadGame();
                menus[m].pump(true);
            };
        };
        pair.run(load(0), load(1));
        EXPECT_EQ(currentBattle, nullptr);
        const std::string told[2] = {damaged == 0 ? "Unable to load LINK1.sv2." : "The other player cannot open LINK1.sv2.",
                                     damaged == 0 ? LinkTestEnvironment::PeerChoseNoFileNotice : "Unable to load LINK1.sv2."};
        for (int m = 0; m < 2; ++m) {
            SCOPED_TRACE(m);
            PairedMachine& machine = pair.machine(m);
            EXPECT_EQ(machine.error, "");
            EXPECT_EQ(results[m], 0);
            ASSERT_EQ(machine.asked.size(), 1u);
            // The damaged copy's box names the file, then the reader's reason.
            EXPECT_EQ(machine.asked[0].rfind(told[m], 0), 0u) << machine.asked[0];
            EXPECT_EQ(machine.asked[0].size() > told[m].size(), m == damaged) << machine.asked[0];
            EXPECT_LT(machine.askedAt[0] - began[m], 2 * TicksPerSecond);
            EXPECT_EQ(machine.options.players, 2);
            EXPECT_FALSE(machine.options.link->isLocal());
            for (const RealismSetting& r : machine.options.realism) EXPECT_EQ(r.value(), 3);
        }
    }
}

} // namespace
