// Saved battles loaded through the main menu's loader and played on by a scripted fight: a
// battle saved alone is fought to its end; a campaign battle goes on to the rest of its day's
// battles and the next night with the points its outcome moved; leaving or a damaged file
// leaves nothing of the battle or its campaign behind; the players are those of the link.
#include "battle/entries/saved_battle_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "battle/entries/campaign_battle.h"
#include "battle/entries/install_battle.h"
#include "battle/files/saved_battles.h"
#include "battle/game/battle_game.h"
#include "battle/ground/terrain.h"
#include "campaign/entries/saved_games.h"
#include "campaign/screens/movement_screen.h"
#include "campaign/world/encounter.h"
#include "framework/core/error.h"
#include "framework/core/idle_task.h"
#include "framework/core/tick_timer.h"
#include "framework/files/chunk_file.h"
#include "shell/link/link_payloads.h"
#include "shell/program/game_exceptions.h"
#include "tests/battle/battle_builders.h"
#include "tests/campaign/screens/screens_fixture.h"

namespace {

using namespace screens_test;
namespace fs = std::filesystem;

// What the loaded battle's fight saw, and how it ends: the result, after killing that many men
// of each side-1 participant's regiments.
struct ScriptedFight {
    int32_t result = 1;
    uint16_t killEach = 0;
    int calls = 0;
    bool hadBattle = false, hadCampaign = false;
    int participants = 0;
    uint8_t players = 0;
    uint32_t killed = 0;
    int64_t moved = 0;  // the points the outcome moved toward side 2
    bool breaks = false;  // throws instead of fighting
};
ScriptedFight* scriptedFight = nullptr;

int32_t fightByScript(Encounter* encounter, const BattleTotals* before) {
    ScriptedFight& s = *scriptedFight;
    ++s.calls;
    s.hadBattle = currentBattle != nullptr;
    s.hadCampaign = currentCampaign != nullptr;
    s.participants = encounter ? encounter->participantCount() : 0;
    s.players = gameOptions->players;
    if (s.breaks) throw Error::format("The battle broke");
    const BattleLoopRunner run = [&s, encounter](BattleGame& battle, uint8_t) {
        auto fightsHere = [encounter](const Formation* f) {
            for (const EncounterParticipant* p = encounter->firstParticipant.get(); p; p = p->next.get())
                for (const Formation* up = f; up; up = up->parent) {
                    if (up == p->formation) return true;
                    if (up->isIndependent()) break;
                }
            return false;
        };
        for (Formation* f : army_test::everyFormation(*battle.sides))
            if (Regiment* r = asRegiment(f); r && r->side() == 1 && fightsHere(r)) {
                const uint16_t k = std::min(r->menPresent, s.killEach);
                r->menPresent = uint16_t(r->menPresent - k);
                r->menKilled = uint16_t(r->menKilled + k);
                s.killed += k;
            }
        return s.result;
    };
    BattleOutcome outcome;
    const int32_t result = fightBattle(*currentBattle, encounter, 1, run, before, &outcome);
    s.moved = (int64_t(outcome.killedSide1) - outcome.killedSide2) / 100;
    return result;
}

// Once a pass of the campaign's screens: the points when the day's first question comes, the
// questions asked, and at the next night the state of things, leaving the campaign there as
// Exit does.
class CampaignWatch : public IdleTask {
public:
    bool run() override {
        CampaignGame* game = currentCampaign;
        if (!game || stop) return stop;
        if (auto* move = dynamic_cast<MovementScreen*>(game->reportSink)) {
            if (!sawDay) {
                sawDay = true;
                dayPoints = game->points;
                dayPlaces = game->world ? game->world->places.count() : -1;
            }
            questions = std::max(questions, int(move->questionsAsked));
        } else if (game->clockWidget && !left) {
            left = true;
            nightDay = game->clock.day;
            nightTime = game->clock.timeOfDay;
            nightEncounters = game->world->encounters.count();
            gameOptions->link->sendMessage(ScreenResult, encodeScreenResult(-2), ScreenResultSize);
        }
        return false;
    }
    bool stop = false, sawDay = false, left = false;
    VictoryPoints dayPoints;
    int dayPlaces = 0, questions = 0, nightEncounters = -1;
    uint16_t nightDay = 0;
    uint32_t nightTime = 0;
};

class SavedBattleEntryTest : public CampaignScreensTest {
protected:
    void SetUp() override {
        CampaignScreensTest::SetUp();
        if (HasFatalFailure()) return;
        installBattleServices();
        scriptedFight = &fight;
        battleServices.loadSavedBattle = [](ChunkReader& reader, int32_t type) {
            return readSavedBattle(reader, type, fightByScript);
        };
        watch = new CampaignWatch;
        idleTaskList.add(watch);
    }
    void TearDown() override {
        watch->stop = true;
        idleTaskList.runAll();
        scriptedFight = nullptr;
        currentBattle = nullptr;
        CampaignScreensTest::TearDown();
        orderOfBattleServices = {};
        battleGroundServices = {};
    }

