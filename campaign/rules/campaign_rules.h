// The campaign's constant rules: the distances at which formations meet places, each other,
// their parents and the enemy, the supply radius, the production profiles of cities and the
// march speeds. Distances are raw 16.16 map units (a terrain cell is 5.0) and every rule
// measures them with the octagonal estimate; each rule compares in its own sense, so the
// comparisons live here with the values.
#pragma once
#include <cstdint>

#include "campaign/map_point.h"
#include "campaign/rules/stores_vector.h"

constexpr int32_t MapUnit = 65536;
// The whole map: 2400 x 1700 map units, the terrain grid's extent.
constexpr int32_t MapWidth = 2400 * MapUnit;
constexpr int32_t MapHeight = 1700 * MapUnit;

// A point the players can point at: on the map.
inline bool onMap(const MapPoint& p) { return p.x >= 0 && p.x < MapWidth && p.y >= 0 && p.y < MapHeight; }
// A point some rule may have sent a formation to: within a map's size of the map (a retreat
// near an edge can leave it), so that no distance between two such points overflows.
inline bool withinMapReach(const MapPoint& p) {
    return p.x >= -MapWidth && p.x < 2 * MapWidth && p.y >= -MapHeight && p.y < 2 * MapHeight;
}

// The octagonal estimate of the distance between two positions.
inline int32_t campaignDistance(const MapPoint& a, const MapPoint& b) {
    return octagonalDistance(b.x - a.x, b.y - a.y);
}

// By the level of a formation's parent, side root (0) to brigade (4): 937.5, 37.5, 18.75,
// 9.375 and 3.75.
constexpr int AttachLevels = 5;
constexpr int32_t attachDistanceByLevel[AttachLevels] = {61440000, 2457600, 1228800, 614400, 245760};
constexpr int32_t cityContactRange = 983040;            // 15.0
constexpr int32_t displacementDistance = 2 * cityContactRange;
constexpr int32_t cityEntryDistance = 245760;           // 3.75
constexpr int32_t unitContactRange = 983040;            // 15.0
constexpr int32_t unitContactDistance = 245760;         // 3.75
constexpr int32_t encounterMergeRadius = 491520;        // 7.5
constexpr int32_t encounterJoinRadius = 983040;         // 15.0
constexpr int32_t supplyRadius = 3686400;               // 56.25
constexpr int32_t spottingRadius = 4300800;             // 65.625

// The attachment distance of a parent of that level (levels beyond a brigade as a brigade).
inline int32_t attachDistance(uint8_t parentLevel) {
    return attachDistanceByLevel[parentLevel < AttachLevels ? parentLevel : AttachLevels - 1];
}
// A formation away from its parent rejoins it at the attachment distance or nearer.
inline bool rejoinsParent(int32_t distance, uint8_t parentLevel) { return distance <= attachDistance(parentLevel); }
// A formation neither independent nor away leaves its parent beyond that distance.
inline bool strayedFromParent(int32_t distance, uint8_t parentLevel) { return distance > attachDistance(parentLevel); }
// A new contact below the merge radius from an encounter's point is added to that encounter.
inline bool mergesIntoEncounter(int32_t distance) { return distance < encounterMergeRadius; }
// Brigades within the join radius of a new encounter's point (inclusive) take part in it.
inline bool takesPartInEncounter(int32_t distance) { return distance <= encounterJoinRadius; }
// A moved brigade below the join radius from an encounter's point joins it.
inline bool movedIntoEncounter(int32_t distance) { return distance < encounterJoinRadius; }
// Cities supply formations below the supply radius.
inline bool withinSupply(int32_t distance) { return distance < supplyRadius; }
// A formation below the spotting radius from an enemy city or brigade is spotted.
inline bool withinSpotting(int32_t distance) { return distance < spottingRadius; }

// A city's production by its production kind (the low two bits of its production byte), as a
// full stores vector.
constexpr int ProductionKinds = 4;
extern const StoresVector cityProductionProfiles[ProductionKinds];

// What a place can build: a regiment of an arm and grade (kinds 0 to 11, four grades an arm),
// ships of a class (12 to 15), and the place's improvements (16 to 25).
enum BuildKindId : uint8_t {
    BuildFirstShips = 12,
    BuildRecruits = 16,      // the place's reserve grows by 100
    BuildFortification = 17,
    BuildTrainingCamp = 18,
    BuildWorkshops = 19,
    BuildFactory = 20,
    BuildRailDepot = 21,     // a station, or one more number for it, and a train
    BuildEngineers = 22,
    BuildHospital = 23,
    BuildArsenal = 24,
    BuildIndustry = 25,      // the production bonus grows by the amount
};
constexpr int BuildKindCount = 26;
constexpr int GradesPerArm = 4;

// BuildKind::flags
constexpr uint8_t BuildSeveral = 0x01;     // several units may be ordered at once
constexpr uint8_t BuildScaledTime = 0x02;  // the place's production improvements shorten it
constexpr uint8_t BuildCityOnly = 0x04;

struct BuildKind {
    StoresVector cost;  // paid once per unit ordered
    uint8_t days;
    uint8_t flags;
    int16_t name;       // language text
    uint8_t level;      // the lowest production setting (realism setting 2) at which it exists
};
extern const BuildKind buildKinds[BuildKindCount];

// March speeds of regiments by arm (infantry, cavalry, artillery) and grade, in the speed unit
// of the one-step movers (a step is speed x time / 256).
constexpr int MarchArms = 3;
constexpr int MarchGrades = 4;
extern const int32_t regimentSpeeds[MarchArms][MarchGrades];
// The speed of the hourly movement and the battle movement, before the terrain's factor.
constexpr int32_t baseMarchSpeed = 436;
