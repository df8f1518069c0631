// A position on the campaign map, and of a battle unit on its battlefield: 16.16 map units.
#pragma once
#include <cstdint>

struct MapPoint {
    int32_t x = 0;
    int32_t y = 0;

    void set(int32_t newX, int32_t newY) {
        x = newX;
        y = newY;
    }
    friend MapPoint operator+(MapPoint a, MapPoint b) { return {a.x + b.x, a.y + b.y}; }
    friend MapPoint operator-(MapPoint a, MapPoint b) { return {a.x - b.x, a.y - b.y}; }
    // Each coordinate by signed division (truncating toward zero).
    friend MapPoint operator/(MapPoint a, int32_t d) { return {a.x / d, a.y / d}; }
    friend bool operator==(MapPoint a, MapPoint b) = default;
};

// The travel distance: max (|dx|, |dy|) + min (|dx|, |dy|) / 2.
inline int32_t octagonalDistance(int32_t dx, int32_t dy) {
    int32_t ax = dx < 0 ? -dx : dx;
    int32_t ay = dy < 0 ? -dy : dy;
    return ax > ay ? ax + ay / 2 : ay + ax / 2;
}
