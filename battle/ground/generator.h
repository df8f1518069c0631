// The steps of battlefield generation, each on level 0 and the shared generator, in the order
// Terrain::generate runs them. Two machines that run them alike draw alike and build the same
// field; any change in the order or number of draws makes their fields differ.
#pragma once
#include <cstdint>
#include <span>

class Random;
class SceneryGrid;
class TerrainLevel;

// What one campaign terrain code makes of a battlefield.
struct TerrainProfile {
    uint8_t fill;         // the ground kind laid first
    uint8_t hill;         // height noise and the number of mounds
    uint8_t river;        // chance of a river, out of 256
    uint8_t road;         // chance of each of four roads, out of 256
    uint8_t objects;      // amount of field objects
    uint8_t kinds[16];    // weights of the ground kinds 64-79
};

constexpr int CampaignTerrainCodes = 16;
extern const TerrainProfile terrainProfiles[CampaignTerrainCodes];

// The nine codes' profiles weighted 1 2 1 / 2 8 2 / 1 2 1 out of 20; the fill is the centre's.
// A code of 16 or more is refused.
TerrainProfile mixProfiles(std::span<const uint8_t, 9> codes);

// Ten passes of patches of each ground kind whose weight is non-zero.
void scatterKinds(TerrainLevel& level, const uint8_t (&weights)[16], Random& random);
// The base height and its noise, then as many mounds as the hill amount.
void raiseGround(TerrainLevel& level, uint8_t hill, Random& random);
// The river, when its chance comes up.
void cutRiverByChance(TerrainLevel& level, uint8_t chance, Random& random);
// Two roads from west to east and two from north to south, each when its chance comes up.
void layRoads(TerrainLevel& level, uint8_t chance, Random& random);
// Field objects into the grid, each on a yard of its own.
void scatterFieldObjects(TerrainLevel& level, uint8_t amount, Random& random, SceneryGrid& fieldObjects);

// The placement of each field object type: 0 none, 1 on one cell (the object at its centre),
// 2 on the four cells around a vertex (the object on it).
extern const uint8_t fieldObjectPlacement[12];
