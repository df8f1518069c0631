/*
 * These tests check how a campaign game keeps its clock, date and victory accounting, and how it
 * builds, loads and parks its world. The fixture writes a language file with month names, a 2x2
 * terrain file and the small scenario as gamedata/start.cam, then seeds the generators with 1861,
 * so opponent choices can be predicted with a copy of the generator. Checks cover the starting
 * state, the tick-driven clock and its caps, morning, early and final verdicts from shares of
 * points, the balance byte, new and loaded worlds, deterministic daily passes, map item order,
 * stuck-unit reports, and the work file that empties the world during a battle and refills it.
 * TearDown clears the current campaign so none outlives a test.
 */
#include "campaign/game/campaign_game.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "campaign/screens/map_view.h"
#include "framework/core/error.h"
#include "framework/core/tick_timer.h"
#include "framework/sound/music_jukebox.h"
#include "shell/screens/clock_widget.h"
#include "shell/screens/text_panel.h"
#include "tests/campaign/files/scenario_file.h"
#include "tests/campaign/world/scenario_fixture.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/files/terrain_writer.h"
#include "data/texts/names.h"

using namespace world_test;

namespace {

// Centiseconds in an hour, the unit of the clock's time of day.
constexpr uint32_t Hours = CentisecondsPerHour;
// The path is given with a forward slash here; the game stores it with a backslash, as one test
// checks.
const char* const WorkFile = "work/workfile.tmp";
const char* const ScenarioFile = "gamedata/start.cam";

// A campaign on the small scenario: months named, a terrain file, the small world written as
// "gamedata\start.cam", a two-player game unless a test says otherwise.
class CampaignGameTest : public DataDirTest {
protected:
    // The language file maps texts::MonthName + m to the month's abbreviation, and
    // resetLanguageForTest makes the game read it again.
    void SetUp() override {
        DataDirTest::SetUp();
        std::map<int, std::string> months;
        const char* const names[12] = {"Jan.", "Feb.", "Mar.", "Apr.", "May", "June",
                                       "July", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."};
        for (int m = 0; m < 12; ++m) months[texts::MonthName + m] = names[m];
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(months)));
        resetLanguageForTest();
        std::filesystem::create_directories("art");
        // A 2x2 terrain file; tests check the world's terrain width of 2 to see it was loaded.
        ASSERT_TRUE(writeHostFile("art/terrmap.ter",
                                  kit::writeTerrainFile(kit::encodeTerrain(2, 2, {7, 7, 7, 3}))));
        std::filesystem::create_directories("gamedata");
        {
            CampaignWorld scenario;
            buildSmallScenario(scenario, true);
            // The data kit gives every port its water node, as the game links them.
            scenario.linkPortsToWaterNodes();
            files_test::writeScenarioFile(ScenarioFile, scenario);
        }
        // A fixed seed makes every random draw in the tests repeatable.
        options.options.seedGenerators(1861);
    }
    void TearDown() override {
        // Clearing the current campaign destroys it, which also removes any work file it left.
        makeCurrentCampaign(nullptr);
        DataDirTest::TearDown();
    }

    // With one player on side, the computer plays the other side; side 1 gives an opponent on side
    // 2.
    void onePlayer(uint8_t side) {
        options.options.players = 1;
        options.options.ownSide = side;
    }

    // refreshDate brings the date fields into line with the new day number, which endOfWar reads.
    static void setDay(CampaignGame& game, uint16_t day, uint8_t month, uint16_t year) {
        game.clock.day = dayNumberOfDate(day, month, year);
        game.refreshDate();
    }
    // The verdicts on the date for each case's points, with the bounds 30 and 80.
    template <class Case>
    static void checkVerdicts(uint16_t day, uint8_t month, uint16_t year, const Case& cases) {
        // Each case sets the points as {csa, usa}, the aggregate's order, and compares endOfWar
        // with the expected verdict for the date given.
        CampaignGame game;
        game.usaLowerBound = 30;
        game.usaUpperBound = 80;
        setDay(game, day, month, year);
        for (const auto& c : cases) {
            game.points = {c.csa, c.usa};
            EXPECT_EQ(game.endOfWar(), c.expected) << c.usa << " " << c.csa;
        }
    }

