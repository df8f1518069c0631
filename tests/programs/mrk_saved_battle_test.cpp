// Saved battles loaded from the main menu of the real `mrk`, headless on the built data tree: a
// battle saved alone plays on to its end screen and back to the menu; a battle saved inside a
// campaign plays on, then the rest of that day's battles, then the next night; left with Exit
// it returns to the menu and nothing of it remains. The files are written here by the game's
// own saveBattle, from a historical battle of the data tree and from the theatre campaign.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "battle/combat/contact.h"
#include "battle/entries/install_battle.h"
#include "battle/files/battle_chunks.h"
#include "battle/files/saved_battles.h"
#include "battle/game/battle_game.h"
#include "battle/ground/terrain.h"
#include "battle/units/regiment_unit.h"
#include "campaign/army/army_services.h"
#include "campaign/game/campaign_game.h"
#include "campaign/rules/combat_strength.h"
#include "campaign/world/campaign_world.h"
#include "campaign/world/encounter.h"
#include "campaign/world/terrain_grid.h"
#include "framework/core/exit_status.h"
#include "framework/files/chunk_file.h"
#include "framework/files/language.h"
#include "shell/options/game_options.h"
#include "tests/campaign/screens/theatre_orders.h"
#include "tests/programs/session_files.h"

namespace {

using namespace session;
namespace fs = std::filesystem;


// The game's own code in this process, as a one-player game in the run's directory (whose
// install.dat names the data tree), for writing the saved files.
class SavedGameWriter {
public:
    explicit SavedGameWriter(const fs::path& dir) : was_(fs::current_path()) {
        fs::current_path(dir);
        options_.players = 1;
        options_.ownSide = 1;
        options_.seedGenerators(1861);
        gameOptions = &options_;
        installBattleServices();
        loadLanguage();
    }
    ~SavedGameWriter() {
        currentBattle = nullptr;
        makeCurrentCampaign(nullptr);
        gameOptions = nullptr;
        orderOfBattleServices = {};
        battleGroundServices = {};
        fs::current_path(was_);
    }
    SavedGameWriter(const SavedGameWriter&) = delete;
    SavedGameWriter& operator=(const SavedGameWriter&) = delete;

private:
    fs::path was_;
    GameOptions options_;
};

// A historical battle of the data tree, saved as it stands before its first order.
void saveHistoricalBattle(const fs::path& dir, const char* file) {
    SavedGameWriter here(dir);
    CurrentBattle battle(nullptr);
    readBattleScenario(file, *battle);
    saveBattle("BATTLE1.sav", *battle);
}

// Gettysburg with a Confederate brigade set half its front aside onto a Union one: some of
// their regiments touch and fight hand to hand at once, others stand within musket range, so
// the battle brings a close combat at its first unit update and volleys soon after.
void saveBattleAtCloseQuarters(const fs::path& dir) {
    SavedGameWriter here(dir);
    CurrentBattle battle(nullptr);
    readBattleScenario("gamedata\\GETTYSBG.btl", *battle);
    auto firstBrigadeOnField = [&](uint8_t side) -> Formation* {
        std::vector<Formation*> stack{battle->sides->find(side)->firstChild};
        while (!stack.empty()) {
            Formation* f = stack.back();
            stack.pop_back();
            for (; f; f = f->nextSibling) {
                const FormationUnit* u = unitOf(f);
                if (f->level == LevelBrigade && u && std::abs(u->position.x) < BattlefieldHalf / 2 &&
                    std::abs(u->position.y) < BattlefieldHalf / 2)
                    return f;
                if (f->level < LevelBrigade) stack.push_back(f->firstChild);
            }
        }
        return nullptr;
    };
    Formation* unionBrigade = firstBrigadeOnField(1);
    Formation* confederate = firstBrigadeOnField(2);
    ASSERT_TRUE(unionBrigade && confederate);
    const MapPoint to = unitOf(unionBrigade)->position, from = unitOf(confederate)->position;
    const MapPoint shift{to.x - from.x + 20000, to.y - from.y};
    auto move = [&](Formation* f) {
        FormationUnit* u = unitOf(f);
        u->position = u->position + shift;
        if (u->order.category() == 1) u->order.point = u->position;
    };
    move(confederate);
    for (Formation* r = confederate->firstChild; r; r = r->nextSibling)
        if (unitOf(r)) move(r);
    saveBattle("BATTLE1.sav", *battle);
    // What the saved battle brings: the first scan finds hand-to-hand fighting and fire.
    bool close = false, firing = false;
    for (Formation* r = confederate->firstChild; r; r = r->nextSibling)
        if (RegimentUnit* u = regimentUnitOf(r)) {
            scanEnemy(*u);
            close = close || u->engagement == EngagementClose;
            firing = firing || u->engagement == EngagementFiring;
        }
    EXPECT_TRUE(close);
    EXPECT_TRUE(firing);
}

// The theatre's first day ended at 20:00 with two battles: the forces nearest Washington and
// Manassas Junction fight theirs (on its generated field, saved there); the next nearest pair
// still waits for its question.
void saveTheatreBattle(const fs::path& dir) {
    SavedGameWriter here(dir);
    makeCurrentCampaign(std::make_unique<CampaignGame>());
    CampaignGame& game = *currentCampaign;
    game.createNewWorld();
    game.clock.day = uint16_t(game.clock.day + 1);
    game.clock.timeOfDay = EveningTime;
    game.flags |= CampaignNight;
    game.refreshDate();
    CampaignWorld& w = *game.world;
    const Facility* washington = theatre_orders::placeNamed(w, "Washington");
    const Facility* manassas = theatre_orders::placeNamed(w, "Manassas Junction");
    ASSERT_TRUE(washington && manassas);
    Formation* north = theatre_orders::nearestBrigade(w, 1, washington->position, {});
    Formation* south = theatre_orders::nearestBrigade(w, 2, manassas->position, {});
    ASSERT_TRUE(north && south);
    Formation* northNext = theatre_orders::nearestBrigade(w, 1, washington->position, {north});
    Formation* southNext = theatre_orders::nearestBrigade(w, 2, manassas->position, {south});
    ASSERT_TRUE(northNext && southNext);
    const GameTime when(game.clock.day, 17 * CentisecondsPerHour);
    auto pending = std::make_unique<Encounter>(northNext->position, when, EncounterBattle);
    pending->appendParticipant(northNext, when);
    pending->appendParticipant(southNext, when);
    w.encounters.append(std::move(pending));
    const MapPoint site{(north->position.x + south->position.x) / 2, (north->position.y + south->position.y) / 2};
    Encounter fought(site, when, EncounterBattle);
    // Each side as its brigades take part in the campaign: with the group they march in.
    fought.appendParticipant(north->independentAncestor(), when);
    fought.appendParticipant(south->independentAncestor(), when);
    CampaignWorld* world = game.saveWorkFile(&fought);
    CurrentBattle battle(&world->sides);
    uint8_t codes[9];
    terrainWindow(&world->terrain, codes, site, 3);
    battle->clock.day = when.day;
    battle->clock.timeOfDay = when.timeOfDay;
    battle->terrain->generate(codes, gameOptions->random1, *battle->fieldObjects);
    battle->clock.toDate(battle->date);
    battle->deployCampaignUnits(&world->sides, &fought);
    battle->encounter = &fought;
    battle->startTotals.collect(&fought);
    saveBattle("CAMPBTL.sav", *battle);
}

using SavedBattleRun = ProgramRun;

class MrkSavedBattle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/start.cam") ||
            !fs::exists(MRK_DATA_DIR "/gamedata/GETTYSBG.BTL"))
            GTEST_SKIP() << "the data tree has no game art or battles yet";
        dir_ = freshRunDirectory("mrk_saved_battle");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }

    SavedBattleRun run(const std::string& script, const char* program = "mrk") {
        return runHeadless(dir_, program, script, "", "MRK_SCRIPT_LIMIT=60 MRK_HASH=hash.txt");
    }
    std::string shot(const char* name) { return readFile(dir_ / (std::string(name) + ".png")); }
    // Pixels that differ between two of the run's screens.
    int changed(const char* a, const char* b) {
        const ScreenDifference d = compareScreens(shot(a), shot(b), WholeScreen);
        return d.elsewhere < 0 ? -1 : d.inside;
    }

    fs::path dir_;
};

