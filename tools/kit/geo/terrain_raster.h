// The campaign terrain grid made from the theatre's geography: one code per cell of 5 x 5 map
// pixels (480 x 340 for the 2400 x 1700 map). data/geo/terrain_legend.txt says what each code
// stands for; only water is impassable, rivers stay passable.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/geo/geo_shapes.h"
#include "tools/kit/geo/map_projection.h"

namespace kit::geo {

enum TerrainCode : uint8_t {
    BeyondMap = 0,      // never inside the map
    OpenWater = 1,      // the open sea and the lakes
    CoastalWater = 2,   // bays, sounds and the sea within two cells of land
    MajorRiver = 3,     // a cell a major river runs through
    River = 4,          // a cell another river runs through
    Swamp = 5,
    Forest = 6,
    OpenCountry = 7,    // farms and open woods: every land cell no region claims
    Mountains = 8,
    Hills = 9,
};
constexpr int CellPixels = 5;

struct TerrainSources {
    std::vector<GeoShape> sea;       // rings, even-odd
    std::vector<GeoShape> lakes;     // rings, one a lake
    std::vector<GeoShape> rivers;    // lines, "river CLASS"
    std::vector<GeoShape> regions;   // rings, painted in their order (later ones on top)
    // Points that stand on land whatever the shorelines say at the grid's coarseness: forts on
    // spits and islands, harbour towns (the campaign's places are given here).
    std::vector<LatLon> landmarks;
};

// The region kinds of regions.txt and their codes.
const std::vector<std::string>& regionKinds();
uint8_t regionCode(const std::string& kind);

// sea.txt, lakes.txt, rivers.txt and regions.txt of a folder; on a fault, false with the
// faulty file and line in error.
bool readTerrainSources(const std::string& folder, TerrainSources& sources, std::string& error);

struct TerrainCells {
    int width = 0, height = 0;
    std::vector<uint8_t> codes;   // row by row from the north-west
    uint8_t at(int x, int y) const { return codes[size_t(y) * width + x]; }
};

// The grid over the projection's map, (map width / 5) x (map height / 5) cells.
TerrainCells rasteriseTerrain(const MapProjection& projection, const TerrainSources& sources);

// A cell's colour for pictures of the grid (r, g, b).
void terrainColour(uint8_t code, uint8_t rgb[3]);

} // namespace kit::geo
