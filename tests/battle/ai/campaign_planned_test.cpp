// An encounter of the April 1861 theatre fought from the campaign by two computer sides, headless
// to its end, twice from one seed: the same battle hash after every pass.
#include <array>
#include <memory>
#include <vector>

#include "battle/entries/campaign_battle.h"
#include "campaign/game/campaign_game.h"
#include "campaign/world/campaign_world.h"
#include "campaign/world/encounter.h"
#include "framework/files/language.h"
#include "tests/battle/ai/planner_fixture.h"
#include "tests/battle/game/scripted_battle.h"
#include "tests/campaign/screens/theatre_orders.h"
#include "tests/shell/link/machine_turns.h"

namespace planner_test {
namespace {

// What one side did in the fight, as seen between passes.
struct SideRecord {
    bool ordered = false;  // a unit aimed by its planner or given a control value
    bool fired = false;    // a regiment fired a volley in the pass before
    uint32_t killed = 0;
};

struct CampaignFight {
    PlayedBattle played;
    std::array<SideRecord, 2> sides;
    std::array<int8_t, 2> postures{};
    uint64_t world = 0;  // the campaign's order of battle read back after the fight
    std::array<int, 2> brigadesOnField{};  // after the opening plans
};

class CampaignPlannedTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        currentBattle = nullptr;
        battle.reset();
    }

    // The Union's forces nearest Washington against the Confederacy's nearest Manassas
    // Junction, at five in the afternoon of the war's first day, halfway between; with
    // farCommand the Confederacy's next command joins too, from far off the field.
    static std::unique_ptr<Encounter> theatreEncounter(CampaignGame& game, bool farCommand) {
        CampaignWorld& w = *game.world;
        const Facility* washington = theatre_orders::placeNamed(w, "Washington");
        const Facility* manassas = theatre_orders::placeNamed(w, "Manassas Junction");
        if (!washington || !manassas) return nullptr;
        Formation* north = theatre_orders::nearestBrigade(w, 1, washington->position, {});
        Formation* south = theatre_orders::nearestBrigade(w, 2, manassas->position, {});
        if (!north || !south) return nullptr;
        const GameTime when(game.clock.day, 17 * CentisecondsPerHour);
        auto e = std::make_unique<Encounter>(
            MapPoint{(north->position.x + south->position.x) / 2, (north->position.y + south->position.y) / 2}, when,
            EncounterBattle);
        e->appendParticipant(north->independentAncestor(), when);
        e->appendParticipant(south->independentAncestor(), when);
        std::vector<Formation*> taken{south};
        while (Formation* b = farCommand ? theatre_orders::nearestBrigade(w, 2, manassas->position, taken) : nullptr) {
            if (b->independentAncestor() != south->independentAncestor()) {
                e->appendParticipant(b->independentAncestor(), when);
                break;
            }
            taken.push_back(b);
        }
        return e;
    }

    CampaignFight fight(uint32_t seed, bool farCommand = false) {
        CampaignFight fought;
        options.seedGenerators(seed);
        resetLanguageForTest();
        auto game = std::make_unique<CampaignGame>();
        currentCampaign = game.get();
        game->createNewWorld();
        std::unique_ptr<Encounter> encounter = theatreEncounter(*game, farCommand);
        EXPECT_NE(encounter, nullptr);
        if (!encounter) return fought;
        CampaignWorld* world = game->saveWorkFile(encounter.get());
        const BattleLoopRunner run = [&](BattleGame& b, uint8_t) {
            b.clock.rate = 240;
            for (uint8_t side = 1; side <= 2; ++side) {
                auto planner = std::make_unique<BattlePlanner>(b);
                EXPECT_TRUE(planner->openingPlan(side, 0)) << int(side);
                fought.postures[side - 1] = planner->posture;
                b.drivenPlanners[side - 1] = std::move(planner);
            }
            for (Formation* f : army_test::everyFormation(*b.sides))
                if (const FormationUnit* u = unitOf(f); u && f->level == LevelBrigade && planner::onField(u->position))
                    ++fought.brigadesOnField[size_t(f->side() - 1)];
            const auto watch = [&](BattleLoop&) {
                for (Formation* f : army_test::everyFormation(*b.sides)) {
                    const FormationUnit* u = unitOf(f);
                    if (!u || f->side() < 1 || f->side() > 2) continue;
                    SideRecord& s = fought.sides[size_t(f->side() - 1)];
                    if (u->plannerTarget || (u->control & ControlPlannerValue)) s.ordered = true;
                    if (const RegimentUnit* r = regimentUnitOf(f); r && (r->fired & 1)) s.fired = true;
                }
            };
            fought.played = playToTheEnd(b, watch);
            for (Formation* f : army_test::everyFormation(*b.sides))
                if (const Regiment* r = asRegiment(f); r && f->side() >= 1 && f->side() <= 2)
                    fought.sides[size_t(f->side() - 1)].killed += r->menKilled;
            // The lent commands go back as the game's loop gives them back, before the outcome.
            b.drivenPlanners[0].reset();
            b.drivenPlanners[1].reset();
            return fought.played.result;
        };
        fightCampaignBattle(world, encounter.get(), run);
        game->restoreWorkFile();
        fought.world = sideListHash(game->world->sides);
        currentCampaign = nullptr;
        return fought;
    }

    LinkTestEnvironment env;
};

TEST_F(CampaignPlannedTest, ATheatreEncounterIsFoughtToItsEndAlikeTwice) {
    if (!theatre_orders::copyTheatre(".")) GTEST_SKIP() << "the data tree has not been built";
    // A world and a fight in which both sides close: in many others the two computer sides
    // both hold, or the weaker attacks with the bayonet and never halts to fire.
    const CampaignFight first = fight(1870);
    const CampaignFight second = fight(1870);
    EXPECT_TRUE(first.played.result == BattleNightfall || first.played.result == BattleSideGone)
        << first.played.result << " after " << first.played.passes << " passes";
    EXPECT_EQ(first.played.result, second.played.result);
    EXPECT_EQ(first.played.hashes, second.played.hashes);
    EXPECT_EQ(first.postures, second.postures);
    EXPECT_EQ(first.world, second.world);
    for (size_t side = 0; side < 2; ++side) {
        EXPECT_TRUE(first.sides[side].ordered) << "side " << side + 1;
        EXPECT_TRUE(first.sides[side].fired) << "side " << side + 1;
        EXPECT_GT(first.sides[side].killed, 0u) << "side " << side + 1;
        EXPECT_EQ(first.sides[side].killed, second.sides[side].killed) << "side " << side + 1;
    }
}

// A command of the side far off the field once averaged its corps off it, and the side's part
// on the field was laid out from there: the whole side off the field, the battle over at once.
TEST_F(CampaignPlannedTest, ACommandFarOffLeavesItsSidesOthersOnTheField) {
    if (!theatre_orders::copyTheatre(".")) GTEST_SKIP() << "the data tree has not been built";
    const CampaignFight fought = fight(1861, true);
    EXPECT_GT(fought.brigadesOnField[0], 0);
    EXPECT_GT(fought.brigadesOnField[1], 0);
    EXPECT_GT(fought.played.passes, 100);
}

} // namespace
} // namespace planner_test
