// Order-of-battle pieces placed on the map for the tests of the world's rules: a side's army,
// corps and division, and brigades of one regiment each at given map points.
#pragma once
#include <vector>

#include "campaign/army/side_list.h"
#include "tests/campaign/army/army_fixture.h"
#include "tests/campaign/world/world_fixture.h"

namespace world_test {

struct Forces {
    SideRoot* root = nullptr;
    Formation* army = nullptr;
    Formation* corps = nullptr;
    Formation* division = nullptr;
    std::vector<Formation*> brigades;
};

// A brigade at the point under the division, with one regiment of that many men there.
inline Formation* addBrigade(Formation* division, MapPoint point, uint16_t men = 500) {
    Formation* brigade = division->createChild(point, nullptr);
    Regiment* r = army_test::addRegiment(brigade, "1st", men);
    r->position = point;
    return brigade;
}

// The side's army, corps and division at the first point (or the map's origin) with a brigade
// at every point.
inline Forces addForces(SideList& sides, uint8_t side, const std::vector<MapPoint>& points) {
    Forces f;
    f.root = army_test::addSide(sides, side);
    const MapPoint base = points.empty() ? MapPoint() : points.front();
    f.army = f.root->createChild(base, nullptr);
    f.corps = f.army->createChild(base, nullptr);
    f.division = f.corps->createChild(base, nullptr);
    for (const MapPoint& p : points) f.brigades.push_back(addBrigade(f.division, p));
    return f;
}

} // namespace world_test
