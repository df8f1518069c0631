// The battlefield's tile codes: four linear families (water, two of road, one more) whose low
// four bits are a shape, and the ground kinds 64-79; edge masks and the shapes that join them;
// and the attributes of every code (shade ramp, texture, cover, sight, speed by arm).
#pragma once
#include <array>
#include <cstdint>

namespace tile {

constexpr int CodeCount = 80;
constexpr uint8_t Water = 0;         // 0-15: water; shape 0 is open water
constexpr uint8_t Road = 16;         // 16-31
constexpr uint8_t SecondRoad = 32;   // 32-47
constexpr uint8_t ThirdLinear = 48;  // 48-63
constexpr uint8_t Yard = 64;         // laid under field objects
constexpr uint8_t OpenGround = 69;   // what a cell off the field counts as
constexpr uint8_t Scattered = 74;    // ground with decoration of its own
constexpr uint8_t Pond = 75;

// Edge masks: east 1, north 2 (row z - 1), west 4, south 8. Corner masks: south-east 1,
// north-east 2, north-west 4, south-west 8.
constexpr uint8_t East = 1, North = 2, West = 4, South = 8;
constexpr uint8_t SouthEast = 1, NorthEast = 2, NorthWest = 4, SouthWest = 8;

inline constexpr uint8_t maskToShape[16] = {0, 13, 15, 6, 12, 2, 5, 10, 14, 4, 1, 7, 3, 9, 8, 11};
inline constexpr uint8_t shapeToMask[16] = {0, 10, 5, 12, 9, 6, 3, 11, 14, 13, 7, 15, 4, 1, 8, 2};

constexpr bool isWater(uint8_t code) { return code < 16; }
// Water as the generator sees it: a pond holds water too.
constexpr bool holdsWater(uint8_t code) { return code < 16 || code == Pond; }
constexpr bool isRoad(uint8_t code) { return code >= 16 && code < 48; }
constexpr bool isThirdLinear(uint8_t code) { return code >= 48 && code < 64; }
constexpr bool isGroundKind(uint8_t code) { return code >= 64 && code < CodeCount; }
// The shape of a linear code (0-63).
constexpr uint8_t shapeOf(uint8_t code) { return code & 15; }
constexpr uint8_t maskOf(uint8_t code) { return shapeToMask[code & 15]; }

// The five bytes of a code: byte 0 ramp (bits 0-2), texture (3-4), cover (5-6); byte 1 the
// sight obstruction (bits 0-1); bytes 2-4 speed out of 256 by arm, 255 leaving it unchanged.
struct Attributes {
    uint8_t look;
    uint8_t sight;
    uint8_t speed[3];
};

constexpr std::array<Attributes, CodeCount> makeAttributeTable() {
    std::array<Attributes, CodeCount> t{};
    for (int c = 0; c < 16; ++c) t[c] = {0x07, 0, {64, 128, 32}};
    for (int c = 16; c < 32; ++c) t[c] = {0x05, 0, {255, 255, 255}};
    for (int c = 32; c < 48; ++c) t[c] = {0x1C, 0, {255, 255, 255}};
    for (int c = 48; c < 64; ++c) t[c] = {0x1D, 0, {255, 255, 255}};
    constexpr uint8_t kinds[16][2] = {
        {0x05, 2}, {0x71, 1}, {0x59, 1}, {0x73, 1}, {0x5B, 1}, {0x01, 0}, {0x0C, 0}, {0x16, 0},
        {0x1A, 0}, {0x09, 0}, {0x01, 0}, {0x07, 0}, {0x00, 0}, {0x19, 0}, {0x16, 0}, {0x1E, 0},
    };
    for (int k = 0; k < 16; ++k) t[64 + k] = {kinds[k][0], kinds[k][1], {255, 255, 255}};
    return t;
}
inline constexpr std::array<Attributes, CodeCount> attributeTable = makeAttributeTable();

[[noreturn]] void refuseCode(uint8_t code);

// The record of a code; "Array out of range (id=%d)" for a code of 80 or more.
inline const Attributes& attributes(uint8_t code) {
    if (code >= CodeCount) refuseCode(code);
    return attributeTable[code];
}

inline uint8_t ramp(uint8_t code) { return attributes(code).look & 7; }
inline uint8_t texture(uint8_t code) { return (attributes(code).look >> 3) & 3; }
// Non-zero marks wooded ground: it hides what stands in the cell.
inline uint8_t cover(uint8_t code) { return (attributes(code).look >> 5) & 3; }
// Added to the ground along a line of sight.
inline uint8_t sightObstruction(uint8_t code) { return attributes(code).sight & 3; }

enum class Arm : uint8_t { Infantry = 0, Cavalry = 1, Artillery = 2 };
inline uint8_t speed(uint8_t code, Arm arm) { return attributes(code).speed[uint8_t(arm)]; }
// Every formation that is not a regiment moves at the cavalry's factor.
inline uint8_t commandSpeed(uint8_t code) { return attributes(code).speed[1]; }

// Codes of the older battle files: 0-47 stay, 48-66 are renumbered, 67 and above become 69.
uint8_t fromOldNumbering(uint8_t code);

} // namespace tile
