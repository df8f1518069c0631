// The battle's distances in battle position units (about 139.6 to the yard), one table for
// the fire and contact rules, the leash of commands and the line of sight.
#pragma once
#include <cstdint>

namespace battledistance {

// Closer than this two points always see each other (100 yards).
constexpr int32_t AlwaysSeen = 13963;

// Fire range by arm (infantry, cavalry, artillery) and class.
inline constexpr int32_t fireRange[3][4] = {
    {27927, 13963, 41890, 0},
    {13963, 6981, 24436, 10472},
    {139636, 104727, 139636, 139636},
};

// Close distance by experience band.
inline constexpr int32_t closeDistance[5] = {3490, 6981, 5236, 3490, 6981};
// The band every regiment takes while close distances by experience are switched off.
constexpr int PlainCloseBand = 2;

// How far a command may stray from its parent, by the parent's level.
inline constexpr int32_t leash[5] = {983040, 491520, 245760, 122880, 61440};

} // namespace battledistance