    // A brigade duel of its own, saved alone.
    static void saveDuel(const char* path) {
        BattleGame made(nullptr);
        currentBattle = &made;
        made.clock.day = 900;
        made.clock.timeOfDay = MorningTime;
        made.clock.toDate(made.date);
        battle_test::levelGround(*made.terrain);
        battle_test::buildBrigadeDuel(*made.sides);
        saveBattle(path, made);
        currentBattle = nullptr;
    }

    // The small scenario's armies fighting at evening, the besieger of Norfolk and Richmond's
    // garrison still to meet that day: saved as a campaign battle. The points at the save.
    VictoryPoints saveCampaignBattle(const char* path) {
        CampaignGame& game = newCampaign();
        game.clock.timeOfDay = EveningTime;
        game.flags |= CampaignNight;
        game.refreshDate();
        SideList& sides = game.world->sides;
        Formation* northArmy = sides.find(1)->firstChild;
        Formation* southArmy = sides.find(2)->firstChild;
        Formation* besieger = northArmy->firstChild->firstChild->firstChild->nextSibling;
        Formation* garrison = southArmy->firstChild->firstChild->firstChild;
        const GameTime when(game.clock.day, EveningTime - 360000);
        auto pending = std::make_unique<Encounter>(world_test::at(1600, 850), when, EncounterBattle);
        pending->appendParticipant(besieger, when);
        pending->appendParticipant(garrison, when);
        game.world->encounters.append(std::move(pending));
        Encounter fought(world_test::at(1230, 560), when, EncounterBattle);
        fought.appendParticipant(northArmy, when);
        fought.appendParticipant(southArmy, when);
        const VictoryPoints points = game.points;
        CampaignWorld* world = game.saveWorkFile(&fought);
        {
            BattleGame battle(&world->sides);
            currentBattle = &battle;
            battle_test::levelGround(*battle.terrain);
            battle.clock.day = when.day;
            battle.clock.timeOfDay = when.timeOfDay;
            battle.clock.toDate(battle.date);
            battle.deployCampaignUnits(&world->sides, &fought);
            battle.encounter = &fought;
            battle.startTotals.collect(&fought);
            saveBattle(path, battle);
            currentBattle = nullptr;
        }
        makeCurrentCampaign(nullptr);
        return points;
    }

    static bool workFileLeft() { return fs::exists("work/workfile.tmp"); }

