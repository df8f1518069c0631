/*
 * Searches the finest terrain grid for places to move to. findPosition and findApproach step
 * outward from a start cell one row at a time; scanRow lays each row across the bearing. A cell
 * that is higher, or at least as high and covered, replaces the current best. findPosition can
 * turn its row layout through four quarter turns and skips sine-row cells near enemy brigades.
 * findApproach also keeps the lowest cell below its high point for long approaches. seekHighGround
 * compares a point's cell with four cells at a radius. Results are cell corner points, or the
 * start or enemy point when there is nothing to search.
 */
#include <cstdlib>

#include "battle/ai/battle_planner.h"
#include "battle/ai/planner_grid.h"
#include "battle/game/battle_game.h"
#include "battle/ground/tile_codes.h"
#include "campaign/army/side_list.h"

using namespace planner;

namespace {

// A fan row's sine rows lie near the quarter bearings, where the cosine would be too short.
bool sineRow(uint16_t b) { return (b > 0x2000 && b < 0x6000) || (b > 0xa000 && b < 0xe000); }

// A tile counts as cover when its cover code is nonzero.
bool hasCover(const TerrainLevel& level, int32_t x, int32_t y) { return tile::cover(level.tileAt(x, y)) != 0; }

// Calls fn (cx, cy, sine) for every cell of the row at distance I; halfWidth gets the row's
// direction (true for a sine row) and answers K.
template <class Width, class Fn>
void scanRow(int32_t x0, int32_t y0, int32_t c, int32_t s, uint16_t scanBearing, int32_t I, Width&& halfWidth, Fn&& fn) {
    const bool sine = sineRow(scanBearing);
    const int32_t J = sine ? fixedSin(I, scanBearing) : fixedCos(I, scanBearing);
    // K is at least 1, so a row has at least two cells. The loop runs from J − K to J + K − 1, 2K
    // cells in all; for J = 3 and K = 1 that is i = 2 and 3.
    int32_t K = std::abs(halfWidth(sine));
    if (K < 1) K = 1;
    for (int32_t i = J - K; i <= J + K - 1; ++i) {
        // c and s are Q14 values, so dividing by 0x4000 brings the products back to cells.
        const int32_t cx = x0 + (c * I - s * i) / 0x4000;
        const int32_t cy = y0 + (s * I - c * i) / 0x4000;
        fn(cx, cy, sine);
    }
}

} // namespace

MapPoint BattlePlanner::findPosition(MapPoint from, MapPoint towards, bool allQuarters) const {
    const TerrainLevel& level = grid();
    const int32_t n = level.cells();
    const int32_t fx = cellOf(from.x), fy = cellOf(from.y);
    const uint16_t b = uint16_t(fixedAtan2(towards.x - from.x, towards.y - from.y));
    // A third of the distance under 0x1e000 leaves the unit where it is.
    if (octagonalDistance(towards.x - from.x, towards.y - from.y) / 3 < 0x1e000) return from;
    const int32_t dc = octagonalDistance(cellOf(towards.x) - fx, cellOf(towards.y) - fy) / 3;
    // Rows run from 5 up to, but not including, last. With dc = 20 that is rows 5 to 17 on a first
    // deployment and 5 to 15 otherwise.
    const int32_t first = 5, last = dc - 7 + (hasFlag(PlannerFirstDeployment) ? 5 : 3);
    const int32_t c = q14Cos(b), s = q14Sin(b);
    const int32_t u = cosineTable[341], v = cosineTable[170];

    // Enemy brigades, gathered once: the scan asks for each candidate in a sine row.
    std::vector<MapPoint> enemies;
    // With no sides or no enemy root the list stays empty and nearEnemy is always false.
    if (SideRoot* root = sides ? sides->find(side ^ 3) : nullptr)
        forEachBrigade(root, [&](Formation* f) { enemies.push_back(unitRef(f).position); });
    auto nearEnemy = [&](MapPoint p) {
        for (MapPoint e : enemies)
            if (octagonalDistance(e.x - p.x, e.y - p.y) < 0x3c000) return true;
        return false;
    };

    bool found = false;
    int32_t bx = 0, by = 0, bh = 0;
    const int passes = allQuarters ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        // The four passes turn the layout by 0x4000 each; the last adds 0x10000, which wraps back
        // to b. c and s stay those of b throughout.
        const uint16_t scanBearing = allQuarters ? uint16_t(b + 0x4000 * (pass + 1)) : b;
        for (int32_t I = first; I < last; ++I) {
            auto width = [&](bool sine) { return sine ? (s * I) / 0x4000 : (c * (I * u / v)) / 0x4000; };
            scanRow(fx, fy, c, s, scanBearing, I, width, [&](int32_t cx, int32_t cy, bool sine) {
                // Cells within 8 of the grid edge are skipped.
                if (!(cx > 8 && cx < n - 8 && cy > 8 && cy < n - 8)) return;
                const int32_t h = level.vertexHeight(cx, cy);
                // The first cell in bounds becomes the best without any enemy or cover test.
                if (!found) {
                    found = true;
                    bx = cx, by = cy, bh = h;
                    return;
                }
                if (h < bh) return;
                if (sine && nearEnemy(cornerPoint(cx, cy))) return;
                if (h > bh || hasCover(level, cx, cy)) bx = cx, by = cy, bh = h;
            });
        }
    }
    return found ? cornerPoint(bx, by) : from;
}

