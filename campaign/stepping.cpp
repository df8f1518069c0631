#include "campaign/stepping.h"

#include <limits>

#include "framework/core/fixed_trig.h"

namespace {

// heading < 0: head for the target.
bool step(int32_t heading, MapPoint& position, const MapPoint& target, uint32_t speed,
          uint32_t elapsed, int32_t* out) {
    // In 64 bits so that a long stride cannot wrap into a short one.
    uint64_t stride = uint64_t(speed) * elapsed / 256;
    int32_t length = stride > uint64_t(std::numeric_limits<int32_t>::max())
                         ? std::numeric_limits<int32_t>::max()
                         : int32_t(stride);
    if (out) *out = length;
    int32_t dx = target.x - position.x;
    int32_t dy = target.y - position.y;
    if (length >= octagonalDistance(dx, dy)) {
        position = target;
        return true;
    }
    if (length == 0) {
        length = 10;
        if (out) *out = length;
    }
    uint16_t angle = uint16_t(heading < 0 ? fixedAtan2(dx, dy) : heading);
    position.x += fixedCos(length, angle);
    position.y += fixedSin(length, angle);
    return false;
}

} // namespace

bool stepTowards(MapPoint& position, const MapPoint& target, uint32_t speed, uint32_t elapsed,
                 int32_t* out) {
    return step(-1, position, target, speed, elapsed, out);
}

bool stepOnHeading(uint16_t heading, MapPoint& position, const MapPoint& target, uint32_t speed,
                   uint32_t elapsed, int32_t* out) {
    return step(heading, position, target, speed, elapsed, out);
}
