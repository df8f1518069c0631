// The one-step movers of the campaign's hourly movement and of the battle units.
#pragma once
#include <cstdint>

#include "campaign/map_point.h"

// Moves the position by speed x elapsed / 256 toward the target, or onto it when it lies
// within that step; true when it arrived. A step that truncates to 0 moves 10 units, so a
// slow mover never stalls. The step taken (before the arrival test cuts it short) goes to
// *step when given.
bool stepTowards(MapPoint& position, const MapPoint& target, uint32_t speed, uint32_t elapsed,
                 int32_t* step = nullptr);
// The same along a given heading; arrival is still judged by the distance to the target.
bool stepOnHeading(uint16_t heading, MapPoint& position, const MapPoint& target, uint32_t speed,
                   uint32_t elapsed, int32_t* step = nullptr);