    WorldOptions options;
};

TEST_F(CampaignGameTest, ANewCampaignStartsAtNightOnTheTwelfthOfApril1861) {
    CampaignGame game;
    EXPECT_EQ(game.flags, CampaignNight);
    EXPECT_EQ(game.clock.day, CampaignStartDay);
    // The campaign starts at 20 hours, night, which is why the flags hold CampaignNight.
    EXPECT_EQ(game.clock.timeOfDay, 20 * Hours);
    EXPECT_EQ(game.date.dayOfMonth, 12);
    // Months are counted from zero: 3 is April, matching "Apr." at names[3].
    EXPECT_EQ(game.date.month, 3);
    EXPECT_EQ(game.date.year, 1861);
    EXPECT_STREQ(game.date.monthAbbreviation, "Apr.");
    EXPECT_EQ(game.date.hour, 20);
    EXPECT_EQ(game.clock.rate, GameClock::rateForPace(0));
    EXPECT_EQ(game.firstAdvance, 1);
    EXPECT_EQ(game.showAllWaterNodes, 0);
    EXPECT_EQ(game.viewState.mode, 0);
    EXPECT_EQ(game.viewState.centre, at(1200, 850));
    EXPECT_EQ(game.world, nullptr);
    EXPECT_EQ(game.opponent, nullptr);
    EXPECT_EQ(game.mapView, nullptr);
    EXPECT_TRUE(game.workFilePath.empty());
    EXPECT_EQ(game.points.usa, 0);
    EXPECT_EQ(game.points.csa, 0);
    EXPECT_EQ(game.balance, 0);
    // Without a screen there is nothing to put the status bar and side panel on.
    EXPECT_EQ(game.statusBar, nullptr);
    EXPECT_EQ(game.sidePanel, nullptr);
}

TEST_F(CampaignGameTest, TheMusicPausesForTheCampaignUnlessMemoryIsPlentiful) {
    MusicJukebox jukebox;
    options.options.jukebox = &jukebox;
    // With memory15 at 0 a live game pauses the jukebox once, and with 1 it does not; after the
    // game goes, the count returns to 0 either way.
    for (uint8_t plenty : {0, 1}) {
        options.options.memory15 = plenty;
        {
            CampaignGame game;
            EXPECT_EQ(jukebox.pauseCount(), plenty ? 0 : 1);
        }
        EXPECT_EQ(jukebox.pauseCount(), 0);
    }
    options.options.jukebox = nullptr;
}

TEST_F(CampaignGameTest, TheOrdersClockStepsFromTheTickWithAStallCappedAtTenSeconds) {
    TickTimer timer;
    // The timer starts at tick 5000, and the first advance at 9000 counts nothing, showing that
    // the first step only takes the tick as its starting point.
    timer.tick = 5000;
    CampaignGame game;
    ClockWidget widget(nullptr, Point(0, 0), &game.date, false);
    game.clockWidget = &widget;
    // second is the clock time worth one second of ticks, the unit the later checks add.
    const uint32_t second = game.clock.ticksToCentiseconds(TicksPerSecond);
    ASSERT_GT(second, 0u);

    // The first step counts nothing, however long it has been.
    timer.tick = 9000;
    game.advanceClockByTicks();
    EXPECT_EQ(game.clock.timeOfDay, 20 * Hours);
    EXPECT_EQ(game.firstAdvance, 0);

    // Clearing the widget's flags lets needsRedraw show that this advance asked for a redraw.
    widget.flags = 0;
    timer.tick += TicksPerSecond;
    game.advanceClockByTicks();
    EXPECT_EQ(game.clock.timeOfDay, 20 * Hours + second);
    EXPECT_TRUE(widget.needsRedraw());

    // Thirty seconds of stall count ten.
    timer.tick += 30 * TicksPerSecond;
    game.advanceClockByTicks();
    // Thirty seconds of ticks add only ten seconds' worth of clock time.
    EXPECT_EQ(game.clock.timeOfDay, 20 * Hours + second + game.clock.ticksToCentiseconds(10 * TicksPerSecond));
    EXPECT_EQ(game.date.hour, game.clock.timeOfDay / Hours);

    // The tick counter's wrap is a small step, not a stall.
    timer.tick = -40;
    game.advanceClockByTicks();
    const uint32_t before = game.clock.timeOfDay;
    timer.tick = 40;
    game.advanceClockByTicks();
    EXPECT_EQ(game.clock.timeOfDay, before + second);
    // None of these steps reached seven o'clock, so night remains.
    EXPECT_EQ(game.flags, CampaignNight);
}

