// The history of the April 1861 campaign as the data kit reads it from data/campaign: the
// states, the places, the railways, the water network, both orders of battle and the 1860
// census. Each reader checks every line (an error names the file and the line) and every name
// a line refers to; positions stay in degrees, for the map's projection to place.
//
// The structs hold what the world's fixed chunks and the order-of-battle chunk store, in
// their order: a state's index, a place's id and a water node's index are their rank in the
// vectors here, and railAdjacency / waterAdjacency / portsByNode give the link and port runs
// those chunks want: theatre_statics.h turns them into the scenario's fixed chunks (SSTA,
// SFAC, RAIL, SWAT). For the order of battle (OBAT, the game's own writer): per side a root
// with the unassigned generals (rank 4), then each army's tree in pre-order; regiments as arm
// and grade, men present, morale, experience as the fourth quality byte and name; commanders
// with rank 1 to 4 by their formation's level.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Owner values of states, places and water nodes: the campaign's sides.
enum TheatreOwner : uint8_t { OwnerNone = 0, OwnerUsa = 1, OwnerCsa = 2 };

constexpr int NoIndex = -1;
// What the game's 8- and 16-bit fields can hold (255 and 0xFFFF mean "none" there).
constexpr size_t MaxStates = 254;
constexpr size_t MaxPlaces = 65534;
constexpr size_t MaxWaterNodes = 65534;
constexpr size_t MaxLinksOfOne = 255;
constexpr int MaxFortificationLevel = 4;   // the defence table has levels 0 to 4
constexpr int MaxProductionLevelValue = 63;
constexpr int MaxStationNumber = 9;
constexpr int MaxRegimentNumber = 254;     // the next number must still fit in a byte

struct StateSource {
    std::string name;
    std::string shortName;  // empty: none
    uint8_t owner = OwnerNone;
    double latitude = 0;
    double longitude = 0;
    bool onMap = true;
    // Where its name is lettered at full size and on the whole map, when not at its position.
    struct LabelPoint {
        bool given = false;
        double latitude = 0;
        double longitude = 0;
    } label, wholeMapLabel;
    std::string capitalName;   // empty: its capital lies outside the theatre
    int capital = NoIndex;     // the capital's place id
    uint8_t nextRegiment = 1;  // filled from the orders of battle
};

enum class PlaceKind : uint8_t { Capital, City, Town, Fort, Junction, Landing, Camp };
// Capitals, cities and towns are the game's City objects; the others plain places.
bool isCityKind(PlaceKind kind);

// Facility type flags that a place may start with.
constexpr uint16_t WorksCamp = 0x01;
constexpr uint16_t WorksWorkshops = 0x02;
constexpr uint16_t WorksFactory = 0x04;
constexpr uint16_t WorksHospital = 0x08;
constexpr uint16_t WorksArsenal = 0x10;

struct PlaceSource {
    std::string name;
    int state = NoIndex;
    double latitude = 0;
    double longitude = 0;
    PlaceKind kind = PlaceKind::Town;
    uint8_t owner = OwnerNone;         // the state's owner unless the line names one
    uint8_t fortification = 0;
    uint8_t productionKind = 0;        // 0 trade, 1 farm, 2 industry, 3 mixed
    uint8_t productionLevel = 0;       // 0 for a plain place
    uint8_t station = 0;               // also the trains ready there
    uint8_t objectiveValue = 0;
    int waterNode = NoIndex;           // the node it is a port of
    uint16_t works = 0;
};

struct RailLine {
    std::string company;
    std::vector<int> places;
};

// Water types as the water network counts them.
enum WaterKind : uint8_t { WaterHarbour = 0, WaterSea = 1, WaterRiver = 2 };

struct WaterNodeSource {
    std::string name;
    double latitude = 0;
    double longitude = 0;
    uint8_t water = WaterHarbour;
    uint8_t owner = OwnerNone;
    std::array<uint8_t, 4> ships{};  // frigates, ironclads, gunboats, river ironclads
};

struct CensusCity {
    std::string name;
    std::string state;
    int population = 0;
    double latitude = 0;
    double longitude = 0;
};


// Formation levels as the order of battle numbers them.
enum FormationLevel : uint8_t { LevelArmy = 1, LevelCorps = 2, LevelDivision = 3, LevelBrigade = 4, LevelRegiment = 5 };

struct GeneralSource {
    std::string name;
    std::array<uint8_t, 4> ratings{};
};

struct FormationSource {
    uint8_t level = LevelArmy;
    std::string name;            // an army's given name or a regiment's; empty otherwise
    int place = NoIndex;         // where it stands
    bool hasCommander = false;
    GeneralSource commander;
    std::vector<FormationSource> children;
    // Regiments only.
    int state = NoIndex;         // NoIndex: regulars ("U.S.", "C.S.")
    int number = 0;              // the number of its state's numbering it bears, 0 none
    uint8_t arm = 0;             // 0 infantry, 1 cavalry, 2 artillery
    uint8_t grade = 0;           // the class within the arm, 0 to 3
    uint16_t men = 0;
    uint8_t morale = 200;
    uint8_t experience = 0;
    // Where the line stands in its file, and a number the file's own reader may give it.
    int line = 0;
    int tag = NoIndex;
};

struct OrderOfBattleSource {
    uint8_t side = OwnerNone;
    std::vector<FormationSource> armies;
    std::vector<GeneralSource> unassigned;
};

struct TheatreSources {
    std::vector<StateSource> states;
    std::vector<PlaceSource> places;
    std::vector<RailLine> railLines;
    std::vector<WaterNodeSource> waterNodes;
    std::vector<std::array<int, 2>> waterLinks;  // each pair once, as the file lists them
    OrderOfBattleSource union1861;
    OrderOfBattleSource confederacy1861;
    std::vector<CensusCity> census;

    int stateIndex(const std::string& name) const;
    int placeIndex(const std::string& name) const;
    int waterNodeIndex(const std::string& name) const;
};

// Reads states.txt, places.txt, railways.txt, waters.txt, union_1861.txt,
// confederate_1861.txt and census_1860.txt from the folder, checks them against each other and
// fills every state's next regiment number. Empty error on success, else "file:line: what".
TheatreSources readTheatreSources(const std::string& folder, std::string& error);

// states.txt alone; a failure throws a theatre_text::SourceError naming the file and line.
std::vector<StateSource> readStateList(const std::string& path);

// An order of battle against the states and places read before; the side comes from the file.
OrderOfBattleSource readOrderOfBattleSource(const std::string& path, const TheatreSources& known, std::string& error);

// Every place's neighbours by rail, each once, in the order the lines first join them: the
// RAIL chunk is these runs one after another, and a place's first link is where its run starts.
std::vector<std::vector<int>> railAdjacency(const TheatreSources& sources);
// Every water node's neighbours, each once, in file order (the SWAT chunk's link runs).
std::vector<std::vector<int>> waterAdjacency(const TheatreSources& sources);
// Every water node's ports (place ids in place order: the SWAT chunk's port runs).
std::vector<std::vector<int>> portsByNode(const TheatreSources& sources);

// Great-circle distance in kilometres on a sphere of the Earth's mean radius.
double greatCircleKm(double latitude1, double longitude1, double latitude2, double longitude2);

// The regiments of a tree, depth first, in file order.
void collectRegiments(const FormationSource& formation, std::vector<const FormationSource*>& out);

} // namespace kit
