// Whether one battle point can see another across the finest level of the battlefield: a
// sight line from the observer (raised a little) to the target's ground, against the ground
// and what grows on it in every cell between.
#pragma once
#include <cstdint>
#include <vector>

class Terrain;

// Points are battle positions (world units x 64) from the field's centre; points off the
// field are taken at its edge cells. Not symmetric: the observer's end is raised.
bool hasLineOfSight(const Terrain& terrain, int32_t fromX, int32_t fromZ, int32_t toX, int32_t toZ);

template <class Point>
bool hasLineOfSight(const Terrain& terrain, const Point& from, const Point& to) {
    if constexpr (requires { from.z; }) return hasLineOfSight(terrain, from.x, from.z, to.x, to.z);
    else return hasLineOfSight(terrain, from.x, from.y, to.x, to.y);
}

// Answers kept from one unit update to the next: an answer depends only on the two cells, and
// the regiments of a front ask about the same pairs of cells over and over. At the first
// question after `newUpdate` the ground is compared with the one the answers were found on, and
// they are forgotten when it differs. Gives exactly what hasLineOfSight gives.
class SightMemo {
public:
    void newUpdate() { check_ = true; }
    bool sees(const Terrain& terrain, int32_t fromX, int32_t fromZ, int32_t toX, int32_t toZ);
    template <class Point>
    bool sees(const Terrain& terrain, const Point& from, const Point& to) {
        if constexpr (requires { from.z; }) return sees(terrain, from.x, from.z, to.x, to.z);
        else return sees(terrain, from.x, from.y, to.x, to.y);
    }

private:
    void checkGround(const Terrain& terrain);

    // The two cells (28 bits) are mixed one to one: the top 17 bits of the mix pick the slot,
    // which keeps the other 11, the answer and a mark that it holds one (half the bytes of
    // keeping the cells whole, so that twice the slots stay as near the processor).
    static constexpr uint32_t Slots = 1u << 17;
    std::vector<uint16_t> slots_;
    const Terrain* terrain_ = nullptr;
    std::vector<uint8_t> heights_, tiles_;
    bool check_ = true;
};
