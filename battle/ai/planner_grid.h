// The planner's arithmetic on the finest terrain grid and its walks of a side's tree.
#pragma once
#include <cstdint>

#include "battle/ground/terrain.h"
#include "battle/units/formation_unit.h"
#include "campaign/army/formation.h"
#include "campaign/map_point.h"
#include "framework/core/fixed_trig.h"

namespace planner {

// The cell of a battle position: signed division, so a point west of the field gives 0 or less.
inline int32_t cellOf(int32_t coordinate) {
    return int32_t((int64_t(Terrain::HalfMap) + (coordinate >> 6)) / Terrain::FinestCellSize);
}
inline int32_t cornerOf(int32_t index) { return (index * Terrain::FinestCellSize - Terrain::HalfMap) * 64; }
inline MapPoint cornerPoint(int32_t ix, int32_t iy) { return {cornerOf(ix), cornerOf(iy)}; }

inline bool onGrid(MapPoint p, int32_t n) {
    const int32_t x = cellOf(p.x), y = cellOf(p.y);
    return x >= 0 && x <= n && y >= 0 && y <= n;
}
inline bool insideGrid(MapPoint p, int32_t n) {
    const int32_t x = cellOf(p.x), y = cellOf(p.y);
    return x >= 1 && x <= n && y >= 1 && y <= n;
}
inline bool wellInside(MapPoint p, int32_t n) {
    const int32_t x = cellOf(p.x), y = cellOf(p.y);
    return x >= 1 && x <= n - 1 && y >= 1 && y <= n - 1;
}
inline bool insideByMargin(MapPoint p, int32_t n, int32_t m) {
    const int32_t x = cellOf(p.x), y = cellOf(p.y);
    return x > m && x < n - m && y > m && y < n - m;
}
// Strictly inside: 0 < index < n on both axes.
inline bool strictlyInside(MapPoint p, int32_t n) {
    const int32_t x = cellOf(p.x), y = cellOf(p.y);
    return x > 0 && x < n && y > 0 && y < n;
}
// |x| and |y| below half the field.
inline bool onField(MapPoint p) { return p.x > -0x78000 && p.x < 0x78000 && p.y > -0x78000 && p.y < 0x78000; }

// The table's own value (Q14) of a bearing's cosine and sine.
inline int32_t q14Cos(uint16_t a) {
    const uint32_t u = a;
    if (u < 0x4000) return cosineTable[u / 32];
    if (u < 0x8000) return -cosineTable[(0x8000 - u) / 32];
    if (u < 0xC000) return -cosineTable[(u - 0x8000) / 32];
    return cosineTable[(0x10000 - u) / 32];
}
inline int32_t q14Sin(uint16_t a) { return q14Cos(uint16_t(a - 0x4000)); }

inline bool descends(const Formation* f) { return f->battleUnit || (f->flags & FormationDescendantIndependent); }

// Every brigade with a battle unit below the formation, armies and corps entered only with a
// battle unit or an independent descendant, divisions always (strict: divisions too).
template <class Fn>
void forEachBrigade(Formation* f, Fn&& fn, bool strict = false) {
    if (f->level == LevelBrigade) {
        if (f->battleUnit) fn(f);
        return;
    }
    if (f->level > LevelBrigade) return;
    if (f->level >= LevelArmy && (f->level < LevelDivision || strict) && !descends(f)) return;
    for (Formation* c = f->firstChild; c; c = c->nextSibling) forEachBrigade(c, fn, strict);
}

// Every army, corps, division and brigade below the root, whatever its flags.
template <class Fn>
void forEachCommandLevel(Formation* f, Fn&& fn) {
    for (Formation* c = f->firstChild; c; c = c->nextSibling) {
        if (c->level > LevelBrigade) continue;
        fn(c);
        forEachCommandLevel(c, fn);
    }
}

// Every army, corps, division and brigade that the walk reaches: armies and corps are entered
// only with a battle unit or an independent descendant.
template <class Fn>
void forEachWalked(Formation* f, Fn&& fn) {
    for (Formation* c = f->firstChild; c; c = c->nextSibling) {
        if (c->level > LevelBrigade) continue;
        fn(c);
        if (c->level < LevelDivision && !descends(c)) continue;
        forEachWalked(c, fn);
    }
}

inline FormationUnit& unitRef(const Formation* f) { return *static_cast<FormationUnit*>(f->battleUnit.get()); }

} // namespace planner
