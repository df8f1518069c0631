// A battle file chosen in a linked game that one machine's copy does not read (it opens, but
// the battle reader refuses it): the choice comes to nothing on both through the choice's own
// messages. The answering machine answers FileMissing, the choosing one sends its choice as
// cancelled; the machine with the damaged copy has the reader's reason to say, the other is
// told what the answer means.
#include "battle/entries/battle_scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/game/battle_game.h"
#include "tests/battle/screens/battle_screen_fixture.h"
#include "tests/shell/link/link_pair.h"

namespace {

namespace fs = std::filesystem;

bool sent(const PairedMachine& m, uint8_t type) {
    return std::find(m.link->transmittedTypes.begin(), m.link->transmittedTypes.end(), type) !=
           m.link->transmittedTypes.end();
}

TEST(BattleScenarioPair, ACopyThatDoesNotReadOnEitherMachineEndsTheChoiceOnBothWithAWord) {
    for (int damaged : {0, 1}) {
        SCOPED_TRACE(damaged == 0 ? "the choosing machine's copy" : "the answering machine's copy");
        LinkPair pair(31);
        for (int m = 0; m < 2; ++m) {
            const fs::path gamedata = fs::path(pair.machine(m).directory) / "gamedata";
            fs::create_directories(gamedata);
            const std::string path = (gamedata / "duel.btl").string();
            battle_screen_test::writeDuelScenario(path.c_str(), Morning);
            // Cut short: it opens, but does not read.
            if (m == damaged) fs::resize_file(path, fs::file_size(path) / 2);
        }
        pair.machine(0).fileChoices = {"gamedata\\duel.btl"};
        bool ok[2] = {true, true};
        std::string why[2];
        char names[2][SelectFileNameSize];
        auto choose = [&](int m) {
            return [&, m] {
                ok[m] = selectFile(names[m], "Battle", BattleScenarioPattern, false, SelectFileNameSize,
                                   unreadableBattleScenario, &why[m]);
            };
        };
        pair.run(choose(0), choose(1));
        EXPECT_EQ(currentBattle, nullptr);
        for (int m = 0; m < 2; ++m) {
            SCOPED_TRACE(m);
            EXPECT_EQ(pair.machine(m).error, "");
            EXPECT_FALSE(ok[m]);
            // The reader's own words, for the box that names the file.
            EXPECT_EQ(why[m].empty(), m != damaged) << why[m];
            EXPECT_EQ(pair.machine(m).options.players, 2);
        }
        EXPECT_EQ(sent(pair.machine(1), FileMissing), damaged == 1);
        EXPECT_FALSE(sent(pair.machine(1), FilePresent));
        EXPECT_EQ(pair.machine(damaged).asked, std::vector<std::string>{});
        const std::string told = damaged == 0 ? LinkTestEnvironment::PeerChoseNoFileNotice
                                              : "The other player cannot open gamedata\\duel.btl.";
        EXPECT_EQ(pair.machine(1 - damaged).asked, std::vector<std::string>{told});
    }
}

} // namespace
