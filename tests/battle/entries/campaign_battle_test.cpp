// The campaign's way into a fought battle: the units deployed from their campaign places, and a
// whole encounter fought headless on the campaign's own formations.
#include "battle/entries/campaign_battle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "battle/game/battle_game.h"
#include "battle/ground/terrain.h"
#include "campaign/world/campaign_world.h"
#include "campaign/world/encounter.h"
#include "framework/core/error.h"
#include "shell/program/game_exceptions.h"
#include "tests/battle/game/scripted_battle.h"
#include "tests/shell/link/machine_turns.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/files/terrain_writer.h"

using namespace battle_test;

namespace {

// The encounter's place on the campaign map: the middle of the second terrain cell each way.
const MapPoint Site{491520, 491520};

MapPoint nearSite(int32_t x, int32_t z) { return {Site.x + x, Site.y + z}; }

class CampaignBattleEntryTest : public BattleTest {
protected:
    void TearDown() override {
        currentBattle = battle.get();
        BattleTest::TearDown();
    }

    // Both armies of the side list in an encounter at the site.
    static std::unique_ptr<Encounter> armiesAtSite(SideList& sides) {
        auto e = std::make_unique<Encounter>(Site, GameTime(900, Morning), EncounterBattle);
        for (uint8_t side = 1; side <= 2; ++side)
            if (SideRoot* root = sides.find(side))
                for (Formation* a = root->firstChild; a; a = a->nextSibling) e->appendParticipant(a, {900, Morning});
        return e;
    }

    LinkTestEnvironment env;
};

TEST_F(CampaignBattleEntryTest, EachSideIsPulledInUntilItsNearestBrigadeStandsAQuarterOfTheFieldOut) {
    SideList sides;
    // Side 1 within the quarter: stays. Side 2 beyond it: pulled in along the line to its
    // nearest brigade, the farther one keeping its distance from it.
    Command north = addCommand(sides, 1, nearSite(-100000, -30000));
    Formation* near1 = addBrigade(sides, north.division, nearSite(-100000, 0), {infantry(), infantry()});
    Formation* far1 = addBrigade(sides, north.division, nearSite(-150000, 20000), {infantry()});
    Command south = addCommand(sides, 2, nearSite(420000, 0));
    Formation* near2 = addBrigade(sides, south.division, nearSite(400000, 0), {infantry(), cavalry()});
    Formation* far2 = addBrigade(sides, south.division, nearSite(450000, 30000), {infantry()});

    BattleGame fought(&sides);
    currentBattle = &fought;
    std::unique_ptr<Encounter> e = armiesAtSite(sides);
    fought.deployCampaignUnits(&sides, e.get());
    EXPECT_EQ(fought.campaignSite.x, Site.x);
    EXPECT_EQ(fought.campaignSite.y, Site.y);

    struct Case {
        Formation* f;
        MapPoint at;
    };
    const Case cases[] = {
        {near1, {-100000, 0}},           {far1, {-150000, 20000}},   {north.army, {-100000, -30000}},
        {near2, {245760, 0}},            {far2, {295760, 30000}},    {south.army, {265760, 0}},
        {south.division, {265760, 0}},
    };
    for (const Case& c : cases) {
        const FormationUnit* u = unitOf(c.f);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->position.x, c.at.x) << int(c.f->level) << " of side " << int(c.f->side());
        EXPECT_EQ(u->position.y, c.at.y) << int(c.f->level) << " of side " << int(c.f->side());
    }
    // A unit made to hold where it stood holds where it now stands.
    EXPECT_EQ(unitOf(south.division)->order.point.x, 265760);
    // Every brigade's regiments stand in its line, moved or not.
    for (Formation* b : {near1, far1, near2, far2})
        for (Regiment* r : regimentsOf(b)) {
            const FormationUnit* ru = unitOf(r);
            ASSERT_NE(ru, nullptr);
            EXPECT_LT(std::abs(ru->position.x - unitOf(b)->position.x) + std::abs(ru->position.y - unitOf(b)->position.y),
                      30000);
        }
    currentBattle = battle.get();
}

TEST_F(CampaignBattleEntryTest, ASideWithoutABrigadeUnitStaysWhereItIs) {
    SideList sides;
    Command north = addCommand(sides, 1, nearSite(-400000, 0));
    addBrigade(sides, north.division, nearSite(-100000, 0), {infantry()});
    // The southern army takes no part but its own command: a unit, and no brigade below it.
    Command south = addCommand(sides, 2, nearSite(400000, 0));
    addBrigade(sides, south.division, nearSite(400000, 0), {infantry()});
    BattleGame fought(&sides);
    currentBattle = &fought;
    auto e = std::make_unique<Encounter>(Site, GameTime(900, Morning), EncounterBattle);
    e->appendParticipant(north.army, {900, Morning});
    fought.campaignSite = Site;
    ASSERT_NE(south.army->createBattleUnit(), nullptr);
    fought.deployCampaignUnits(&sides, e.get());
    EXPECT_EQ(unitOf(south.army)->position.x, 400000);
    EXPECT_EQ(south.division->battleUnit, nullptr);
    // The northern army is farther out than its brigade: only brigades measure the pull.
    EXPECT_EQ(unitOf(north.army)->position.x, -400000);
    currentBattle = battle.get();
}

// A small campaign world: its terrain grid of 3 x 3 cells and a brigade duel around the site.
struct SmallWar {
    CampaignWorld world;
    std::unique_ptr<Encounter> encounter;

