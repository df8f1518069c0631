// The fixed chunks of the campaign scenario "gamedata\start.cam" (a chunk file of type 1),
// which the game only reads: the states (SSTA), the places (SFAC), the rail link targets (RAIL)
// and the water network (SWAT). The records are plain values so the kit stays free of the
// game's types; they lie in the file as the game's readers take them. The rest of a scenario
// (the order of battle and the changing chunks) is the game's own writers' work. SLBL, ours,
// holds where a state's label stands when that is not its position; a scenario without one
// has no SLBL.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ChunkWriter;

namespace kit {

// The header of a scenario file: type 1, this description and a directory for every chunk.
constexpr const char* ScenarioDescription = "Campaign Scenario";
constexpr int32_t ScenarioCapacity = 12;

struct ScenarioPoint {
    int32_t x = 0;  // strategic map units (16.16)
    int32_t y = 0;
};

struct ScenarioState {
    ScenarioPoint position;
    uint8_t recordByte = 0;
    uint8_t nextRegiment = 1;
    std::string name;       // empty: none
    std::string shortName;  // empty: none
    // Where the map letters the name at full size and on the whole map when its position (where
    // armies sent to the state march, in its land) leaves no room for it.
    bool hasLabelPoints = false;
    ScenarioPoint labelPoint;
    ScenarioPoint wholeMapLabelPoint;
};

struct ScenarioPlace {
    ScenarioPoint position;
    uint16_t supplier = 0xFFFF;  // place id, 0xFFFF none
    uint16_t typeFlags = 0;      // 0x80: a city
    uint8_t stateId = 255;       // 255 none
    uint8_t owner = 0;           // side 0-3
    uint8_t fortification = 0;   // 0-7
    uint8_t reserve = 255;
    uint8_t railStation = 0;
    uint8_t trainsAvailable = 0;
    uint8_t railLinkCount = 0;
    uint16_t firstRailLink = 0xFFFF;
    uint8_t landing = 0;
    uint8_t landingExtra = 0;
    uint8_t productionBonus = 0;
    uint16_t waterNode = 0xFFFF;
    uint8_t objectiveValue = 0;
    uint16_t stores[4] = {};     // a city's only
    uint8_t production = 0;      // a city's: kind in bits 0-1, level in bits 2-7
    std::string name;            // empty: an unnamed place (no value, no owner)
};

struct ScenarioWaterNode {
    ScenarioPoint position;
    uint8_t ships[4] = {};
    uint8_t owner = 0;
    uint8_t waterType = 1;
    uint8_t linkCount = 0;
    uint16_t firstLink = 0;   // into waterLinks
    uint8_t portCount = 0;
    uint16_t firstPort = 0;   // into waterPorts
};

struct ScenarioStatics {
    std::vector<ScenarioState> states;
    std::vector<ScenarioPlace> places;       // by place id
    std::vector<uint16_t> railLinks;         // place ids; each place names a run
    std::vector<uint16_t> waterPorts;        // place ids; each node names a run
    std::vector<uint16_t> waterLinks;        // node ids; each node names a run
    std::vector<ScenarioWaterNode> waterNodes;
};

// Each chunk's bytes (nothing is checked, so a test can make a damaged one).
std::vector<uint8_t> encodeStatesChunk(const std::vector<ScenarioState>& states);
std::vector<uint8_t> encodePlacesChunk(const std::vector<ScenarioPlace>& places);
std::vector<uint8_t> encodeRailChunk(const std::vector<uint16_t>& railLinks);
std::vector<uint8_t> encodeWaterChunk(const ScenarioStatics& statics);
// Header: unsigned 16-bit version 0, unsigned 16-bit count; then per state with label points
// its unsigned 16-bit index, the full-size point and the whole map's.
std::vector<uint8_t> encodeStateLabelsChunk(const std::vector<ScenarioState>& states);

// SSTA, SFAC, RAIL and SWAT into an open writer, in that order, then SLBL when a state has
// label points.
void writeScenarioStatics(ChunkWriter& writer, const ScenarioStatics& statics);

} // namespace kit