TEST_F(CampaignGameTest, ANightStepThatPassesSevenStopsThereAndEndsTheNight) {
    TickTimer timer;
    CampaignGame game;
    game.firstAdvance = 0;
    game.clock.day = 468;
    // With 100 centiseconds to seven and five seconds of ticks, the step stops at exactly 7:00 on
    // the same day and clears the night flag.
    game.clock.timeOfDay = 7 * Hours - 100;
    timer.tick = int32_t(game.lastTick) + 5 * TicksPerSecond;
    game.advanceClockByTicks();
    EXPECT_EQ(game.clock.day, 468);
    EXPECT_EQ(game.clock.timeOfDay, 7 * Hours);
    EXPECT_EQ(game.date.hour, 7);
    EXPECT_EQ(game.date.minute, 0);
    EXPECT_EQ(game.flags & CampaignNight, 0);
}

TEST_F(CampaignGameTest, MorningIsSevenOClockOfTheNextDayAfterEvening) {
    CampaignGame game;
    // Starting in the evening, morning moves to the next day, the 13th, at seven.
    game.startMorning();
    EXPECT_EQ(game.clock.day, CampaignStartDay + 1);
    EXPECT_EQ(game.clock.timeOfDay, 7 * Hours);
    EXPECT_EQ(game.date.dayOfMonth, 13);
    EXPECT_EQ(game.flags & CampaignNight, 0);
    // From three o'clock, morning stays on the same day and only sets the time to seven.
    game.clock.timeOfDay = 3 * Hours;
    game.startMorning();
    EXPECT_EQ(game.clock.day, CampaignStartDay + 1);
    EXPECT_EQ(game.clock.timeOfDay, 7 * Hours);
}

TEST_F(CampaignGameTest, TheEarlyVictoryBoundsComeFromTheStartingShares) {
    struct Case {
        uint8_t setting;
        uint8_t players, ownSide;
        uint8_t lower, upper;
    } cases[] = {
        {0, 2, 1, 30, 80},   // USA 60 percent, factor 50
        {4, 2, 1, 19, 87},   // factor 33 for both
        {0, 1, 1, 30, 87},   // the player as side 1: the USA's upper bound uses 33
        {0, 1, 2, 19, 80},   // as side 2: the lower bound does
        {2, 1, 1, 25, 87},
    };
    for (const Case& c : cases) {
        // Each case sets the victory realism, the number of players and the side, which together
        // choose the bounds.
        options.options.realism[RealismVictory].set(c.setting);
        options.options.players = c.players;
        options.options.ownSide = c.ownSide;
        CampaignGame game;
        game.world = std::make_unique<CampaignWorld>();
        buildSmallScenario(*game.world, false);
        game.computeVictoryShares();
        // Norfolk, which nobody holds, counts for the USA.
        EXPECT_EQ(game.points.usa, 24 * 16);
        EXPECT_EQ(game.points.csa, 16 * 16);
        EXPECT_EQ(game.usaLowerBound, c.lower) << int(c.setting) << int(c.players) << int(c.ownSide);
        EXPECT_EQ(game.usaUpperBound, c.upper) << int(c.setting) << int(c.players) << int(c.ownSide);
        // The balance is usa*256 over the total, rounded: (384*256 + 320) / 640 = 98624 / 640 =
        // 154.
        EXPECT_EQ(game.balance, (384 * 256 + 320) / 640);
    }
}

