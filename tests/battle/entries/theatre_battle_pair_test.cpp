// A battle of the campaign in the April 1861 theatre, fought headless on both machines of the
// linked pair over a medium that loses, repeats and delays frames: each machine puts its world
// into the work file, fights the encounter by scripted orders for its own side, reads the world
// back with the battle's victory points. Both machines end with the same world, on two runs over
// media of other faults, and so does a run in which both save the battle (type 5) in the middle,
// leave it and play it on from their files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/entries/campaign_battle.h"
#include "battle/files/saved_battles.h"
#include "battle/game/battle_loop.h"
#include "battle/game/battle_messages.h"
#include "campaign/army/side_list.h"
#include "campaign/game/battle_services.h"
#include "campaign/game/campaign_game.h"
#include "campaign/world/campaign_world.h"
#include "campaign/world/encounter.h"
#include "framework/core/tick_timer.h"
#include "framework/files/chunk_file.h"
#include "tests/battle/battle_fixture.h"
#include "tests/battle/game/scripted_battle.h"
#include "tests/campaign/screens/theatre_orders.h"
#include "tests/shell/link/link_pair.h"

namespace {

constexpr uint32_t EncounterHour = 17;
constexpr int32_t TicksAPass = 8;
constexpr int SavePass = 120;

// An order of the script: so long after the battle began, the side's participant gets it.
struct TheatreOrder {
    uint32_t after;
    uint8_t side;
    int8_t type;
    MapPoint target;
};

const std::vector<TheatreOrder>& script() {
    static const std::vector<TheatreOrder> orders = {
        {3000, 1, 2, {0, 0}},
        {6000, 2, 1, {0, 0}},
        {90000, 2, 2, {-20000, 0}},
        {300000, 1, 0, {40000, 20000}},
    };
    return orders;
}

struct Machine {
    std::unique_ptr<CampaignGame> game;
    std::unique_ptr<SavedBattleLoad> load;
    CampaignGame* campaign = nullptr;  // current on this machine
    BattleGame* battle = nullptr;      // current on this machine
    uint32_t participants[2] = {NoReference, NoReference};
    size_t nextOrder = 0;
    int passes = 0;
    int32_t result = 0;
    BattleOutcome outcome;
    uint64_t world = 0;
    uint32_t killed = 0;
};

// The Union's forces nearest Washington and the Confederacy's nearest Manassas Junction meet at
// five in the afternoon of the war's first day, halfway between.
std::unique_ptr<Encounter> theatreEncounter(CampaignGame& game, Machine& m) {
    CampaignWorld& w = *game.world;
    const Facility* washington = theatre_orders::placeNamed(w, "Washington");
    const Facility* manassas = theatre_orders::placeNamed(w, "Manassas Junction");
    if (!washington || !manassas) return nullptr;
    Formation* north = theatre_orders::nearestBrigade(w, 1, washington->position, {});
    Formation* south = theatre_orders::nearestBrigade(w, 2, manassas->position, {});
    if (!north || !south) return nullptr;
    const GameTime when(game.clock.day, EncounterHour * CentisecondsPerHour);
    const MapPoint site{(north->position.x + south->position.x) / 2, (north->position.y + south->position.y) / 2};
    auto e = std::make_unique<Encounter>(site, when, EncounterBattle);
    Formation* sides[2] = {north->independentAncestor(), south->independentAncestor()};
    for (int s = 0; s < 2; ++s) {
        e->appendParticipant(sides[s], when);
        m.participants[s] = encodeUnitRef(w.sides, sides[s]);
    }
    return e;
}

// The script's orders that have fallen due, this machine's own side's sent over the link.
void sendDue(Machine& m, BattleGame& battle) {
    const std::vector<TheatreOrder>& orders = script();
    for (; m.nextOrder < orders.size(); ++m.nextOrder) {
        const TheatreOrder& o = orders[m.nextOrder];
        if (EncounterHour * CentisecondsPerHour + o.after > battle.clock.timeOfDay) break;
        if (o.side != gameOptions->ownSide) continue;
        if (Formation* f = decodeUnitRef(*battle.sides, m.participants[o.side - 1]))
            sendBattleOrder(battle, *f, OrderType(o.type), o.target);
    }
}

// Passes until the battle ends, or until stopAt passes when it is not 0. Both machines step
// their clocks by the same ticks every pass, as two equally fast machines would: the battle
// then goes alike whatever the medium and whether it was saved and loaded on the way.
int32_t playOn(Machine& m, BattleGame& battle, int stopAt) {
    m.battle = &battle;
    battle.clock.rate = 240;
    HeadlessBattle headless(battle);
    int32_t result = 0;
    while (!headless.loop().closing()) {
        if (stopAt && m.passes == stopAt) return BattleLeftCampaign;
        sendDue(m, battle);
        tickTimer->waitTicks(TicksAPass);
        battle.lastClockTick = gameTickNow() - TicksAPass;
        result = headless.pass();
        ++m.passes;
    }
    m.killed = battle_test::killedOn(*battle.sides);
    return result;
}

struct PairRun {
    std::string errors[2];
    Machine machines[2];
};

void fightInTheTheatre(PairRun& run, uint32_t linkSeed, bool saveInTheMiddle) {
    LinkPair pair(linkSeed);
    pair.faults = {10, 10, 0, 20};
    for (int side = 0; side < 2; ++side)
        if (!theatre_orders::copyTheatre(pair.machine(side).directory)) GTEST_SKIP() << "the data tree has not been built";
    Machine* machines = run.machines;
    pair.onTurn = [machines](int side) {
        currentCampaign = machines[side].campaign;
        currentBattle = machines[side].battle;
    };
    installBattleServices();

    auto script = [&](int side) {
        return [&, side] {
            Machine& m = machines[side];
            pair.machine(side).defaultAnswer = 0;  // keep waiting for the other
            gameOptions->ownSide = uint8_t(side + 1);
            gameOptions->seedGenerators(1861);
            m.game = std::make_unique<CampaignGame>();
            m.campaign = currentCampaign = m.game.get();
            m.game->createNewWorld();
            std::unique_ptr<Encounter> encounter = theatreEncounter(*m.game, m);
            if (!encounter) throw std::runtime_error("no encounter in the theatre");
            CampaignWorld* world = m.game->saveWorkFile(encounter.get());
            const BattleLoopRunner fight = [&m, saveInTheMiddle](BattleGame& b, uint8_t) {
                const int32_t result = playOn(m, b, saveInTheMiddle ? SavePass : 0);
                if (result == BattleLeftCampaign) saveBattle("middle.sav", b);
                return result;
            };
            m.result = fightCampaignBattle(world, encounter.get(), fight, &m.outcome);
            m.battle = nullptr;
            if (m.result != BattleLeftCampaign) {
                m.game->restoreWorkFile();
                raiseBattleCommanderRatings(*m.game->world, *encounter);
            } else {
                // The game goes, and with it what this machine held of the battle; another
                // program start would have seeded the generator afresh.
                encounter.reset();
                m.campaign = currentCampaign = nullptr;
                m.game.reset();
                gameOptions->seedGenerators(99);
                m.load = std::make_unique<SavedBattleLoad>();
                {
                    ChunkReader reader("middle.sav", AnyChunkFile);
                    if (reader.fileType() != CampaignBattleFile) throw std::runtime_error("not a campaign battle");
                    m.load->read(reader, reader.fileType());
                }
                m.campaign = m.load->campaign();
                m.battle = m.load->battle();
                const BattleLoopRunner playOnToTheEnd = [&m](BattleGame& b, uint8_t) { return playOn(m, b, 0); };
                m.result = fightBattle(*m.load->battle(), m.load->encounter(), 0, playOnToTheEnd, &m.load->before(),
                                       &m.outcome);
                m.load->returnToCampaign();
                m.battle = nullptr;
                m.game = m.load->takeCampaign();
                m.load.reset();
            }
            m.game->balance = CampaignGame::balanceOf(m.game->points);
            m.world = campaignHash(*m.game);
            m.campaign = currentCampaign = nullptr;
            m.game.reset();
        };
    };
    pair.run(script(0), script(1));
    currentCampaign = nullptr;
    currentBattle = nullptr;
    orderOfBattleServices = {};
    for (int side = 0; side < 2; ++side) run.errors[side] = pair.machine(side).error;
}

TEST(TheatreBattlePair, BothMachinesEndWithTheSameWorldOnEveryRunAndWithASaveAndLoadInTheMiddle) {
    PairRun runs[3];
    fightInTheTheatre(runs[0], 5, false);
    if (::testing::Test::IsSkipped()) return;
    fightInTheTheatre(runs[1], 9, false);
    fightInTheTheatre(runs[2], 5, true);
    for (const PairRun& run : runs)
        for (int side = 0; side < 2; ++side) ASSERT_EQ(run.errors[side], "") << side;

    const Machine& first = runs[0].machines[0];
    EXPECT_TRUE(first.result >= 1 && first.result <= 3) << first.result;
    EXPECT_GT(first.passes, SavePass);
    EXPECT_GT(first.killed, 0u);
    for (int r = 0; r < 3; ++r)
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(::testing::Message() << "run " << r << " machine " << side);
            const Machine& m = runs[r].machines[side];
            EXPECT_EQ(m.world, first.world);
            EXPECT_EQ(m.result, first.result);
            EXPECT_EQ(m.passes, first.passes);
            EXPECT_EQ(m.outcome.result, first.outcome.result);
            EXPECT_EQ(m.outcome.killedSide1, first.outcome.killedSide1);
            EXPECT_EQ(m.outcome.killedSide2, first.outcome.killedSide2);
        }
}

} // namespace
