// A battle both linked players choose to fight while one machine's disk is full: that machine
// cannot write the campaign to its work file and says why, the other is told that it cannot
// fight, and both resolve the battle, in step, and go on with the same war.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/entries/day_loop.h"
#include "campaign/screens/movement_screen.h"
#include "campaign/world/encounter.h"
#include "framework/core/idle_task.h"
#include "framework/core/tick_timer.h"
#include "tests/campaign/screens/screens_fixture.h"
#include "tests/shell/link/link_pair.h"
#include "tests/support/file_size_limit.h"

namespace {

using namespace screens_test;
namespace fs = std::filesystem;

// Each machine's player presses the first button of every question and report the movement
// screen shows, and keeps what it showed.
struct FirstButtons : IdleTask {
    // Runs on the idle passes of whichever machine the pair is running. It acts only when that
    // machine's movement screen has asked more questions than were last pressed, so each question
    // is closed once with button 0 and its text kept in order. Once stop is set it returns true
    // and touches no screen.
    bool run() override {
        const int m = LinkPair::current();
        if (stop || m < 0 || !games[m]) return stop;
        auto* screen = dynamic_cast<MovementScreen*>(games[m]->reportSink);
        if (!screen || screen->questionsAsked == pressed[m]) return false;
        pressed[m] = screen->questionsAsked;
        shown[m].push_back(screen->lastQuestion);
        screen->close(0);
        return false;
    }
    // Each machine's script sets its entry while its day runs and clears it after, so the task
    // leaves that machine alone between games.
    CampaignGame* games[2] = {};
    uint32_t pressed[2] = {};
    std::vector<std::string> shown[2];
    bool stop = false;
};

// Counts calls to the stubbed battle service. The test expects none, because neither machine may
// fight once one cannot write its work file.
int battlesFought = 0;

class WorkFilePair : public CampaignScreensTest {};

TEST_F(WorkFilePair, AMachineThatCannotWriteItsWorkFileHasBothResolveTheBattleInStep) {
    const fs::path data = fs::current_path();
    // The full machine's message must carry this system text for a file grown past its limit.
    const std::string why = std::strerror(EFBIG);
    for (int full : {0, 1}) {
        SCOPED_TRACE(full == 0 ? "the master's disk is full" : "the other machine's disk is full");
        // The tick timer is put back after the pair is destroyed at the end of each pass.
        TickTimer* graphicsTimer = tickTimer;
        auto pairStorage = std::make_unique<LinkPair>(5);
        LinkPair& pair = *pairStorage;
        // The texts the day shows, in the language the pair's machines read.
        ASSERT_TRUE(writeHostFile(pair.installDirectory() + "dbdata/language.ENG",
                                  buildLanguageFile({{texts::Ok, "OK"},
                                                     {texts::ContactAt, "Contact at"},
                                                     {texts::FightButtons, "Fight|Resolve"},
                                                     {texts::WorkFileFailed, "No work file:\r%s"},
                                                     {texts::PeerCannotFight, "The other machine cannot fight it."}})));
        resetLanguageForTest();
        getString(texts::Ok);
        auto* players = new FirstButtons;
        idleTaskList.add(players);
        battlesFought = 0;
        // The tactical battle is reported ready, so the question offers a fight; a fought battle
        // would only raise the counter.
        battleServices.tacticalBattleReady = [] { return true; };
        battleServices.fightCampaignBattle = [](CampaignWorld*, Encounter*) { return ++battlesFought; };
        std::unique_ptr<CampaignGame> games[2];
        std::optional<FileSizeLimit> fullDisk;
        // On each switch of machine the current campaign follows. A size limit of zero bytes holds
        // only while the full machine runs, so the other machine writes freely.
        pair.onTurn = [&](int m) {
            currentCampaign = games[m].get();
            if (m == full && !fullDisk) fullDisk.emplace(0);
            if (m != full) fullDisk.reset();
        };
        uint64_t hashes[2] = {};
        // Each machine gets its own copy of the data folders, so the two work files lie apart and
        // only one of them is on the full disk.
        for (int m = 0; m < 2; ++m) {
            const fs::path own = pair.directory() + "/machine" + std::to_string(m);
            for (const char* folder : {"gamedata", "art", "dbdata"})
                fs::copy(data / folder, own / folder, fs::copy_options::recursive);
            pair.machine(m).directory = own.string();
            pair.machine(m).options.gameSprites = options_->gameSprites;
        }
        // Both machines seed with 1861 and build the same world, differing only in ownSide, so
        // equal hashes after the day mean the same war.
        auto script = [&](int m) {
            return [&, m] {
                gameOptions->ownSide = uint8_t(m + 1);
                gameOptions->seedGenerators(1861);
                games[m] = std::make_unique<CampaignGame>();
                currentCampaign = players->games[m] = games[m].get();
                CampaignGame& game = *games[m];
                game.createNewWorld();
                game.startMorning();
                // The Union's army meets a Confederate brigade in the open.
                CampaignWorld& w = *game.world;
                Formation* army = w.sides.find(1)->firstChild;
                Formation* brigade = w.sides.find(2)->firstChild->firstChild->firstChild;
                auto battle = std::make_unique<Encounter>(brigade->position, game.clock, EncounterBattle);
                battle->addParticipant(army, game.clock);
                battle->addParticipant(brigade, game.clock);
                w.encounters.append(std::move(battle));
                // The day meets the battle and asks both players, and it must resolve the battle
                // on both machines for the run to end.
                runCampaignDay(game, true);
                hashes[m] = campaignHash(game);
                // Cleared so the idle task stops answering for this machine once its day is over.
                players->games[m] = nullptr;
                currentCampaign = nullptr;
            };
        };
        pair.run(script(0), script(1));
        fullDisk.reset();
        const std::vector<std::string> shownOn[2] = {players->shown[0], players->shown[1]};
        players->stop = true;
        idleTaskList.runAll();
        EXPECT_EQ(battlesFought, 0);
        EXPECT_EQ(hashes[0], hashes[1]);
        for (int m = 0; m < 2; ++m) {
            SCOPED_TRACE(m);
            EXPECT_EQ(pair.machine(m).error, "");
            EXPECT_TRUE(pair.machine(m).asked.empty()) << pair.machine(m).asked.front();
            // Neither machine may be left with a half-written work file.
            EXPECT_FALSE(fs::exists(pair.machine(m).directory + "/work/workfile.tmp"));
            // The question, why it is not fought, the report of its resolution.
            const std::vector<std::string>& shown = shownOn[m];
            ASSERT_EQ(shown.size(), 3u);
            EXPECT_EQ(shown[0].rfind("Contact at", 0), 0u) << shown[0];
            if (m == full) {
                // The full machine's own message names its work file and the system reason, filled
                // in through the %s of the WorkFileFailed text.
                EXPECT_NE(shown[1].find("work\\workfile.tmp"), std::string::npos) << shown[1];
                EXPECT_NE(shown[1].find(why), std::string::npos) << shown[1];
            } else {
                EXPECT_EQ(shown[1], "The other machine cannot fight it.");
            }
            pair.machine(m).options.gameSprites = nullptr;
        }
        pairStorage.reset();
        tickTimer = graphicsTimer;
    }
}

} // namespace
