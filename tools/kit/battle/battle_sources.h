// The historical battles as the data kit reads them from data/battles/<battle>/: the day and
// hour (battle.txt), the field (field.txt: landmarks, heights, streams, roads, railways, walls
// and fences, areas of ground, towns and buildings, in yards east and south of the field's
// centre) and both orders of battle (union.txt, confederate.txt: the campaign's lines, each
// formation with its place on the field, its facing and its first order). Every line and every
// name is checked; an error names the file and the line. Nothing here knows the game's types.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/theatre/theatre_sources.h"

namespace kit::battle {

// The field is 7040 yards (four miles) square about its centre.
constexpr int HalfFieldYards = 3520;
// Features may run this far beyond the edge (roads and streams that leave the field).
constexpr int FarthestYards = 8000;
// Battles end at 20:00.
constexpr int NightfallMinutes = 20 * 60;

struct Spot {
    int x = 0;  // yards east of the field's centre
    int z = 0;  // yards south of it
    friend bool operator==(Spot, Spot) = default;
};

struct HeightSpot {
    Spot at;
    int feet = 0;  // above the sea
};

struct Landmark {
    std::string name;
    Spot at;
    int line = 0;
};

// A line of known heights: a crest, the foot of a slope, or a contour.
struct HeightLine {
    std::string name;
    std::vector<HeightSpot> points;
};

// A hill: its summit, and where given the height its slopes come down to at the radius.
struct Hill {
    std::string name;
    Spot at;
    int summitFeet = 0;
    int radiusYards = 0;
    int footFeet = -1;  // -1: not given
};

// A stream holds water (a river or a creek that must be forded or bridged); a run is a brook
// that only shapes its valley.
struct Stream {
    std::string name;
    bool water = true;
    int widthYards = 0;
    std::vector<HeightSpot> points;
};

enum class LineKind : uint8_t { Road, Railway, Wall, Fence };

struct Polyline {
    LineKind kind = LineKind::Road;
    std::string name;
    std::vector<Spot> points;
};

// The ground kinds an area may be, with the tile code each is laid with.
struct GroundKind {
    const char* word;
    uint8_t code;
};
extern const std::array<GroundKind, 15> groundKinds;
// The tile code of a kind's word; 0 when there is none of that name.
uint8_t groundCode(const std::string& word);
const char* groundWord(uint8_t code);

struct Area {
    uint8_t code = 69;
    std::string name;
    std::vector<Spot> polygon;
};

// A town: yards and a house on every other cell within its outline.
struct Town {
    std::string name;
    std::vector<Spot> polygon;
};

// Buildings stand for the field objects: each kind is one pair of object types (the even one
// and the odd one show it from the eight directions between them).
enum class BuildingKind : uint8_t { Farm = 0, House = 2, Church = 4, Shed = 6, Cabin = 8, Mill = 10 };
struct Building {
    BuildingKind kind = BuildingKind::House;
    std::string name;
    Spot at;
    int facing = 0;  // compass degrees its front faces
};

// Where a formation stands when the battle begins.
struct BattlePlace {
    enum Kind : uint8_t { WithParent, OnField, Arrives };
    Kind kind = WithParent;
    Spot at;                 // on the field, or where it comes onto it
    int arrivalMinutes = 0;  // Arrives: the time of day it reaches that point
};

// Order words of the first order, by the battle's order types 0 to 5.
enum class FirstOrder : uint8_t { March = 0, Advance = 1, Attack = 2, Hold = 3, Defend = 4, Entrench = 5 };

struct Placement {
    BattlePlace place;
    bool facingGiven = false;
    int facing = 0;  // compass degrees
    bool orderGiven = false;
    FirstOrder order = FirstOrder::Hold;
    Spot target;  // march, advance and attack
    int line = 0;
};

struct SideTotal {
    int men = 0;
    std::string source;
};

struct BattleSource {
    std::string folder;
    std::string name;      // "First Bull Run"
    std::string fileName;  // 8.3 without the extension: "BULLRUN"
    int year = 1861, month = 1, day = 1;
    int startMinutes = 0;  // time of day the fighting began
    int baseFeet = 0;      // the height of step 0
    int feetPerStep = 4;   // the vertical scale
    uint8_t fill = 69;     // the ground the field is laid with first
    std::array<SideTotal, 2> totals;  // usa, csa

    std::vector<Landmark> landmarks;  // buildings too, by their names
    std::vector<HeightLine> heightLines;
    std::vector<Hill> hills;
    std::vector<Stream> streams;
    std::vector<Polyline> lines;
    std::vector<Area> areas;
    std::vector<Town> towns;
    std::vector<Building> buildings;

    std::array<OrderOfBattleSource, 2> sides;  // usa, csa
    std::vector<Placement> placements;         // by FormationSource::tag

    const Landmark* landmark(const std::string& name) const;
};

// The battles in the order of data/battles/battles.txt: each line a folder name.
std::vector<std::string> readBattleList(const std::string& battlesFolder);

// One battle's folder. states.txt is the campaign's (regiments bear its states' numbering) and
// aliases the battles' own names of them (data/battles/states.txt). Throws
// theatre_text::SourceError naming the file and the line.
BattleSource readBattleSource(const std::string& folder, const std::string& statesFile, const std::string& aliasesFile);

// Minutes of "HH:MM" or -1.
int parseClock(const std::string& text);
// Compass degrees of "N", "NNE" ... or "0" to "359"; -1 when neither.
int parseCompass(const std::string& text);

} // namespace kit::battle