TEST_F(CampaignGameTest, WithoutAnyPointsTheSharesDivideByNothingAndNobodyWinsEarly) {
    CampaignGame game;
    game.world = std::make_unique<CampaignWorld>();
    // A world with a single place and no points gives a total of zero.
    addPlace(*game.world, "Nowhere", 2);
    game.computeVictoryShares();
    // With nothing to divide, the bounds open to 0 and 100 and the balance sits at 128, the
    // middle, so no early verdict can come.
    EXPECT_EQ(game.usaLowerBound, 0);
    EXPECT_EQ(game.usaUpperBound, 100);
    EXPECT_EQ(game.balance, 128);
    setDay(game, 1, 5, 1862);
    EXPECT_EQ(game.endOfWar(), std::nullopt);
}

TEST_F(CampaignGameTest, TheWarEndsOnTheLastDayByTheRatioOfPoints) {
    struct Case {
        int32_t usa, csa;
        WarEnd expected;
    } cases[] = {
        {3000, 1000, {1, WarEndDecisive}},
        {1900, 1000, {1, WarEndNarrow}},
        {1000, 1000, {1, WarEndNarrow}},
        {0, 1000, {2, WarEndDecisive}},
        {999, 1000, {2, WarEndNarrow}},
        {500, 0, {1, WarEndDecisive}},
        // A total below zero is nothing left, never a huge unsigned number.
        {3000, -200, {1, WarEndDecisive}},
        {-100, 500, {2, WarEndDecisive}},
    };
    // Day 8, month 10, 1864 is the last day: 3000 to 1000 is decisive for side 1; 1900 to 1000 and
    // a tie are narrow for side 1; 999 to 1000 is narrow for side 2.
    checkVerdicts(8, 10, 1864, cases);
    // The day before, the same points go on.
    struct Before {
        int32_t usa, csa;
        std::optional<WarEnd> expected;
    } before[] = {{1900, 1000, std::nullopt}};
    // One day earlier, the same 1900 to 1000 gives no verdict.
    checkVerdicts(7, 10, 1864, before);
}

TEST_F(CampaignGameTest, ASideEndsTheWarEarlyWhenTheUsaShareReachesABound) {
    struct Case {
        int32_t usa, csa;
        std::optional<WarEnd> expected;
    } cases[] = {
        {300, 700, WarEnd{2, WarEndEarly}},
        {310, 690, std::nullopt},
        {790, 210, std::nullopt},
        {800, 200, WarEnd{1, WarEndEarly}},
        {700, -100, WarEnd{1, WarEndEarly}},
        {-50, 100, WarEnd{2, WarEndEarly}},
        {-50, -100, std::nullopt},
    };
    // With bounds 30 and 80, a USA share of 300 in 1000 (30) ends the war for side 2 and 800 in
    // 1000 ends it for side 1, while 31 and 79 go on; a negative total counts as nothing.
    checkVerdicts(3, 6, 1863, cases);
}

TEST_F(CampaignGameTest, TheBalanceNeverWraps) {
    struct Case {
        int32_t usa, csa;
        int balance;
    } cases[] = {{384, 256, 154}, {1000, 0, 255}, {0, 1000, 0}, {-300, 100, 0}, {300, -100, 255}, {0, 0, 128},
                 {1, 1, 128}};
    // Worked: 384 and 256 give 154, one side with nothing gives 0 or 255, and 1 to 1 gives 128;
    // negative points clamp instead of wrapping.
    for (const Case& c : cases) EXPECT_EQ(CampaignGame::balanceOf({c.csa, c.usa}), c.balance) << c.usa << " " << c.csa;
}