    ScriptedFight fight;
    CampaignWatch* watch = nullptr;
};

TEST_F(SavedBattleEntryTest, ABattleSavedAloneIsFoughtToItsEndWithTheLinksPlayersAndLeavesNothing) {
    const struct {
        int32_t result;
        uint8_t savedPlayers;
    } cases[] = {{1, 1}, {2, 2}, {3, 1}, {-2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        options_->players = c.savedPlayers;
        saveDuel("alone.sav");
        options_->players = 1;
        // A campaign that ended before the load neither takes the outcome nor stays.
        newCampaign();
        fight = {};
        fight.result = c.result;
        fight.killEach = 100;
        EXPECT_EQ(loadGameFile("alone.sav"), c.result);
        EXPECT_EQ(fight.calls, 1);
        EXPECT_TRUE(fight.hadBattle);
        EXPECT_FALSE(fight.hadCampaign);
        EXPECT_EQ(fight.participants, 2);
        EXPECT_EQ(fight.players, 1);  // no link: one player, whatever the file says
        EXPECT_GT(fight.killed, 0u);
        EXPECT_EQ(currentBattle, nullptr);
        EXPECT_EQ(currentCampaign, nullptr);
        EXPECT_EQ(watch->questions, 0);
    }
}

TEST_F(SavedBattleEntryTest, ACampaignBattleGoesOnToTheRestOfItsDayThenTheNextNightWithItsPointsKept) {
    const VictoryPoints saved = saveCampaignBattle("campaign.sav");
    const uint16_t day = 467;
    ASSERT_FALSE(workFileLeft());
    fight.killEach = 300;
    // Nobody answers: the day's remaining battle is resolved after its minute, its report too.
    script("wait 2000000\n");
    EXPECT_EQ(loadGameFile("campaign.sav"), -2);  // left on the next night's orders screen
    EXPECT_EQ(fight.calls, 1);
    EXPECT_TRUE(fight.hadCampaign);
    ASSERT_TRUE(watch->sawDay);
    // The world is back before the day's battles, with the battle's points on top of its own.
    EXPECT_EQ(watch->dayPlaces, 5);
    const int32_t moved = int32_t(fight.killed / 100);
    ASSERT_GT(moved, 0);
    EXPECT_EQ(fight.moved, moved);
    EXPECT_EQ(watch->dayPoints.csa, saved.csa + moved);
    EXPECT_EQ(watch->dayPoints.usa, saved.usa - moved);
    EXPECT_EQ(watch->questions, 2);  // the pending battle and its report
    ASSERT_TRUE(watch->left);
    EXPECT_EQ(watch->nightDay, day);
    EXPECT_EQ(watch->nightTime, EveningTime);
    EXPECT_EQ(watch->nightEncounters, 0);
    EXPECT_EQ(currentCampaign, nullptr);
    EXPECT_EQ(currentBattle, nullptr);
    EXPECT_FALSE(workFileLeft());
}

TEST_F(SavedBattleEntryTest, ACampaignBattleLeftReturnsAtOnceAndLeavesNothingBehind) {
    saveCampaignBattle("campaign.sav");
    fight.result = -2;
    EXPECT_EQ(loadGameFile("campaign.sav"), -2);
    EXPECT_EQ(fight.calls, 1);
    EXPECT_FALSE(watch->sawDay);
    EXPECT_FALSE(watch->left);
    EXPECT_EQ(currentCampaign, nullptr);
    EXPECT_EQ(currentBattle, nullptr);
    EXPECT_FALSE(workFileLeft());
}

// Whatever ends the play otherwise is no failed load: it passes on, once nothing of the game
// is left. An Error of the battle itself; a later battle of the day left with Exit.
TEST_F(SavedBattleEntryTest, WhatEndsThePlayOtherwisePassesOnWithNothingLeft) {
    saveDuel("alone.sav");
    saveCampaignBattle("campaign.sav");
    fight.breaks = true;
    for (const char* file : {"alone.sav", "campaign.sav"}) {
        SCOPED_TRACE(file);
        EXPECT_THROW(loadGameFile(file), Error);
        EXPECT_EQ(currentCampaign, nullptr);
        EXPECT_EQ(currentBattle, nullptr);
        EXPECT_FALSE(workFileLeft());
    }
    fight = {};
    battleServices.tacticalBattleReady = [] { return true; };
    battleServices.fightCampaignBattle = [](CampaignWorld*, Encounter*) { return BattleLeftCampaign; };
    script("wait 1000\nkey Enter\n");  // the day's other battle: fought
    EXPECT_THROW(loadGameFile("campaign.sav"), CampaignAborted);
    EXPECT_EQ(fight.calls, 1);
    EXPECT_EQ(watch->questions, 1);
    EXPECT_FALSE(watch->left);
    EXPECT_EQ(currentCampaign, nullptr);
    EXPECT_EQ(currentBattle, nullptr);
    EXPECT_FALSE(workFileLeft());
}

// A campaign battle's file without the campaign it was fought in is refused with the reason,
// before any battle is fought.
TEST_F(SavedBattleEntryTest, ACampaignBattleWithoutItsWorkFileIsAClearError) {
    saveCampaignBattle("campaign.sav");
    {
        ChunkReader whole("campaign.sav", AnyChunkFile);
        ChunkWriter cut("cut.sav", CampaignBattleFile, CampaignBattleDescription, 1, CampaignBattleCapacity);
        for (int i = 0; i < whole.directoryCount(); ++i) {
            const ChunkDirectoryEntry entry = whole.directoryEntry(i);
            if (entry.id == fourCC('C', 'T', 'M', 'P')) continue;
            std::vector<uint8_t> bytes(entry.length);
            whole.findChunk(entry.id);
            if (!bytes.empty()) whole.read(bytes.data(), entry.length);
            cut.beginChunk(entry.id);
            if (!bytes.empty()) cut.write(bytes.data(), entry.length);
            cut.endChunk();
        }
        cut.close();
    }
    const uint32_t before = uint32_t(tickTimer->tick);
    script("wait 500\nkey Enter\nwait 500\n");
    EXPECT_EQ(loadGameFile("cut.sav"), 0);
    EXPECT_GT(uint32_t(tickTimer->tick), before);  // the message waited for its key
    EXPECT_EQ(fight.calls, 0);
    EXPECT_EQ(currentCampaign, nullptr);
    EXPECT_EQ(currentBattle, nullptr);
    EXPECT_FALSE(workFileLeft());
}

} // namespace