// The main menu's Load, the only file of the requester chosen.
const char* const LoadTheOnlyFile = "wait 3000\nshot menu\nclick 451 425\nwait 1500\nclick 340 366\nwait 300\n"
                                "click 546 346\nwait 4000\nshot battle\n";
// The side panel's Auto-resolve, agreed; the end screen after it, left with a key.
const char* const AutoResolveToTheEnd = "click 579 397\nwait 500\nkey Enter\nwait 3000\nshot end\nkey Enter\nwait 3000\n";
const char* const QuitAgreed = "click 64 425\nwait 1000\nkey Enter\nwait 2000\n";

// Alike in the low-memory build, whose battle view draws into its smaller work arena.
TEST_F(MrkSavedBattle, ABattleSavedAlonePlaysOnToItsEndScreenAndBackToTheMenu) {
    saveHistoricalBattle(dir_, "gamedata\\GETTYSBG.btl");
    ASSERT_TRUE(fs::exists(dir_ / "BATTLE1.sav"));
    for (const char* program : {"mrk", "mrk_4m"}) {
        SCOPED_TRACE(program);
        for (const char* name : {"menu", "battle", "end", "back"}) fs::remove(dir_ / (std::string(name) + ".png"));
        const SavedBattleRun r = run(std::string(LoadTheOnlyFile) + AutoResolveToTheEnd + "shot back\n" + QuitAgreed, program);
        EXPECT_EQ(r.status, ExitNormal) << r.output;
        EXPECT_EQ(r.output, "");
        for (const char* name : {"menu", "battle", "end", "back"}) ASSERT_FALSE(shot(name).empty()) << name;
        EXPECT_GT(changed("menu", "battle"), 100000);  // the battle's screen
        EXPECT_GT(changed("battle", "end"), 100000);   // its end screen
        EXPECT_LT(changed("menu", "back"), 2000);      // the menu again (the pointer elsewhere)
        EXPECT_EQ(campaignHashLines(readFile(dir_ / "hash.txt")), "");  // no campaign
    }
}

