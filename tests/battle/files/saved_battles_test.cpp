// Saved battles: a battle saved alone and one saved inside a campaign come back as they were
// written, byte for byte when written again; the campaign's places come back after the
// restore; a campaign battle without its work file is a failed save that keeps the old file.
#include "battle/files/saved_battles.h"

#include <gtest/gtest.h>

#include "battle/ai/battle_planner.h"
#include "battle/entries/campaign_battle.h"
#include "battle/game/battle_loop.h"
#include "campaign/rules/battle_outcome.h"

#include "battle/files/battle_chunks.h"
#include "battle/files/battle_play.h"
#include "battle/units/formation_unit.h"
#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "campaign/army/side_list.h"
#include "campaign/files/campaign_files.h"
#include "campaign/files/chunk_records.h"
#include "campaign/game/campaign_game.h"
#include "campaign/places/facility.h"
#include "campaign/world/campaign_world.h"
#include "campaign/world/encounter.h"
#include "platform/host_paths.h"
#include "tests/battle/files/battle_files_fixture.h"
#include "tests/battle/game/scripted_battle.h"
#include "tests/campaign/files/scenario_file.h"
#include "tests/campaign/world/world_fixture.h"
#include "tests/framework/error_of.h"
#include "tests/shell/link/machine_turns.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/files/terrain_writer.h"

using namespace battle_test;

