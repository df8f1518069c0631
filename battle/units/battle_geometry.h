// Distances, bearings and turns between battle positions. Positions are 32-bit battle units
// from the field's centre; the sums and differences here are taken wide, so units far off the
// field (read from a file) cannot overflow them.
#pragma once
#include <cstdint>
#include <limits>

#include "campaign/map_point.h"
#include "framework/core/fixed_trig.h"

namespace battlegeo {

inline int32_t clamp32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// The sum as the machine's registers would wrap it.
inline int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// The octagonal distance, max + min / 2.
inline int32_t distance(MapPoint a, MapPoint b) {
    int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    if (dx < 0) dx = -dx;
    if (dy < 0) dy = -dy;
    return clamp32(dx > dy ? dx + dy / 2 : dy + dx / 2);
}

// The angle from one point towards another (0 when they coincide).
inline uint16_t bearing(MapPoint from, MapPoint to) {
    int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
    // Halved alike until both fit: the direction stays.
    while (dx > std::numeric_limits<int32_t>::max() || dx < std::numeric_limits<int32_t>::min() ||
           dy > std::numeric_limits<int32_t>::max() || dy < std::numeric_limits<int32_t>::min()) {
        dx /= 2;
        dy /= 2;
    }
    return uint16_t(fixedAtan2(int32_t(dx), int32_t(dy)));
}

// The point length units from p along the angle.
inline MapPoint along(MapPoint p, int32_t length, uint16_t angle) {
    return {wrapAdd(p.x, fixedCos(length, angle)), wrapAdd(p.y, fixedSin(length, angle))};
}

// Turns current toward desired by at most limit, the shorter way round.
inline uint16_t turnToward(uint16_t current, uint16_t desired, uint64_t limit) {
    const int32_t delta = int16_t(uint16_t(desired - current));
    const int64_t size = delta < 0 ? -int64_t(delta) : delta;
    if (uint64_t(size) <= limit) return desired;
    return uint16_t(delta < 0 ? current - limit : current + limit);
}

// Both coordinates strictly within that distance of the centre.
inline bool within(MapPoint p, int32_t half) { return p.x > -half && p.x < half && p.y > -half && p.y < half; }

} // namespace battlegeo
