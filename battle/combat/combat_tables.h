// The numbers of contact, fire, close combat and morale: bands of the regiments' qualities and
// the modifiers each band adds, volley rates by distance, close-combat strengths.
#pragma once
#include <cstdint>

#include "campaign/army/formation_classes.h"

namespace combat {

// Bands of a quality value over the rating tables' bounds.
uint8_t qualityBand(uint8_t value);   // {50, 100, 140, 200}: 0-4
uint8_t fatigueBand(uint8_t value);   // {75, 125, 200}: 0-3
uint8_t moraleBand(uint8_t value);    // {1, 50, 100, 140, 200}: 0-5
uint8_t supplyBand(uint8_t value);    // {1, 75, 200}: 0-3
uint8_t rating2Band(uint8_t value);   // {50, 100, 140, 200}: 0-4

// A modifier of a four-entry table by a five-band scale: the top band takes the last entry.
inline int32_t byBand(const int8_t (&table)[4], uint8_t band) { return table[band < 4 ? band : 3]; }

inline constexpr int8_t volleyQuality[4] = {-1, 0, 1, 2};
inline constexpr int8_t volleyFatigue[4] = {1, 0, -1, -2};
inline constexpr int8_t volleyMorale[6] = {0, -2, -1, 0, 1, 2};
inline constexpr int8_t volleySupply[4] = {-3, -2, -1, 0};

inline constexpr int8_t closeQuality[4] = {1, 0, 1, 2};
inline constexpr int8_t closeFatigue[4] = {1, 0, -1, -2};
inline constexpr int8_t closeMorale[6] = {-10, -2, -1, 0, 1, 2};

inline constexpr int8_t moraleQuality[5] = {10, 5, 0, -5, -10};
inline constexpr int8_t moraleFatigue[4] = {10, 0, -5, -10};
inline constexpr int8_t moraleSupply[4] = {-20, -10, 0, 5};
inline constexpr int8_t moraleBrigadeCommander[4] = {-20, -10, 5, 10};
inline constexpr int8_t moraleGroupCommander[4] = {-10, -5, 5, 10};

// Volley base rate by arm, class and distance band (infantry and cavalry use bands 0-6).
inline constexpr uint8_t volleyRate[3][4][8] = {
    {{6, 5, 4, 3, 2, 1, 0, 0}, {5, 4, 3, 2, 1, 0, 0, 0}, {6, 5, 5, 4, 3, 2, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
    {{4, 3, 2, 1, 0, 0, 0, 0}, {4, 3, 1, 0, 0, 0, 0, 0}, {6, 5, 4, 3, 2, 1, 0, 0}, {4, 3, 2, 1, 0, 0, 0, 0}},
    {{16, 8, 4, 3, 3, 2, 2, 1}, {10, 6, 3, 3, 3, 2, 2, 0}, {10, 6, 3, 4, 4, 3, 3, 2}, {0, 0, 0, 0, 0, 0, 0, 0}},
};
// Bounds of the distance bands in units of d x 11 / 768 (two to the yard).
inline constexpr int32_t smallArmsBands[6] = {50, 100, 150, 200, 300, 400};
inline constexpr int32_t artilleryBands[7] = {100, 200, 300, 500, 800, 1200, 1500};

// The band of a scaled distance: how many of the arm's bounds lie below it, counted from the
// first.
uint8_t distanceBand(uint8_t arm, int64_t scaled);

inline constexpr uint8_t closeStrength[3][4] = {{5, 4, 6, 0}, {8, 6, 2, 2}, {2, 2, 2, 2}};

} // namespace combat
