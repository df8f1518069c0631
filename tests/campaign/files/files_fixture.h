// A campaign world for the file tests, with something in every field the files carry: the
// small scenario's places, states, rail links and water network; both sides' trees with pools
// of unassigned regiments and generals, a garrison and a siege, computer-opponent records,
// battle units, every order flag, names of length 0 and 255; trains and a rail request
// carrying a division, brigades and a regiment, a brigade at sea, three fleets at one node and
// two pending encounters.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "campaign/files/campaign_files.h"
#include "campaign/game/campaign_game.h"
#include "tests/campaign/army/army_fixture.h"
#include "tests/campaign/files/scenario_file.h"
#include "tests/campaign/world/scenario_fixture.h"
#include "tests/framework/data_dir_fixture.h"

namespace files_test {

using namespace world_test;

inline std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every field of a formation and its records that the order-of-battle chunk carries, each
// formation a little different.
inline void decorateFormations(SideList& sides) {
    int n = 0;
    for (Formation* f : army_test::everyFormation(sides)) {
        ++n;
        if (f->level == LevelSide) continue;
        // A journey by water names both its places, as every order the game gives does.
        const uint8_t now = uint8_t(n % 3), next = uint8_t((n + 1) % 3);
        f->currentOrder = {OrderType(n % 9), now, {n * 1000, -n * 7}, int16_t(n % 4),
                           int16_t(now == TransportWater ? n % 5 : -1)};
        f->destinationOrder = {OrderType((n + 4) % 9), next, {-n, n * 3}, int16_t(next == TransportWater ? n % 4 : -1),
                               int16_t(n % 5)};
        f->waypoint = {n * 11, n * 13};
        f->heading = int16_t(n * 1234);
        f->movementState = uint8_t(n % 4);
        f->flags2 = uint8_t(f->flags2 | (n % 2 ? FormationCityMark : 0));
        if (n % 3 == 0) f->flags |= FormationSeparated;
        if (n % 4 == 0) f->flags |= FormationPendingDispatch;
        if (n % 5 == 0) f->flags &= uint8_t(~FormationNewOrder);
        if (f->parent && n % 7 == 0) f->setOwnOrders(true);
        if (f->parent && n % 6 == 0) f->setIndependent(true);
        if (f->level != LevelRegiment && n % 2 == 0) {
            f->aiState = std::make_unique<AiUnitState>();
            f->aiState->flags = uint8_t(n & AiFlagsSaved);
            f->aiState->task = uint8_t(n % 6);
        }
        if (f->parent && n % 3 == 1 && f->createBattleUnit()) {
            army_test::TestUnit& u = *army_test::unitOf(f);
            u.position = {n, -n};
            u.order.set(OrderType(n % 9), {n * 5, n * 6});
            u.saved.facing = uint16_t(n * 300);
            u.saved.heading = uint16_t(n * 301);
            u.flags = uint8_t((n * 37) & 0xBF);
            u.saved.control = uint8_t(n & 0x0F);
            u.saved.shape = uint8_t(n % 2);
            u.saved.disengaged = uint16_t(n * 3);
        }
        if (Regiment* r = asRegiment(f)) {
            r->fatigue = uint8_t(n);
            r->morale = uint8_t(200 - n);
            r->supply = uint8_t(n * 3);
            r->quality = uint8_t(n * 5);
            r->menKilled = uint16_t(n * 9);
        }
        if (f->level == LevelBrigade) static_cast<Brigade*>(f)->state = uint8_t(n & 0x7F);
        if (f->commander) {
            f->commander->ratings[0] = uint8_t(n);
            f->commander->ratings[2] = uint8_t(255 - n);
            // Never below the formation's level: taking a command raises it to that.
            f->commander->setRank(uint8_t(std::max<int>(f->level, n % 8)));
        }
    }
    // Names at both ends of their length.
    for (Formation* f : army_test::everyFormation(sides)) {
        if (f->level == LevelArmy) static_cast<Army*>(f)->givenName = std::string(255, 'A');
        if (Regiment* r = asRegiment(f); r && r->regimentName == "1st") r->regimentName.clear();
    }
    if (General* g = army_test::everyGeneral(sides).front()) g->name = std::string(255, 'g');
}

// The small scenario, its ports linked, with the additions named above.
inline void buildRichWorld(CampaignWorld& w) {
    buildSmallScenario(w, true);
    w.linkPortsToWaterNodes();
    SideRoot* north = w.sides.find(1);
    SideRoot* south = w.sides.find(2);
    army_test::addUnassignedRegiment(north, "1st Pool", 600);
    army_test::addUnassignedRegiment(south, "2nd Pool", 700, 10, regimentType(ArmCavalry, 2));
    army_test::addUnassignedGeneral(north, "Spare North");
    Formation* northDivision = north->firstChild->firstChild->firstChild;
    Formation* southDivision = south->firstChild->firstChild->firstChild;
    addBrigade(northDivision, at(1010, 410), 450);
    decorateFormations(w.sides);
    for (Formation* f : army_test::everyFormation(w.sides))
        if (f->aiState) f->aiState->target = w.places.at(Cincinnati);

    Formation* brigade = southDivision->firstChild;
    Formation* regiment = brigade->firstChild;
    auto train = std::make_unique<Train>();
    train->home = Manassas;
    train->from = Manassas;
    train->to = Richmond;
    train->room = 1234;
    train->side = 2;
    train->moving = 1;
    train->due = {40, 3600000};
    train->units = {southDivision, brigade, regiment};
    w.railNetwork.trains.push_back(std::move(train));
    auto request = std::make_unique<RailRequest>(uint16_t(Richmond), uint16_t(Manassas), uint8_t(2));
    request->units = {regiment};
    w.railNetwork.requests.push_back(std::move(request));
    w.railNetwork.lastStep = {39, 60000};

    auto carried = std::make_unique<WaterTransport>();
    carried->atNode = 0;
    carried->nextNode = 1;
    carried->destination = Norfolk;  // a place: its id lies beyond the three nodes
    carried->due = {41, 90000};
    carried->side = 1;
    carried->unit = northDivision->childAt(1);
    carried->landing = 1;
    w.waterNetwork.transports.push_back(std::move(carried));
    for (uint8_t k = 1; k <= 3; ++k) {
        auto fleet = std::make_unique<Fleet>(ShipMix{{k, 0, uint8_t(k * 2), 1}}, 1);
        fleet->from = 1;
        fleet->to = 2;
        fleet->hop = 2;
        fleet->due = {42, uint32_t(k) * 1000};
        w.waterNetwork.nodes[1]->fleets.push_back(std::move(fleet));
    }
    w.waterNetwork.lastStep = {39, 90000};

    auto battle = std::make_unique<Encounter>(at(1400, 700), GameTime(39, 500), EncounterBattle);
    battle->appendParticipant(brigade, {39, 400});
    battle->appendParticipant(regiment, {39, 450});
    battle->appendParticipant(north->firstChild, {39, 460});
    w.encounters.append(std::move(battle));
    w.encounters.append(std::make_unique<Encounter>(at(1, 2), GameTime(39, 7), EncounterNothingToFight));
}

// A data directory, two players, battle units from the test's maker and, in the campaign game,
// the rich world with its statics written as the scenario.
class FilesTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        orderOfBattleServices.makeBattleUnit = army_test::makeTestUnit;
        std::filesystem::create_directories("gamedata");
    }
    void TearDown() override {
        orderOfBattleServices.makeBattleUnit = nullptr;
        DataDirTest::TearDown();
    }

    // A campaign on the rich world, with the clock, points and bounds set and the scenario
    // file holding its fixed chunks.
    std::unique_ptr<CampaignGame> richGame() {
        auto game = std::make_unique<CampaignGame>();
        game->world = std::make_unique<CampaignWorld>();
        buildRichWorld(*game->world);
        game->clock.day = 40;
        game->clock.timeOfDay = 123456;
        game->points = {-300, 4567};
        game->usaLowerBound = 31;
        game->usaUpperBound = 77;
        game->balance = 99;
        writeScenarioFile(ScenarioPath, *game->world);
        return game;
    }
    // A campaign whose world holds the scenario's fixed chunks only.
    std::unique_ptr<CampaignGame> staticGame() {
        auto game = std::make_unique<CampaignGame>();
        game->world = std::make_unique<CampaignWorld>();
        readCampaignScenarioStatics(ScenarioPath, *game->world);
        return game;
    }

    static constexpr const char* ScenarioPath = "gamedata/start.cam";
    WorldOptions options;
};

} // namespace files_test
