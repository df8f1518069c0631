#include "battle/view/battle_camera.h"

#include <algorithm>
#include <limits>

#include "battle/ground/terrain.h"
#include "data/texts/names.h"
#include "framework/core/error.h"
#include "framework/core/fixed_trig.h"

namespace {

// a x cos (angle) and a x sin (angle) as fixedCos and fixedSin give them, in 64 bits: the
// table's factor times a, truncated toward zero.
int64_t cosOf(int64_t a, uint16_t angle) { return a * fixedCos(16384, angle) / 16384; }
int64_t sinOf(int64_t a, uint16_t angle) { return a * fixedSin(16384, angle) / 16384; }

int32_t saturated(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void checkZoom(int zoom) {
    if (zoom < 0 || zoom >= BattleCamera::ZoomSteps) throw Error::format("Array out of range (id=%d)", zoom);
}

int32_t eyeDistanceAt(int zoom) { return cameraZoomDistances[zoom] * 20 / 5; }

} // namespace

void BattleCamera::init(int32_t x, int32_t z, uint16_t yaw_, uint16_t pitch_, int zoom_) {
    checkZoom(zoom_);
    focalNumerator = 20;
    focalDenominator = 5;
    focusX = x;
    focusZ = z;
    yaw = yaw_;
    pitch = pitch_;
    zoom = int8_t(zoom_);
    eyeDistance = eyeDistanceAt(zoom);
}

bool BattleCamera::zoomIn() {
    if (zoom <= 0) return false;
    setZoom(zoom - 1);
    return true;
}

bool BattleCamera::zoomOut() {
    if (zoom >= ZoomSteps - 1) return false;
    setZoom(zoom + 1);
    return true;
}

void BattleCamera::setZoom(int zoom_) {
    checkZoom(zoom_);
    zoom = int8_t(zoom_);
    eyeDistance = eyeDistanceAt(zoom);
}

void BattleCamera::setZoomAt(int zoom_, int32_t x, int32_t z) {
    setZoom(zoom_);
    focusX = x;
    focusZ = z;
}

void BattleCamera::setScreenSize(int width, int height) {
    screenWidth = int16_t(width);
    screenHeight = int16_t(height);
}

int16_t BattleCamera::compassText() const { return int16_t(texts::Compass + quadrant()); }

int BattleCamera::level() const { return Terrain::levelForZoom(zoom); }

void BattleCamera::frameTerrain(const Terrain& terrain) {
    const int levelIndex = level();
    const TerrainLevel& l = terrain.level(levelIndex);
    const int64_t c = l.cellSize(), n = l.cells(), half = Terrain::HalfMap;
    const int64_t span = cameraZoomDistances[zoom] / c;
    // In 64 bits: the focus is never kept on the field, so it may lie anywhere.
    auto first = [&](int32_t focus) {
        int64_t f = (int64_t(focus) + half) / c - span / 2;
        if (f < 0) f = 0;
        if (f > n - span) f = n - span;
        return f;
    };
    const int64_t firstColumn = first(focusX), firstRow = first(focusZ);
    const int64_t endColumn = std::min(firstColumn + span, n), endRow = std::min(firstRow + span, n);
    window = {int16_t(firstColumn), int16_t(firstRow), int16_t(endColumn - firstColumn), int16_t(endRow - firstRow)};
    const int16_t k = int16_t(c / Terrain::FinestCellSize);
    finestWindow = {int16_t(window.firstColumn * k), int16_t(window.firstRow * k), int16_t(window.columns * k),
                    int16_t(window.rows * k)};
    west = int32_t(firstColumn * c - half);
    east = int32_t(endColumn * c - half);
    north = int32_t(firstRow * c - half);
    south = int32_t(endRow * c - half);
    centreX = (west + east) / 2;
    centreZ = (north + south) / 2;
    centreY = terrain.groundHeight(zoom, centreX, centreZ);
}

void BattleCamera::project(ViewPoint& p) const {
    const int64_t x = int64_t(p.x) - centreX, y = int64_t(p.y) - centreY;
    // Mirrored: measured northward, so the picture is not seen from below the ground.
    const int64_t z = centreZ - int64_t(p.z);
    const uint16_t turn = uint16_t(-yaw), tilt = uint16_t(-pitch);
    int64_t sx = cosOf(x, turn) + sinOf(z, turn);
    const int64_t z1 = cosOf(z, turn) - sinOf(x, turn);
    const int64_t z2 = cosOf(z1, tilt) + sinOf(y, tilt);
    int64_t sy = cosOf(y, tilt) - sinOf(z1, tilt);
    const int64_t depth = z2 + eyeDistance;
    sx = sx * screenWidth / focalDenominator;
    sy = sy * screenWidth / focalDenominator;
    if (depth != 0) {
        const int64_t d = depth < 0 ? -depth : depth;
        sx = sx * focalNumerator / d;
        sy = sy * focalNumerator / d;
    } else {
        sx = sy = 0;
    }
    p = {saturated(sx + screenWidth / 2), saturated(screenHeight / 2 - sy), saturated(depth)};
}

bool BattleCamera::unproject(ViewPoint& p) const {
    if (screenWidth == 0) return false;
    const int64_t depth = p.z;
    int64_t x = int64_t(p.x) - screenWidth / 2, y = screenHeight / 2 - int64_t(p.y);
    x = x * depth / focalNumerator;
    y = y * depth / focalNumerator;
    x = x * focalDenominator / screenWidth;
    y = y * focalDenominator / screenWidth;
    const int64_t z = depth - eyeDistance;
    const int64_t z1 = cosOf(z, pitch) + sinOf(y, pitch);
    const int64_t y1 = cosOf(y, pitch) - sinOf(z, pitch);
    const int64_t x1 = cosOf(x, yaw) + sinOf(z1, yaw);
    const int64_t z2 = cosOf(z1, yaw) - sinOf(x, yaw);
    p = {saturated(x1 + centreX), saturated(y1 + centreY), saturated(centreZ - z2)};
    return true;
}

bool BattleCamera::inView(int32_t x, int32_t z) const {
    const int32_t wx = x >> 6, wz = z >> 6;
    return wx >= west && wx <= east && wz >= north && wz <= south;
}

void BattleLight::setDirection() {
    const int32_t s = fixedSin(256, a);
    direction = {-fixedSin(s, b), -fixedCos(256, a), -fixedCos(s, b)};
    direction.normalise();
}

int32_t BattleLight::shade(const Vector3& normal) const {
    int64_t d = Vector3::dot(normal, direction);
    if (d < 0) d = -d;
    const int64_t t = d * contrast / 65536;
    const int64_t brightness = ambient + (FullBrightness - ambient) * t / FullBrightness;
    // Kept in 16 bits without wrapping: a long normal must not turn a bright slope dark.
    return int32_t(std::clamp<int64_t>(brightness, INT16_MIN, INT16_MAX));
}