TEST_F(CampaignGameTest, ANewWorldHoldsTheScenarioAndInOnePlayerGamesTheOpponent) {
    {
        CampaignGame game;
        // In a two-player game the new world loads the scenario with ports linked and no opponent,
        // and the upper bound is 80.
        game.createNewWorld();
        ASSERT_NE(game.world, nullptr);
        EXPECT_EQ(game.world->places.count(), SmallPlaceCount);
        EXPECT_EQ(game.world->terrain.width(), 2);
        EXPECT_TRUE(game.world->places.at(Richmond)->typeFlags & PlaceShipyard);  // ports linked
        EXPECT_EQ(game.opponent, nullptr);
        EXPECT_EQ(game.points.usa, 384);
        EXPECT_EQ(game.usaUpperBound, 80);
    }
    onePlayer(1);
    // A copy of the generator predicts the opponent's personality, next() % 5 + 7, which lies from
    // 7 to 11.
    Random copy = options.options.random1;
    CampaignGame game;
    game.createNewWorld();
    ASSERT_NE(game.opponent, nullptr);
    EXPECT_EQ(game.opponent->side, 2);
    EXPECT_EQ(game.opponent->personality, copy.next() % 5 + 7);
    EXPECT_EQ(game.opponent->forces.armyMask, 1);
    EXPECT_EQ(game.opponent->world, game.world.get());
    // In a one-player game on side 1, the USA's upper bound becomes 87.
    EXPECT_EQ(game.usaUpperBound, 87);
}

TEST_F(CampaignGameTest, TwoRunsOfOneSeedHashAlikeDayAfterDay) {
    onePlayer(2);
    // Each run reseeds and sets its realism settings, then hashes the campaign at the start and
    // after each of three days of morning, preparation, daily pass and evening.
    auto run = [&](uint32_t seed) {
        options.options.seedGenerators(seed);
        options.options.realism[RealismAttrition].set(2);
        options.options.realism[RealismFatigue].set(2);
        options.options.realism[RealismCommand].set(1);
        CampaignGame game;
        game.createNewWorld();
        std::vector<uint64_t> hashes{campaignHash(game)};
        for (int day = 0; day < 3; ++day) {
            game.startMorning();
            game.world->prepareDay(game.clock, [](const char*, const char*) {}, nullptr);
            game.world->dailyPass(game.date.month);
            game.clock.setTimeOfDay(EveningTime);
            hashes.push_back(campaignHash(game));
        }
        return hashes;
    };
    const std::vector<uint64_t> first = run(7), second = run(7);
    // Equal seeds give equal hashes, and each day's hash differs from the day before, so the pass
    // both changes the world and does so deterministically.
    EXPECT_EQ(first, second);
    for (size_t i = 1; i < first.size(); ++i) EXPECT_NE(first[i], first[i - 1]) << i;
}

TEST_F(CampaignGameTest, LoadedCampaignsGetTheirWorldAndAnOpponentThatDrawsNothing) {
    onePlayer(1);
    Random copy = options.options.random1;
    CampaignGame battle;
    // A battle's world has terrain and an opponent but no places.
    battle.createWorld();
    EXPECT_EQ(battle.world->places.count(), 0);
    EXPECT_EQ(battle.world->terrain.width(), 2);
    ASSERT_NE(battle.opponent, nullptr);

    CampaignGame saved;
    // A world from the start file has the places but no sides, which the saved game supplies.
    saved.createWorldFromStartFile();
    EXPECT_EQ(saved.world->places.count(), SmallPlaceCount);
    EXPECT_EQ(saved.world->sides.first, nullptr);  // the saved game brings the order of battle
    ASSERT_NE(saved.opponent, nullptr);
    // Creating these worlds draws nothing from the generator, as the copy still matches.
    EXPECT_EQ(options.options.random1.next(), copy.next());

    // As the saved game's reader leaves it: the sides, the opponent's personality, no points.
    addSmallForces(*saved.world);
    saved.opponent->personality = 9;
    saved.opponent->forces.armyMask = 3;
    copy = options.options.random1;
    // resumeAfterLoad returns the balance worked out from the recomputed points: 384 to 256 gives
    // 154.
    EXPECT_EQ(saved.resumeAfterLoad(), 154);
    EXPECT_EQ(saved.points.usa, 384);
    EXPECT_EQ(saved.opponent->personality, 9);
    EXPECT_EQ(saved.opponent->forces.armyMask, 3);
    EXPECT_EQ(saved.opponent->ownRoot, saved.world->sides.find(2));
    // Resuming keeps the loaded personality and army mask, points the opponent at side 2's root,
    // and draws nothing.
    EXPECT_EQ(options.options.random1.next(), copy.next());

    // Points from the file are kept; only the balance is worked out again.
    saved.points = {100, 300};
    saved.balance = 0;
    EXPECT_EQ(saved.resumeAfterLoad(), 192);
    EXPECT_EQ(saved.points.usa, 300);
}

