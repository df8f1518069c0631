// Whether one battle point can see another across the finest level of the battlefield: a
// sight line from the observer (raised a little) to the target's ground, against the ground
// and what grows on it in every cell between.
#pragma once
#include <cstdint>

class Terrain;

// Points are battle positions (world units x 64) from the field's centre; points off the
// field are taken at its edge cells. Not symmetric: the observer's end is raised.
bool hasLineOfSight(const Terrain& terrain, int32_t fromX, int32_t fromZ, int32_t toX, int32_t toZ);

template <class Point>
bool hasLineOfSight(const Terrain& terrain, const Point& from, const Point& to) {
    if constexpr (requires { from.z; }) return hasLineOfSight(terrain, from.x, from.z, to.x, to.z);
    else return hasLineOfSight(terrain, from.x, from.y, to.x, to.y);
}
