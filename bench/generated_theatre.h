// A generated order of battle of the real theatre's size, or a whole multiple of it: two sides
// of 8 armies each (times the scale), each of 3 corps of 3 divisions of 5 brigades of 4
// regiments (720 brigades, 2,880 regiments at scale 1), on a map of 2400 x 1700 map units with
// 300 places, rail links and a river no one can wade. Half the armies face each other across
// the middle of the map (a larger war stands deeper behind the same front), the rest stand
// anywhere in their side's half; every army marches on the enemy's half of the map and one
// division of each marches on a place of its own, so a day has straggling, crossings,
// meetings, sieges and captures. The same scale gives the same world every time.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/world/campaign_world.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/files/terrain_writer.h"

namespace generated_theatre {

constexpr int Places = 300;
constexpr int ArmiesPerSide = 8, CorpsPerArmy = 3, DivisionsPerCorps = 3, BrigadesPerDivision = 5,
              RegimentsPerBrigade = 4;
constexpr int BrigadesPerArmy = CorpsPerArmy * DivisionsPerCorps * BrigadesPerDivision;
constexpr int32_t MapUnitRaw = 65536;
constexpr int MapWidth = 2400, MapHeight = 1700, Cell = 5;
// A river runs north to south through the west of the map.
constexpr int RiverFirstColumn = 100, RiverEndColumn = 104;
// The rows of armies at the front, and how far behind each other their columns stand.
constexpr int FrontRows = 4, FrontDepth = 60;

inline uint32_t nextRandom(uint32_t& seed) { return (seed = seed * 1103515245 + 12345) >> 8; }

inline int32_t spread(uint32_t& seed, int units) {
    return int32_t(nextRandom(seed) % uint32_t(2 * units + 1)) - units;
}

inline MapPoint near(const MapPoint& p, uint32_t& seed, int units) {
    return {p.x + spread(seed, units) * MapUnitRaw, p.y + spread(seed, units) * MapUnitRaw};
}

// West for side 1, east for side 2.
inline MapPoint inHalf(uint8_t side, uint32_t& seed) {
    const int x = 100 + int(nextRandom(seed) % (MapWidth / 2 - 250));
    return {(side == 1 ? x : MapWidth - x) * MapUnitRaw, int32_t(100 + nextRandom(seed) % (MapHeight - 200)) * MapUnitRaw};
}

// Facing the other side's army of the same number across the middle of the map, a day's
// march apart; the n-th of the front stands in row n mod 4, column n / 4 back from the front.
inline MapPoint atTheFront(uint8_t side, int n, uint32_t& seed) {
    const int x = MapWidth / 2 - 15 - n / FrontRows * FrontDepth - int(nextRandom(seed) % 20);
    return {(side == 1 ? x : MapWidth - x) * MapUnitRaw, (250 + n % FrontRows * 350 + spread(seed, 10)) * MapUnitRaw};
}

inline void writeTerrain() {
    uint32_t seed = 1862;
    const int columns = MapWidth / Cell, rows = MapHeight / Cell;
    std::vector<uint8_t> codes(size_t(columns) * rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            codes[size_t(r) * columns + c] =
                c >= RiverFirstColumn && c < RiverEndColumn ? 0 : uint8_t(3 + nextRandom(seed) % 7);
    std::filesystem::create_directories("art");
    writeHostFile("art/terrmap.ter", kit::writeTerrainFile(kit::encodeTerrain(uint16_t(columns), uint16_t(rows), codes)));
}

inline void addPlaces(CampaignWorld& world, uint32_t& seed) {
    for (int i = 0; i < Places; ++i) {
        std::unique_ptr<Facility> place = i % 3 == 0 ? std::make_unique<City>() : std::make_unique<Facility>();
        place->placeName = "Place " + std::to_string(i);
        const uint8_t side = uint8_t(1 + i % 2);
        place->position = inHalf(side, seed);
        place->setOwner(i % 7 == 0 ? 0 : side);
        place->objectiveValue = uint8_t(i % 20);
        place->railStation = uint8_t(i % 5 == 0);
        place->trainsAvailable = 2;
        if (i % 5 == 0) {
            place->railLinkCount = 1;
            place->firstRailLink = uint16_t(world.railLinks.size());
            world.railLinks.push_back(uint16_t((i + 10) % Places));
        }
        world.places.append(std::move(place));
    }
}

inline void addSide(CampaignWorld& world, uint8_t side, int scale, uint32_t& seed) {
    auto* root = new SideRoot;
    root->sideNumber = side;
    world.sides.append(root);
    for (int a = 0; a < ArmiesPerSide * scale; ++a) {
        // Every other army stands at the front.
        const bool front = a % 2 == 0;
        Formation* army = root->createChild(front ? atTheFront(side, a / 2, seed) : inHalf(side, seed), nullptr);
        for (int c = 0; c < CorpsPerArmy; ++c) {
            Formation* corps = army->createChild(near(army->position, seed, 20), nullptr);
            for (int d = 0; d < DivisionsPerCorps; ++d) {
                Formation* division = corps->createChild(near(corps->position, seed, 10), nullptr);
                for (int b = 0; b < BrigadesPerDivision; ++b) {
                    Formation* brigade = division->createChild(near(division->position, seed, 5), nullptr);
                    for (int r = 0; r < RegimentsPerBrigade; ++r) {
                        auto* regiment = static_cast<Regiment*>(brigade->createChild(brigade->position, "Regiment"));
                        regiment->type = regimentType(uint8_t(r % 3), uint8_t(nextRandom(seed) % 4));
                        regiment->menPresent = uint16_t(300 + nextRandom(seed) % 700);
                        regiment->menAbsent = uint16_t(nextRandom(seed) % 100);
                        regiment->fatigue = uint8_t(nextRandom(seed) % 160);
                    }
                }
            }
        }
        OrderRecord hold;
        hold.set(OrderHold, TransportRoad, {});
        army->setOrdersDown(hold);
        // The army marches on the enemy's half; one division goes for a place of its own.
        OrderRecord march;
        const MapPoint ahead = {MapWidth * MapUnitRaw - army->position.x, army->position.y};
        march.set(OrderType(a % 3), TransportRoad, front ? ahead : inHalf(uint8_t(side ^ 3), seed));
        army->giveOrder(march);
        OrderRecord detour;
        detour.set(OrderAdvance, TransportRoad, world.places.at(int32_t(nextRandom(seed) % Places))->position);
        army->firstChild->nextSibling->firstChild->giveOrder(detour);
    }
}

// The world of the scale; the terrain file must have been written in the current directory.
inline void buildWorld(CampaignWorld& world, int scale = 1) {
    uint32_t seed = 1861;
    world.loadTerrain();
    addPlaces(world, seed);
    addSide(world, 1, scale, seed);
    addSide(world, 2, scale, seed);
}

} // namespace generated_theatre