TEST_F(CampaignGameTest, TheMapViewTakesStatesWaterPlacesFormationsAndMarkers) {
    CampaignGame game;
    game.createNewWorld();
    CampaignWorld& w = *game.world;
    Formation* army = w.sides.find(1)->firstChild;
    Formation* corps = army->firstChild;
    // The besieger is the second child of the corps' first child, and the chosen regiment sits
    // three firstChild steps below the corps.
    Formation* besieger = corps->firstChild->childAt(1);
    Regiment* chosen = asRegiment(corps->firstChild->firstChild->firstChild);
    chosen->setSelected(true);
    Formation* southArmy = w.sides.find(2)->firstChild;
    Formation* garrison = southArmy->firstChild->firstChild->firstChild;
    auto* marker = new OrderMarker(at(5, 5));
    game.orderMarkers.append(marker);

    std::vector<MapItem*> items;
    // With true, the items come as states, water nodes, places, then formations and the order
    // marker.
    game.forEachMapItem(true, [&](MapItem* item) { items.push_back(item); });
    std::vector<MapItem*> expected;
    for (const auto& s : w.states) expected.push_back(s.get());
    for (const auto& n : w.waterNetwork.nodes) expected.push_back(n.get());
    for (const auto& p : w.places) expected.push_back(p.get());
    // Children before parents: the selected regiment, the independent besieger, the army.
    expected.insert(expected.end(), {chosen, besieger, army, garrison, southArmy, marker});
    EXPECT_EQ(items, expected);

    items.clear();
    game.forEachMapItem(false, [&](MapItem* item) { items.push_back(item); });
    // Without formations the five formations are left out and the marker still comes last.
    EXPECT_EQ(items.size(), expected.size() - 5);
    EXPECT_EQ(items.back(), marker);

    MapView view(MapWholeView, MapPoint(), Point(486, 331));
    // redrawMapView with no view does nothing; with a view it requests one redraw.
    game.redrawMapView();
    game.mapView = &view;
    game.redrawMapView();
    EXPECT_EQ(view.redrawRequested, 1);
}

TEST_F(CampaignGameTest, AStuckUnitIsReportedToTheOpponentOnly) {
    CampaignGame twoPlayers;
    twoPlayers.createNewWorld();
    // In a two-player game there is no opponent to tell, so the report returns 0.
    EXPECT_EQ(twoPlayers.reportStuckUnit(twoPlayers.world->sides.find(2)->firstChild), 0);

    onePlayer(1);
    CampaignGame game;
    game.createNewWorld();
    Formation* computers = game.world->sides.find(2)->firstChild;
    computers->aiState->task = AiTaskSeize;
    // Only a formation of the computer's own side is reported: its task is reset to AiTaskNone and
    // the call returns 1.
    EXPECT_EQ(game.reportStuckUnit(computers), 1);
    EXPECT_EQ(computers->aiState->task, AiTaskNone);
    EXPECT_EQ(game.reportStuckUnit(game.world->sides.find(1)->firstChild), 0);
}