    SmallWar() {
        std::filesystem::create_directories("art");
        EXPECT_TRUE(writeHostFile("art/terrmap.ter",
                                  kit::writeTerrainFile(kit::encodeTerrain(3, 3, {7, 7, 3, 7, 7, 7, 3, 7, 7}))));
        world.terrain.load("art\\terrmap.ter");
        Command north = addCommand(world.sides, 1, nearSite(-300000, 0));
        addBrigade(world.sides, north.division, nearSite(-300000, 0), {infantry(600), infantry(500, 2), artillery(120)});
        Command south = addCommand(world.sides, 2, nearSite(60000, 5000));
        Formation* b = addBrigade(world.sides, south.division, nearSite(60000, 5000),
                                  {infantry(550), cavalry(300, 2), infantry(450, 1)});
        b->heading = int16_t(0x8000);
        encounter = std::make_unique<Encounter>(Site, GameTime(900, Morning), EncounterBattle);
        encounter->appendParticipant(north.army, {900, Morning});
        encounter->appendParticipant(south.army, {900, Morning});
    }
};

struct FoughtWar {
    int32_t result = 0;
    BattleOutcome outcome;
    uint64_t field = 0;
    uint64_t sides = 0;
};

FoughtWar fightSmallWar(SmallWar& war) {
    FoughtWar fought;
    ScriptedCommander commander(duelScript(), true);
    const BattleLoopRunner run = [&](BattleGame& b, uint8_t aiFlag) {
        EXPECT_EQ(aiFlag, 0);
        EXPECT_EQ(currentBattle, &b);
        EXPECT_EQ(b.sides, &war.world.sides);
        EXPECT_EQ(b.clock.timeOfDay, Morning);
        fought.field = battlefieldDigest(*b.terrain, *b.fieldObjects);
        b.clock.rate = 240;
        return playToTheEnd(b, [&](BattleLoop& loop) { commander.sendDue(b, loop); }).result;
    };
    fought.result = fightCampaignBattle(&war.world, war.encounter.get(), run, &fought.outcome);
    fought.sides = sideListHash(war.world.sides);
    return fought;
}

TEST_F(CampaignBattleEntryTest, AnEncounterIsFoughtOnTheCampaignsFormationsAndOnlyTheirUnitsGo) {
    currentBattle = nullptr;
    options.seedGenerators(1862);
    SmallWar war;
    const uint32_t menBefore = war.world.sides.find(1)->totalMen() + war.world.sides.find(2)->totalMen();
    const FoughtWar first = fightSmallWar(war);
    EXPECT_GE(first.result, 1);
    EXPECT_LE(first.result, 3);
    EXPECT_EQ(currentBattle, nullptr);
    // The formations stay with the campaign, without battle units, and the fight cost men.
    const std::vector<Formation*> all = army_test::everyFormation(war.world.sides);
    EXPECT_EQ(all.size(), 2u * 8);
    for (Formation* f : all) EXPECT_EQ(f->battleUnit, nullptr);
    EXPECT_LT(war.world.sides.find(1)->totalMen() + war.world.sides.find(2)->totalMen(), menBefore);
    EXPECT_GT(first.outcome.killedSide1 + first.outcome.killedSide2, 0);

    // The same war from the same seed: the same field, fight and outcome.
    options.seedGenerators(1862);
    SmallWar again;
    const FoughtWar second = fightSmallWar(again);
    EXPECT_EQ(second.field, first.field);
    EXPECT_EQ(second.result, first.result);
    EXPECT_EQ(second.sides, first.sides);
    EXPECT_EQ(second.outcome.result, first.outcome.result);
    EXPECT_EQ(second.outcome.killedSide1, first.outcome.killedSide1);
}

TEST_F(CampaignBattleEntryTest, EveryWayOutOfACampaignBattleTakesTheBattleAndOnlyItsUnits) {
    // An error while the view opens or while the battle is fought, and the player abandoning
    // the game from the battle.
    struct Case {
        const char* name;
        bool inView;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"an error opening the view", true, [] { throw Error::format("art\\battle.spr is missing"); }},
        {"an error in the battle", false, [] { throw Error::format("Out of Memory!"); }},
        {"the game abandoned", false, [] { throw AbandonGame(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        currentBattle = nullptr;
        options.seedGenerators(1862);
        SmallWar war;
        const size_t formations = army_test::everyFormation(war.world.sides).size();
        CampaignBattleSteps steps;
        BattleGame* fought = nullptr;
        if (c.inView) steps.openView = [&](BattleGame&) { c.leave(); };
        steps.fight = [&](BattleGame& b, Encounter*) {
            fought = &b;
            EXPECT_EQ(currentBattle, &b);
            // The units were deployed before the fight.
            EXPECT_NE(war.encounter->firstParticipant->formation->battleUnit, nullptr);
            c.leave();
            return int32_t(1);
        };
        bool thrown = false;
        try {
            fightCampaignBattle(&war.world, war.encounter.get(), steps);
        } catch (const Error&) {
            thrown = true;
        } catch (const AbandonGame&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        EXPECT_EQ(fought == nullptr, c.inView);
        EXPECT_EQ(currentBattle, nullptr);
        const std::vector<Formation*> all = army_test::everyFormation(war.world.sides);
        EXPECT_EQ(all.size(), formations);
        for (Formation* f : all) EXPECT_EQ(f->battleUnit, nullptr);
    }
}

} // namespace