namespace {

std::vector<uint32_t> chunkIds(const char* path) {
    ChunkReader reader(path, AnyChunkFile);
    std::vector<uint32_t> ids;
    for (int i = 0; i < reader.directoryCount(); ++i) ids.push_back(reader.directoryEntry(i).id);
    return ids;
}

// What a battle file keeps of a battle: its clock, field, formations and their units.
uint64_t keptHash(const BattleGame& b) {
    return battlefieldDigest(*b.terrain, *b.fieldObjects) ^ sideListHash(*b.sides) * 31 ^
           (uint64_t(b.clock.day) << 32 | b.clock.timeOfDay);
}

// Passes of a battle at the clock's fastest, the scripted orders sent as they fall due: the
// battle's hash after each, until it closes.
std::vector<uint64_t> playPasses(BattleGame& b, ScriptedCommander& orders, int passes) {
    b.clock.rate = 240;
    std::vector<uint64_t> hashes;
    HeadlessBattle headless(b);
    for (int i = 0; i < passes && !headless.loop().closing(); ++i) {
        orders.sendDue(b, headless.loop());
        tickTimer->waitTicks(8);
        headless.pass();
        hashes.push_back(battleHash(b));
    }
    return hashes;
}

class SavedBattlesTest : public BattleFilesTest {
protected:
    void TearDown() override {
        currentCampaign = nullptr;
        BattleFilesTest::TearDown();
    }
    void addObject(uint8_t type, GroundPoint at) {
        ASSERT_EQ(battle->fieldObjects->insert(std::make_unique<SceneryObject>(type, at, 1)), nullptr);
    }
};

TEST_F(SavedBattlesTest, ASavedBattleComesBackAsItWasWritten) {
    buildDivisions(sides());
    addObject(4, {1000, -2000});
    battle->clock.timeOfDay = Morning + 123456;
    battle->clock.toDate(battle->date);
    FormationUnit& division = unit(pathOf(sides(), 1, {1, 1, 1}));
    division.order.type = OrderAttack;
    division.order.point = {30000, 1000};
    // As the scenario entry fights it: for every army of both sides, which marks them engaged.
    const std::unique_ptr<Encounter> armies = makeEncounterFromSides(sides());
    saveBattle("first.sav", *battle);
    EXPECT_EQ(chunkIds("first.sav"), (std::vector<uint32_t>{fourCC('G', 'A', 'M', 'E'), ChunkBATL, ChunkBMAP,
                                                             ChunkOBAT, ChunkSOBS}));

    SavedBattleLoad load;
    {
        ChunkReader reader("first.sav", AnyChunkFile);
        ASSERT_EQ(reader.fileType(), SavedBattleFile);
        load.read(reader, reader.fileType());
    }
    ASSERT_NE(load.battle(), nullptr);
    EXPECT_EQ(currentBattle, load.battle());
    EXPECT_EQ(load.campaign(), nullptr);
    EXPECT_EQ(load.battle()->ownsSides, 1);
    EXPECT_EQ(keptHash(*load.battle()), keptHash(*battle));
    EXPECT_EQ(load.battle()->date.dayOfMonth, battle->date.dayOfMonth);
    // Each unit fights for its formation's side.
    int units = 0;
    for (Formation* f : army_test::everyFormation(*load.battle()->sides))
        if (const FormationUnit* u = unitOf(f)) {
            ++units;
            EXPECT_EQ(u->side(), f->side());
        }
    EXPECT_GT(units, 0);
    // The fought encounter stands for every army, and the totals are those of the load.
    ASSERT_NE(load.encounter(), nullptr);
    EXPECT_EQ(load.encounter()->participantCount(), 2);
    EXPECT_FALSE(load.keptTotals());

    saveBattle("again.sav", *load.battle());
    EXPECT_EQ(fileBytes("again.sav"), fileBytes("first.sav"));
    currentBattle = battle.get();
}

// A campaign whose world waits in its work file, fighting a brigade duel on the world's sides
// with the southern brigade garrisoning a city.
class CampaignBattleTest : public SavedBattlesTest {
protected:
    void SetUp() override {
        SavedBattlesTest::SetUp();
        campaign = std::make_unique<CampaignGame>();
        campaign->world = std::make_unique<CampaignWorld>();
        CampaignWorld& w = *campaign->world;
        world_test::addState(w, "State", "ST");
        world_test::addCity(w, "Alpha", 1, 0, 1, world_test::at(10, 10));
        city = world_test::addCity(w, "Beta", 2, 0, 1, world_test::at(20, 10));
        files_test::writeScenarioFile("gamedata/start.cam", w);
        // A loaded campaign reads the map's terrain before anything else.
        std::filesystem::create_directories("art");
        ASSERT_TRUE(writeHostFile("art/terrmap.ter", kit::writeTerrainFile(kit::encodeTerrain(2, 2, {7, 7, 7, 3}))));
        fought = std::make_unique<BattleGame>(&w.sides);
        currentBattle = fought.get();
        levelGround(*fought->terrain);
        buildBrigadeDuel(w.sides);
        garrison = pathOf(w.sides, 2, {1, 1, 1, 1});
        garrison->place = city;
        garrison->attachment = AttachedGarrison;
        city->garrison = garrison;
        currentCampaign = campaign.get();
        campaign->points = {40, 25};
        campaign->saveWorkFile(nullptr);
        encounter = std::make_unique<Encounter>(MapPoint{0, 0}, GameTime(900, Morning), EncounterBattle);
        encounter->appendParticipant(pathOf(w.sides, 1, {1}), {900, Morning});
        encounter->appendParticipant(pathOf(w.sides, 2, {1}), {900, Morning});
        fought->encounter = encounter.get();
        fought->startTotals.collect(encounter.get());
    }
    void TearDown() override {
        currentBattle = battle.get();
        fought.reset();
        encounter.reset();
        currentCampaign = nullptr;
        campaign.reset();
        SavedBattlesTest::TearDown();
    }