TEST_F(CampaignGameTest, ABattleSavesTheCampaignToTheWorkFileAndRestoresIt) {
    CampaignGame game;
    game.createNewWorld();
    CampaignWorld& w = *game.world;
    // Changes since the scenario began, which only the work file remembers.
    w.places.at(Norfolk)->changeOwner(1, game.points);
    w.places.at(Cincinnati)->stores()->amount[1] = 77;
    w.states.at(0)->nextRegimentNumber = 12;
    w.waterNetwork.nodes[2]->ships.ships[3] = 4;
    w.encounters.append(std::make_unique<Encounter>(at(3, 3), game.clock, EncounterBattle));
    game.clock.add(5 * Hours);
    // The balance comes back worked out from the points, as after a load.
    game.balance = CampaignGame::balanceOf(game.points);
    const uint64_t before = campaignHash(game);
    Formation* garrison = w.places.at(Richmond)->garrison;
    Formation* besieger = w.places.at(Norfolk)->besieger;
    ASSERT_NE(garrison, nullptr);
    ASSERT_NE(besieger, nullptr);

    // saveWorkFile returns the world and leaves it holding only side trees, terrain and
    // encounters.
    EXPECT_EQ(game.saveWorkFile(w.encounters.first()), &w);
    EXPECT_TRUE(std::filesystem::exists(WorkFile));
    EXPECT_EQ(game.workFilePath, "work\\workfile.tmp");
    // Only the side trees, the terrain and the encounters are left.
    EXPECT_EQ(w.places.count(), 0);
    EXPECT_EQ(w.states.count(), 0);
    EXPECT_TRUE(w.railLinks.empty());
    EXPECT_EQ(w.buildQueue.count(), 0);
    EXPECT_EQ(w.waterNetwork.nodeCount(), 0);
    EXPECT_EQ(w.encounters.count(), 1);
    EXPECT_EQ(w.terrain.width(), 2);
    // The garrison loses its place pointer but keeps Richmond's id in savedPlace and is flagged
    // FormationSavedLinks for the restore.
    EXPECT_EQ(garrison->place, nullptr);
    EXPECT_EQ(garrison->savedPlace, Richmond);
    EXPECT_TRUE(garrison->flags & FormationSavedLinks);

    // The battle's result moves points while the campaign is in the file.
    game.points.usa += 160;
    game.points.csa -= 160;
    // Restoring deletes the file, clears the path, relinks garrison and besieger, and keeps the
    // points the battle moved.
    game.restoreWorkFile();
    EXPECT_FALSE(std::filesystem::exists(WorkFile));
    EXPECT_TRUE(game.workFilePath.empty());
    EXPECT_EQ(w.places.at(Richmond)->garrison, garrison);
    EXPECT_EQ(w.places.at(Norfolk)->besieger, besieger);
    EXPECT_EQ(garrison->place, w.places.at(Richmond));
    EXPECT_EQ(w.places.at(Norfolk)->owner(), 1);
    EXPECT_EQ(game.points.usa, 384 + 80 + 160);
    EXPECT_EQ(game.balance, CampaignGame::balanceOf(game.points));
    // Undoing the battle's points and recomputing the balance lets the hash match the game as it
    // was before saving.
    game.points.usa -= 160;
    game.points.csa += 160;
    game.balance = CampaignGame::balanceOf(game.points);
    EXPECT_EQ(campaignHash(game), before);

    // Without a work file there is nothing to restore.
    game.restoreWorkFile();
    EXPECT_EQ(w.places.count(), SmallPlaceCount);
}

TEST_F(CampaignGameTest, TheHighestEchelonAttachedToAPlaceHoldsItAgain) {
    CampaignGame game;
    game.createNewWorld();
    CampaignWorld& w = *game.world;
    Facility* richmond = w.places.at(Richmond);
    Formation* brigade = richmond->garrison;
    Formation* division = brigade->parent;
    // The division stands in the place as well, without holding it.
    division->place = richmond;
    division->attachment = AttachedGarrison;
    // Links relinked with nothing remembered (a campaign read back from a saved battle) go by
    // the rule.
    saveFormationLinks(w);
    restoreFormationLinks(w);
    // With no links remembered, the highest echelon attached, the division, becomes the garrison,
    // while the brigade keeps its place.
    EXPECT_EQ(richmond->garrison, division);
    EXPECT_EQ(brigade->place, richmond);
    // Around a fought battle the place keeps the garrison it had.
    richmond->garrison = brigade;
    game.saveWorkFile(nullptr);
    game.restoreWorkFile();
    // The restore rebuilt the world's places, so Richmond is looked up again rather than through
    // the old pointer.
    richmond = w.places.at(Richmond);
    EXPECT_EQ(richmond->garrison, brigade);
    EXPECT_EQ(brigade->place, richmond);
    // The division's attachment is undone, leaving the world as the test found it.
    division->place = nullptr;
    division->attachment = AttachedNone;
}