MapPoint BattlePlanner::findApproach(const Formation& own, const Formation& enemy) const {
    const TerrainLevel& level = grid();
    const int32_t n = level.cells();
    const MapPoint xp = unitRef(&own).position, ep = unitRef(&enemy).position;
    const int32_t x0 = cellOf(xp.x), y0 = cellOf(xp.y);
    // An own unit off the grid goes straight for the enemy.
    if (x0 < 0 || x0 > n || y0 < 0 || y0 > n) return ep;
    const uint16_t b = uint16_t(fixedAtan2(ep.x - xp.x, ep.y - xp.y));
    const int32_t d = octagonalDistance(ep.x - xp.x, ep.y - xp.y);
    // R is half the distance counted in finest cells, using the same scaling as cellOf; 3 or fewer
    // goes straight for the enemy.
    const int32_t R = ((d >> 6) / Terrain::FinestCellSize) / 2;
    if (R <= 3) return ep;
    const int32_t c = q14Cos(b), s = q14Sin(b);
    const int32_t u = cosineTable[438], v = cosineTable[73];

    struct Best {
        bool set = false;
        int32_t x = 0, y = 0, h = 0;
        void take(int32_t cx, int32_t cy, int32_t height) { set = true, x = cx, y = cy, h = height; }
    } high, low;
    for (int32_t I = 2; I < R; ++I) {
        auto width = [&](bool sine) { return ((sine ? s : c) * (I * u / v)) / 0x4000; };
        scanRow(x0, y0, c, s, b, I, width, [&](int32_t cx, int32_t cy, bool sine) {
            if (!(cx > 0 && cx < n && cy > 0 && cy < n)) return;
            const int32_t h = level.vertexHeight(cx, cy);
            // A cell lower than the high point goes to low, where the lowest wins. At an equal low
            // height, a non-sine cell or a covered one replaces it.
            if (high.set && h < high.h) {
                if (!low.set || h < low.h) low.take(cx, cy, h);
                else if (h == low.h && (!sine || hasCover(level, cx, cy))) low.take(cx, cy, h);
                return;
            }
            // A cell that is at least the high height replaces high when it is strictly higher or
            // covered.
            if (!high.set || h > high.h || hasCover(level, cx, cy)) high.take(cx, cy, h);
        });
    }
    if (!high.set || d < 0x1e000) return ep;
    // For distances of 0x3c000 and more the low cell is preferred; shorter approaches use the high
    // one.
    if (d >= 0x3c000 && low.set) return cornerPoint(low.x, low.y);
    return cornerPoint(high.x, high.y);
}

void BattlePlanner::seekHighGround(const Formation& formation, int radius, MapPoint& at) const {
    // Only formations of the planner's own side are moved.
    if (formation.side() != side) return;
    const TerrainLevel& level = grid();
    const int32_t n = level.cells();
    const int32_t ix = cellOf(at.x), iy = cellOf(at.y);
    int32_t bx = ix, by = iy, best = level.vertexHeight(ix, iy);
    // Two candidates lie at ix − radius and two at ix, each at iy ± radius.
    const int32_t candidates[4][2] = {{ix - radius, iy + radius}, {ix - radius, iy - radius}, {ix, iy + radius}, {ix, iy - radius}};
    for (const auto& v : candidates) {
        if (!(v[0] > 0 && v[0] < n && v[1] > 0 && v[1] < n)) continue;
        const int32_t h = level.vertexHeight(v[0], v[1]);
        // The >= lets a later equal candidate win over earlier ones and over the start.
        if (h >= best) bx = v[0], by = v[1], best = h;
    }
    // at is always rewritten, so an unchanged point still snaps to its cell's corner.
    at = cornerPoint(bx, by);
}
