// A stand-in theatre until the real one lands: a small scenario "gamedata\start.cam" with a few
// states, cities and both sides' armies, its terrain "art\terrmap.ter", the map at full size
// "art\maps\mapzoom.bm" and at one fifth "art\maps\bigmap.lbm", and plain campaign screens
// "art\screens\playscrn.lbm" and "art\screens\endgame.lbm", so a new campaign starts and plays.
//
//     standin_theatre <palette.txt> <data directory>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/army/orders.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/world/campaign_world.h"
#include "shell/options/game_options.h"
#include "tests/campaign/files/scenario_file.h"
#include "tools/kit/files/terrain_writer.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/images/raw_bitmap_writer.h"
#include "tools/kit/sources/palette_source.h"

namespace {

constexpr int MapW = 2400, MapH = 1700;
constexpr int CoastX = 2050;      // the sea east of it
constexpr int RiverY = 900;       // a river across the map, crossed by fords
constexpr uint8_t Land = 74, Sea = 57, River = 61, Border = 24;
constexpr uint8_t OpenGround = 7, Water = 0;

MapPoint at(int x, int y) { return {x * MapUnit, y * MapUnit}; }

bool isWater(int x, int y) {
    if (x >= CoastX + (y / 40) % 7) return true;
    return y >= RiverY && y < RiverY + 6 && (x / 300) % 2 == 0;
}

uint8_t mapColour(int x, int y) {
    if (isWater(x, y)) return x >= CoastX ? Sea : River;
    if (x % 600 == 0 || y % 425 == 0) return Border;  // state lines
    return uint8_t(Land + ((x / 97 + y / 89) % 3));
}

City* addCity(CampaignWorld& world, const char* name, uint8_t owner, uint8_t stateId, uint8_t value, MapPoint p) {
    auto city = std::make_unique<City>();
    city->placeName = name;
    city->setOwner(owner);
    city->position = p;
    city->stateId = stateId;
    city->objectiveValue = value;
    city->production = uint8_t(2 << ProductionLevelShift);
    city->cityStores.set(500, 300, 200, 100);
    City* raw = city.get();
    world.places.append(std::move(city));
    return raw;
}

void addState(CampaignWorld& world, const char* name, const char* shortName) {
    auto state = std::make_unique<UsState>();
    state->name = name;
    state->shortName = shortName;
    world.states.append(std::move(state));
}

// The army marches on the point from the first day, so the stand-in war has battles at once.
void orderMarch(Formation* army, MapPoint target) {
    OrderRecord order;
    order.set(0, TransportRoad, target);
    army->giveOrder(order);
}

// An army of two corps of two divisions of two brigades of two regiments, around the point.
Formation* addArmy(CampaignWorld& world, SideRoot* root, const char* general, MapPoint p) {
    Formation* army = root->createChild(p, nullptr);
    world.sides.assignGeneral(General::constructNamed(general, root->sideNumber), army);
    int n = 0;
    for (int c = 0; c < 2; ++c) {
        Formation* corps = army->createChild(p, nullptr);
        for (int d = 0; d < 2; ++d) {
            Formation* division = corps->createChild(p, nullptr);
            for (int b = 0; b < 2; ++b) {
                const MapPoint bp{p.x + (c * 40 + b * 12 - 30) * MapUnit, p.y + (d * 30 - 15) * MapUnit};
                Formation* brigade = division->createChild(bp, nullptr);
                for (int r = 0; r < 2; ++r) {
                    char name[16];
                    std::snprintf(name, sizeof name, "%d%s", ++n, n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th");
                    auto* regiment = static_cast<Regiment*>(brigade->createChild(bp, name));
                    regiment->menPresent = uint16_t(600 + 40 * ((n * 7) % 5));
                    regiment->type = regimentType(r == 0 || b == 0 ? ArmInfantry : ArmCavalry, 1);
                }
            }
        }
    }
    return army;
}

void buildWorld(CampaignWorld& world) {
    addState(world, "Northland", "Nor.");
    addState(world, "Southland", "Sou.");
    addState(world, "Westmark", "Wes.");
    addCity(world, "Capitol City", 1, 0, 20, at(1750, 600));
    addCity(world, "Fort Ledger", 1, 0, 8, at(1300, 450));
    addCity(world, "Millbrook", 1, 2, 8, at(700, 600));
    addCity(world, "Magnolia", 2, 1, 20, at(1700, 1150));
    addCity(world, "Cotton Ford", 2, 1, 8, at(1200, 1250));
    addCity(world, "Red Hill", 2, 2, 8, at(650, 1200));
    for (uint8_t side = 1; side <= 2; ++side) {
        auto* root = new SideRoot;
        root->sideNumber = side;
        world.sides.append(root);
    }
    orderMarch(addArmy(world, world.sides.find(1), "General Ashford", at(1600, 700)), at(1650, 1000));
    addArmy(world, world.sides.find(1), "General Brandt", at(800, 700));
    orderMarch(addArmy(world, world.sides.find(2), "General Calloway", at(1600, 1050)), at(1650, 750));
    addArmy(world, world.sides.find(2), "General Devereux", at(750, 1100));
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (kit::saveFile(path, bytes)) return true;
    std::fprintf(stderr, "standin_theatre: cannot write %s\n", path.c_str());
    return false;
}

// A plain screen: the side panel and the bottom row framed, a title on top.
kit::LbmPicture screenPicture(const std::vector<uint8_t>& palette, uint8_t fill, uint8_t frame) {
    kit::LbmPicture p;
    p.width = 640;
    p.height = 480;
    p.palette = palette;
    p.pixels.assign(size_t(640 * 480), fill);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (x == 517 || y == 371 || x == 0 || y == 0 || x == 639 || y == 479 || ((x + y) % 16 == 0 && y > 371))
                p.pixels[size_t(y * 640 + x)] = frame;
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: standin_theatre <palette.txt> <data directory>\n");
        return 2;
    }
    std::string error;
    const std::vector<uint8_t> palette = kit::readPaletteSource(argv[1], error);
    if (palette.empty()) {
        std::fprintf(stderr, "standin_theatre: %s\n", error.c_str());
        return 1;
    }
    const std::string data = argv[2];
    GameOptions options;
    options.players = 2;  // no computer's records in the scenario
    gameOptions = &options;

    CampaignWorld world;
    buildWorld(world);
    const std::string scenario = data + "/gamedata/start.cam";
    std::filesystem::create_directories(data + "/gamedata");
    try {
        files_test::writeScenarioFile(scenario, world);
    } catch (...) {
        std::fprintf(stderr, "standin_theatre: cannot write %s\n", scenario.c_str());
        return 1;
    }

    std::vector<uint8_t> codes(size_t(MapW / 5) * (MapH / 5));
    for (int y = 0; y < MapH / 5; ++y)
        for (int x = 0; x < MapW / 5; ++x)
            codes[size_t(y * (MapW / 5) + x)] = isWater(x * 5 + 2, y * 5 + 2) && x * 5 >= CoastX ? Water : OpenGround;
    std::vector<uint8_t> full(size_t(MapW) * MapH);
    for (int y = 0; y < MapH; ++y)
        for (int x = 0; x < MapW; ++x) full[size_t(y) * MapW + x] = mapColour(x, y);
    kit::LbmPicture whole;
    whole.width = MapW / 5;
    whole.height = MapH / 5;
    whole.palette = palette;
    whole.pixels.resize(size_t(whole.width) * whole.height);
    for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x) whole.pixels[size_t(y * whole.width + x)] = full[size_t(y * 5) * MapW + x * 5];

    gameOptions = nullptr;
    const bool ok =
        write(data + "/art/terrmap.ter",
              kit::writeTerrainFile(kit::encodeTerrain(uint16_t(MapW / 5), uint16_t(MapH / 5), codes))) &&
        write(data + "/art/maps/mapzoom.bm", kit::writeRawBitmap(uint16_t(MapW), uint16_t(MapH), full)) &&
        write(data + "/art/maps/bigmap.lbm", kit::writeLbm(whole)) &&
        write(data + "/art/screens/playscrn.lbm", kit::writeLbm(screenPicture(palette, 26, 31))) &&
        write(data + "/art/screens/endgame.lbm", kit::writeLbm(screenPicture(palette, 25, 24)));
    return ok ? 0 : 1;
}