TEST_F(CampaignGameTest, AfterAFoughtBattleEveryPlaceNamesTheGarrisonAndBesiegerItHadBefore) {
    CampaignGame game;
    game.createNewWorld();
    CampaignWorld& w = *game.world;
    Formation* southDivision = w.sides.find(2)->firstChild->firstChild->firstChild;
    Formation* northDivision = w.sides.find(1)->firstChild->firstChild->firstChild;
    // A second southern brigade joins Richmond's garrison and a second northern one the siege
    // of Norfolk: the place names the last to come, not the first in the tree.
    Formation* second = southDivision->childAt(1);
    Formation* first = northDivision->childAt(0);
    second->setIndependent(true);
    first->setIndependent(true);
    attachToPlace(w.places.at(Richmond), second, AttachedGarrison);
    attachToPlace(w.places.at(Norfolk), first, AttachedBesieging);
    // A place whose garrison left while another formation stayed attached names none.
    Facility* emptied = w.places.at(Cincinnati);
    Formation* stays = northDivision->childAt(1);
    ASSERT_NE(stays, nullptr);
    stays->setIndependent(true);
    attachToPlace(emptied, stays, AttachedGarrison);
    emptied->garrison = nullptr;
    struct Slots {
        Formation* garrison;
        Formation* besieger;
    };
    std::vector<Slots> before;
    // Every place's garrison and besieger are recorded by id before the round trip through the
    // work file.
    for (uint16_t id = 0; id < w.places.count(); ++id)
        before.push_back({w.places.find(id)->garrison, w.places.find(id)->besieger});
    const uint64_t hash = campaignHash(game);

    game.saveWorkFile(nullptr);
    game.restoreWorkFile();
    for (uint16_t id = 0; id < w.places.count(); ++id) {
        EXPECT_EQ(w.places.find(id)->garrison, before[id].garrison) << w.places.find(id)->name();
        EXPECT_EQ(w.places.find(id)->besieger, before[id].besieger) << w.places.find(id)->name();
    }
    // The formation left attached to Cincinnati keeps its place even though the place names no
    // garrison.
    EXPECT_EQ(stays->place, w.places.at(Cincinnati));
    EXPECT_EQ(campaignHash(game), hash);
}

TEST_F(CampaignGameTest, AWorkFileThatDoesNotFitIsAnError) {
    CampaignGame game;
    game.createNewWorld();
    game.saveWorkFile(nullptr);
    // The scenario changed under the campaign: one place fewer than the work file has.
    CampaignWorld scenario;
    buildSmallStatics(scenario);
    kit::ScenarioStatics statics = files_test::staticsOf(scenario);
    // One place fewer, with the rail links cleared and Richmond's link count zeroed, so the
    // shorter statics still agree among themselves.
    statics.places.pop_back();
    statics.railLinks.clear();
    statics.places[Richmond].railLinkCount = 0;
    files_test::writeScenarioFile(ScenarioFile, statics, scenario);
    // The work file has more places than the rewritten scenario, and restoring it throws.
    EXPECT_THROW(game.restoreWorkFile(), Error);
}

TEST_F(CampaignGameTest, TheCurrentCampaignIsReplacedAndTheOldOneGoes) {
    auto first = std::make_unique<CampaignGame>();
    first->createNewWorld();
    first->saveWorkFile(nullptr);
    CampaignGame* firstRaw = first.get();
    // makeCurrentCampaign takes the game, and currentCampaign then points at it.
    makeCurrentCampaign(std::move(first));
    EXPECT_EQ(currentCampaign, firstRaw);
    ASSERT_TRUE(std::filesystem::exists(WorkFile));

    auto second = std::make_unique<CampaignGame>();
    CampaignGame* secondRaw = second.get();
    // Replacing the current campaign destroys the first, and its work file is deleted with it.
    makeCurrentCampaign(std::move(second));
    EXPECT_EQ(currentCampaign, secondRaw);
    // The first campaign was destroyed, and its work file with it.
    EXPECT_FALSE(std::filesystem::exists(WorkFile));
    makeCurrentCampaign(nullptr);
    EXPECT_EQ(currentCampaign, nullptr);
}

} // namespace
