// A current campaign around a world of open ground with a band of water and a patch of woods,
// and the order-of-battle pieces the movement tests march about. Brigades are of one regiment
// of infantry of the first class (speed 262), so on open ground a brigade under an order of
// type 0 covers 184218 raw map units an hour.
#pragma once
#include <filesystem>
#include <memory>

#include "campaign/game/campaign_game.h"
#include "campaign/movement/hourly_movement.h"
#include "tests/campaign/world/forces_fixture.h"
#include "tests/campaign/world/scenario_fixture.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/files/terrain_writer.h"

namespace movement_test {

using namespace world_test;

// 100 x 40 cells of 5.0: 500 x 200 map units.
constexpr uint16_t GridColumns = 100, GridRows = 40;
// Water (code 0) in columns 40 to 51 (x 200 to 260), woods (code 3, half speed) in the rows
// from 36 (y from 180) west of the water, open ground (code 7) everywhere else.
constexpr int WaterFirstColumn = 40, WaterEndColumn = 52, WoodsFirstRow = 36;
constexpr uint16_t MovementDay = 500;
// One hour on open ground under an order of type 0: 262 x 50 % x 360000 / 256.
constexpr int32_t OpenGroundStep = 184218;

inline uint8_t terrainCode(int column, int row) {
    if (column >= WaterFirstColumn && column < WaterEndColumn) return 0;
    if (row >= WoodsFirstRow && column < WaterFirstColumn) return 3;
    return 7;
}

inline GameTime hourOf(int hour) { return GameTime(MovementDay, uint32_t(hour) * CentisecondsPerHour); }

// An order given during the night: it takes effect in the first hour.
inline void orderTo(Formation* f, int8_t type, MapPoint point, uint8_t transport = TransportRoad, int16_t from = -1,
                    int16_t to = -1) {
    OrderRecord order;
    order.set(OrderType(type), transport, point);
    order.originPlace = from;
    order.destinationPlace = to;
    f->giveOrder(order);
}

// A side's forces as addForces makes them, every formation holding where it stands.
inline Forces standingForces(SideList& sides, uint8_t side, const std::vector<MapPoint>& points) {
    Forces f = addForces(sides, side, points);
    OrderRecord hold;
    hold.set(OrderHold, TransportRoad, {});
    f.army->setOrdersDown(hold);
    return f;
}

inline Regiment* regimentOf(Formation* brigade) { return asRegiment(brigade->firstChild); }
inline Brigade& asBrigade(Formation* f) { return static_cast<Brigade&>(*f); }
// As the daily upkeep does.
inline void clearEngaged(Formation* f) { f->flags2 &= uint8_t(~FormationEngaged); }

class MovementTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        std::vector<uint8_t> codes;
        for (int row = 0; row < GridRows; ++row)
            for (int column = 0; column < GridColumns; ++column) codes.push_back(terrainCode(column, row));
        std::filesystem::create_directories("art");
        ASSERT_TRUE(
            writeHostFile("art/terrmap.ter", kit::writeTerrainFile(kit::encodeTerrain(GridColumns, GridRows, codes))));
        for (auto& setting : options.options.realism) setting.set(0);
        options.options.realism[RealismSupplies].set(4);
        options.options.realism[RealismMovement].set(4);
        options.options.seedGenerators(1861);
        auto game = std::make_unique<CampaignGame>();
        game->world = std::make_unique<CampaignWorld>();
        game->world->loadTerrain();
        makeCurrentCampaign(std::move(game));
    }
    void TearDown() override {
        makeCurrentCampaign(nullptr);
        DataDirTest::TearDown();
    }

    CampaignWorld& world() { return *currentCampaign->world; }
    // No places, sides or encounters: the world of the next case of a table.
    void emptyWorld() {
        world().freePlaces();
        SideList::deleteTree(world().sides.first);
        world().sides.first = nullptr;
        world().encounters.clear();
    }
    VictoryPoints& points() { return currentCampaign->points; }
    void hour(int h) { moveOneHour(world(), currentCampaign, hourOf(h)); }

    WorldOptions options;
};

} // namespace movement_test