// The battle's volleys and close combat are heard through the run's audio with Sound on (the
// music off), from the first second of the battle, and nothing is heard with Sound off; what
// is heard changes nothing of the battle.
TEST_F(MrkSavedBattle, ABattleIsHeardWithSoundOnAndNothingWithSoundOff) {
    saveBattleAtCloseQuarters(dir_);
    ASSERT_TRUE(fs::exists(dir_ / "BATTLE1.sav"));
    // The battle opens about 6 s into the run and stands 8 s.
    const std::string script = std::string(LoadTheOnlyFile) + "wait 8000\nshot fought\n" + AutoResolveToTheEnd + QuitAgreed;
    const struct {
        const char* program;
        bool sound;
    } cases[] = {{"mrk", true}, {"mrk", false}, {"mrk_4m", true}};
    std::string hashes[std::size(cases)];
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(std::string(cases[c].program) + (cases[c].sound ? " sound on" : " sound off"));
        std::ofstream(dir_ / "qfn.ini", std::ios::binary) << "Music=Off\nSound=" << (cases[c].sound ? "On" : "Off") << "\n";
        fs::remove(dir_ / "hash.txt");
        fs::remove(dir_ / "game.wav");
        const SavedBattleRun r = runHeadless(dir_, cases[c].program, script, "",
                                             std::string(DetectedCard) + " MRK_AUDIO=game.wav MRK_HASH=hash.txt");
        EXPECT_EQ(r.status, ExitNormal) << r.errors;
        ASSERT_FALSE(shot("fought").empty());
        const Recording heard = hear(dir_ / "game.wav");
        ASSERT_GT(heard.rate, 0u);
        ASSERT_GT(heard.loudBySecond.size(), 14u);
        // Nothing before the battle. With Sound on, the close combat in its first seconds and
        // volleys after it; with Sound off, nothing at all.
        EXPECT_EQ(heard.loudPercent(0, 4), 0);
        if (cases[c].sound) {
            EXPECT_GT(heard.loudPercent(5, 8), 0);
            EXPECT_GT(heard.loudPercent(8, 14), 0);
        } else {
            EXPECT_EQ(heard.loudFrames, 0u);
        }
        hashes[c] = readFile(dir_ / "hash.txt");
        EXPECT_NE(hashes[c].find("battle "), std::string::npos);
    }
    // Heard or not, in either build, the same battle.
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[0], hashes[2]);
}

TEST_F(MrkSavedBattle, ACampaignBattlePlaysOnThenTheRestOfItsDayThenTheNextNight) {
    saveTheatreBattle(dir_);
    ASSERT_TRUE(fs::exists(dir_ / "CAMPBTL.sav"));
    ASSERT_FALSE(fs::exists(dir_ / "work/workfile.tmp"));
    // The day's other battle: asked, resolved by the second answer, its report closed.
    const SavedBattleRun r = run(std::string(LoadTheOnlyFile) + AutoResolveToTheEnd + "shot day\nkey Esc\nwait 2000\nkey Enter\n" +
                            "wait 3000\nshot night\n" + QuitAgreed + QuitAgreed);
    EXPECT_EQ(r.status, ExitNormal) << r.output;
    EXPECT_EQ(r.output, "");
    for (const char* name : {"battle", "end", "day", "night"}) ASSERT_FALSE(shot(name).empty()) << name;
    EXPECT_GT(changed("menu", "battle"), 100000);
    EXPECT_GT(changed("battle", "end"), 100000);
    EXPECT_GT(changed("end", "day"), 100000);   // the day's map with its question
    EXPECT_GT(changed("day", "night"), 10000);  // the orders screen
    // One night followed: the next, of the day the battle was fought on.
    const std::string hashes = campaignHashLines(readFile(dir_ / "hash.txt"));
    EXPECT_EQ(std::count(hashes.begin(), hashes.end(), '\n'), 1) << hashes;
    EXPECT_EQ(hashes.rfind("night 468 ", 0), 0u) << hashes;
    EXPECT_FALSE(fs::exists(dir_ / "work/workfile.tmp"));
}

TEST_F(MrkSavedBattle, ACampaignBattleLeftWithExitReturnsToTheMenuAndLeavesNothing) {
    saveTheatreBattle(dir_);
    const SavedBattleRun r = run(std::string(LoadTheOnlyFile) + "click 60 420\nwait 500\nkey Enter\nwait 3000\nshot back\n" + QuitAgreed);
    EXPECT_EQ(r.status, ExitNormal) << r.output;
    EXPECT_EQ(r.output, "");
    ASSERT_FALSE(shot("back").empty());
    EXPECT_GT(changed("menu", "battle"), 100000);
    EXPECT_LT(changed("menu", "back"), 2000);
    EXPECT_EQ(campaignHashLines(readFile(dir_ / "hash.txt")), "");  // no night of it
    EXPECT_FALSE(fs::exists(dir_ / "work/workfile.tmp"));
}

} // namespace