    std::unique_ptr<CampaignGame> campaign;
    std::unique_ptr<BattleGame> fought;
    std::unique_ptr<Encounter> encounter;
    City* city = nullptr;
    Formation* garrison = nullptr;
};

TEST_F(CampaignBattleTest, ACampaignBattleKeepsItsEncounterAndPlacesAndFindsThemAfterTheRestore) {
    saveBattle("campaign.sav", *fought);
    EXPECT_EQ(chunkIds("campaign.sav"),
              (std::vector<uint32_t>{fourCC('G', 'A', 'M', 'E'), ChunkBATL, ChunkBMAP, ChunkOBAT, ChunkSOBS,
                                     fourCC('C', 'B', 'A', 'T'), fourCC('C', 'T', 'M', 'P')}));
    const uint64_t kept = keptHash(*fought);
    const BattleTotals start = fought->startTotals;
    const uint16_t cityId = garrison->savedPlace;
    ASSERT_NE(cityId, 0xFFFF);
    // The game goes; the file alone brings it back.
    currentCampaign = nullptr;
    currentBattle = nullptr;
    fought.reset();
    encounter.reset();
    campaign.reset();

    SavedBattleLoad load;
    {
        ChunkReader reader("campaign.sav", AnyChunkFile);
        load.read(reader, reader.fileType());
    }
    ASSERT_NE(load.campaign(), nullptr);
    EXPECT_EQ(currentCampaign, load.campaign());
    EXPECT_EQ(currentBattle, load.battle());
    EXPECT_EQ(load.battle()->ownsSides, 0);
    EXPECT_EQ(keptHash(*load.battle()), kept);
    ASSERT_TRUE(load.keptTotals());
    EXPECT_EQ(load.encounter()->participantCount(), 2);
    EXPECT_EQ(load.before().presentSide1, start.presentSide1);
    EXPECT_EQ(load.before().presentSide2, start.presentSide2);
    Formation* south = pathOf(*load.battle()->sides, 2, {1, 1, 1, 1});
    EXPECT_EQ(south->savedPlace, cityId);
    EXPECT_EQ(south->attachment, AttachedGarrison);

    saveBattle("again.sav", *load.battle());
    EXPECT_EQ(fileBytes("again.sav"), fileBytes("campaign.sav"));

    load.returnToCampaign();
    EXPECT_EQ(currentBattle, nullptr);
    EXPECT_EQ(load.battle(), nullptr);
    CampaignWorld& w = *load.campaign()->world;
    ASSERT_NE(south->place, nullptr);
    EXPECT_EQ(south->place->placeName, "Beta");
    EXPECT_EQ(south->place->garrison, south);
    EXPECT_EQ(south->battleUnit, nullptr);
    EXPECT_EQ(w.places.count(), 2);
    EXPECT_EQ(load.campaign()->points.usa, 25);
    EXPECT_EQ(load.campaign()->points.csa, 40);
}

// Saved in the middle of its play and loaded, a campaign battle goes on as it would have gone:
// what its units hold beyond the chunks and the shared generator come back with it.
TEST_F(CampaignBattleTest, ACampaignBattleLoadedInTheMiddleOfItsPlayGoesOnAsItWouldHaveGone) {
    LinkTestEnvironment env;  // the link's tick timer; the files stay where the campaign put them
    std::filesystem::current_path(scratch_.path());
    fought->clock.day = 900;
    fought->clock.timeOfDay = Morning;
    ScriptedCommander commander(duelScript(), true);
    playPasses(*fought, commander, 200);
    ASSERT_GT(killedOn(*fought->sides), 0u) << "not yet fighting";
    // Casualty markers are the view's and not kept: none on either from here on.
    fought->effectObjects = std::make_unique<SceneryGrid>();
    saveBattle("middle.sav", *fought);
    ScriptedCommander resumed = commander;
    const std::vector<uint64_t> onwards = playPasses(*fought, commander, 200);
    ASSERT_EQ(onwards.size(), 200u);

    gameOptions->seedGenerators(99);
    SavedBattleLoad load;
    {
        ChunkReader reader("middle.sav", AnyChunkFile);
        load.read(reader, reader.fileType());
    }
    EXPECT_EQ(playPasses(*load.battle(), resumed, 200), onwards);
}

// The southern side outnumbered four to one, as the computer sees it, planning its side of the
// campaign battle: its top command, the southern army, was advancing; the opening gives it a
// withdrawal.
class WithdrawalTest : public CampaignBattleTest {
protected:
    void SetUp() override {
        CampaignBattleTest::SetUp();
        fought->clock.day = 900;
        fought->clock.timeOfDay = Morning;
        for (Formation* f : army_test::everyFormation(*fought->sides))
            if (Regiment* r = asRegiment(f); r && f->side() == 2) r->menPresent = uint16_t(r->menPresent / 5);
        fought->startTotals = BattleTotals();
        fought->startTotals.collect(encounter.get());
        north = pathOf(*fought->sides, 1, {1});
        north->destinationOrder.set(OrderMarch, 0, north->position);
        south = pathOf(*fought->sides, 2, {1});
        south->destinationOrder.set(OrderAdvance, 0, south->position);
        // Neither commander's ratings move the initiative: the orders alone tell it.
        for (Formation* army : {north, south}) {
            army->commander->ratings[0] = 40;
            army->commander->ratings[1] = 120;
            army->commander->ratings[3] = 40;
        }
    }
    // The planner of the southern side, opened as the game opens it.
    std::unique_ptr<BattlePlanner> plan(BattleGame& b, uint8_t resumed) {
        auto planner = std::make_unique<BattlePlanner>(b);
        EXPECT_TRUE(planner->openingPlan(2, resumed));
        return planner;
    }
    // The type the opening gives a top command that withdraws.
    static constexpr OrderType Withdrawal = OrderWithdrawShort;
    Formation* north = nullptr;
    Formation* south = nullptr;
};

// The save keeps the withdrawal as the battle has it, so the battle loaded from it, planned
// again as every resumed battle is, goes on as the battle played on from the moment of the
// save and planned again alike: the same posture and the same hash after every pass.
TEST_F(WithdrawalTest, ABattleSavedAfterTheWithdrawalResumesAsTheUnbrokenBattle) {
    LinkTestEnvironment env;  // the link's tick timer; the files stay where the campaign put them
    std::filesystem::current_path(scratch_.path());
    for (uint32_t seed : {1862u, 1863u}) {
        SCOPED_TRACE(seed);
        if (seed != 1862u) {
            TearDown();
            SetUp();
            std::filesystem::current_path(scratch_.path());
        }
        options.seedGenerators(seed);
        fought->drivenPlanners[1] = plan(*fought, 0);
        ASSERT_FALSE(static_cast<BattlePlanner&>(*fought->drivenPlanners[1]).hasFlag(PlannerAttacking));
        ASSERT_EQ(south->destinationOrder.type, Withdrawal);
        ScriptedCommander attack({{Morning + 3000, 1, {1}, OrderAttack, {40000, 5000}}}, false);
        playPasses(*fought, attack, 20);
        fought->effectObjects = std::make_unique<SceneryGrid>();
        saveBattle("withdrawn.sav", *fought);
        EXPECT_EQ(south->destinationOrder.type, Withdrawal) << "the save changes nothing of the battle";
        ScriptedCommander resumedAttack = attack;

        // Played on from here, planned again as a loaded battle is planned; the first plan stays
        // with the battle, as it stays with the game's to its end.
        const std::unique_ptr<PlannerCalls> first = std::move(fought->drivenPlanners[1]);
        std::unique_ptr<BattlePlanner> again = plan(*fought, 1);
        const int8_t posture = again->posture;
        fought->drivenPlanners[1] = std::move(again);
        const std::vector<uint64_t> onwards = playPasses(*fought, attack, 100);
        ASSERT_EQ(onwards.size(), 100u);

        options.seedGenerators(99);
        SavedBattleLoad load;
        {
            ChunkReader reader("withdrawn.sav", AnyChunkFile);
            load.read(reader, reader.fileType());
        }
        BattleGame& resumed = *load.battle();
        EXPECT_EQ(pathOf(*resumed.sides, 2, {1})->destinationOrder.type, Withdrawal);
        std::unique_ptr<BattlePlanner> planner = plan(resumed, 1);
        EXPECT_EQ(planner->posture, posture);
        resumed.drivenPlanners[1] = std::move(planner);
        EXPECT_EQ(playPasses(resumed, resumedAttack, 100), onwards);
        resumed.drivenPlanners[1].reset();
    }
}

// The campaign's outcome reads the withdrawal: the initiative of the side whose top command
// withdrew is reckoned from the withdrawal's order, and the outcome then gives that command its
// order after the battle (a hold, in a battle without losses).
TEST_F(WithdrawalTest, TheOutcomeReadsTheWithdrawalAndGivesItsOwnOrderAfter) {
    const BattleLoopRunner run = [&](BattleGame& b, uint8_t) {
        std::unique_ptr<BattlePlanner> planner = plan(b, 0);
        EXPECT_EQ(south->destinationOrder.type, Withdrawal);
        // The loop gives the lent commands back when it returns, before the outcome.
        planner->returnLentCommands();
        EXPECT_EQ(south->destinationOrder.type, Withdrawal);
        return BattleNightfall;
    };
    ResolutionContext context;
    context.encounter = encounter.get();
    south->destinationOrder.type = Withdrawal;
    const int32_t withdrawing = initiativeValue(context, 2);
    south->destinationOrder.type = OrderAdvance;
    ASSERT_LT(withdrawing, initiativeValue(context, 1)) << "withdrawing, the south has the lesser initiative";
    ASSERT_GT(initiativeValue(context, 2), initiativeValue(context, 1)) << "advancing, the greater";

    BattleOutcome outcome;
    EXPECT_EQ(fightBattle(*fought, encounter.get(), 0, run, &fought->startTotals, &outcome), BattleNightfall);
    EXPECT_EQ(outcome.viewpointSide, 1);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(south->destinationOrder.type, OrderHold);
    EXPECT_EQ(south->destinationOrder.point, south->position);
}

// A state of play that does not fit the battle's units is refused before anything changes.
TEST_F(CampaignBattleTest, AStateOfPlayThatDoesNotFitTheBattleIsRefusedAndChangesNothing) {
    FormationUnit* first = unitOf(pathOf(*fought->sides, 1, {1}));
    ASSERT_NE(first, nullptr);
    first->reached = GameTime(900, Morning);
    const std::vector<uint8_t> good = encodeBattlePlay(*fought);
    // Version, generator (6), cursor (4), the two absent marks, the unit count, then the first
    // unit: its reference, kind, flags, reached (6), two bytes and three references, its queue
    // count.
    const size_t queueCount = 1 + 6 + 4 + 2 + 4 + 4 + 1 + 1 + 6 + 2 + 12;
    struct Case {
        const char* what;
        size_t at;
        int value;  // -1: the record cut there
    };
    const Case cases[] = {
        {"version", 0, 2},          {"absent mark", 11, 2},       {"unit count", 13, 200},
        {"another unit", 17, 0x7F}, {"queue past the limit", queueCount, 65}, {"cut short", good.size() - 1, -1},
        {"a byte more", good.size(), 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.value < 0) bad.resize(c.at);
        else if (c.at == bad.size()) bad.push_back(uint8_t(c.value));
        else bad[c.at] = uint8_t(c.value);
        first->reached = GameTime(901, 0);
        EXPECT_NE(errorOf([&] { decodeBattlePlay(bad, *fought); }).find("(state of play)"), std::string::npos) << c.what;
        EXPECT_EQ(first->reached.day, 901) << c.what;
    }
    decodeBattlePlay(good, *fought);
    EXPECT_EQ(first->reached.day, 900);
    EXPECT_EQ(encodeBattlePlay(*fought), good);
}

TEST_F(CampaignBattleTest, ACampaignBattleWithoutItsWorkFileIsAFailedSaveThatKeepsTheOldFile) {
    saveBattle("campaign.sav", *fought);
    const std::vector<uint8_t> before = fileBytes("campaign.sav");
    std::filesystem::remove(platform::hostPath(campaign->workFilePath.c_str()));
    EXPECT_NE(errorOf([&] { saveBattle("campaign.sav", *fought); }).find("work file is missing"), std::string::npos);
    EXPECT_EQ(fileBytes("campaign.sav"), before);
}

} // namespace
