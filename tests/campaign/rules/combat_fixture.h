// Small forces for the tests of the combat rules: brigades of regiments whose state gives no
// modifier, so a formation's value is its weighted men, commanders with given ratings, and
// encounters over them.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/world/encounter.h"
#include "tests/campaign/army/army_fixture.h"
#include "tests/campaign/world/forces_fixture.h"

namespace combat_test {

// A regiment whose quality, fatigue, morale and supply add nothing to its brigade's value.
inline Regiment* plainRegiment(Formation* brigade, uint16_t men, uint8_t arm = ArmInfantry, uint8_t kind = 0) {
    Regiment* r = army_test::addRegiment(brigade, "1st", men, 0, regimentType(arm, kind));
    r->quality = 11;
    r->fatigue = 200;
    r->morale = 150;
    r->supply = 251;
    return r;
}

inline General* lead(Formation* f, uint8_t r1, uint8_t r2, uint8_t r3 = 0, uint8_t r4 = 0) {
    const uint8_t side = f->side();
    f->commander = std::make_unique<General>();
    f->commander->setSide(side);
    f->commander->name = "Leader";
    f->commander->ratings[0] = r1;
    f->commander->ratings[1] = r2;
    f->commander->ratings[2] = r3;
    f->commander->ratings[3] = r4;
    f->commander->unit = f;
    return f->commander.get();
}

// A side's army, corps and division, and under the division brigades of plain regiments: one
// row of regiment sizes per brigade.
using Force = world_test::Forces;

inline Force addForce(SideList& sides, uint8_t side, const std::vector<std::vector<uint16_t>>& brigades,
                      uint8_t arm = ArmInfantry, uint8_t kind = 0) {
    Force c;
    c.root = army_test::addSide(sides, side);
    c.army = c.root->createChild({}, nullptr);
    c.corps = c.army->createChild({}, nullptr);
    c.division = c.corps->createChild({}, nullptr);
    for (const auto& men : brigades) {
        Formation* b = c.division->createChild({}, nullptr);
        for (uint16_t m : men) plainRegiment(b, m, arm, kind);
        c.brigades.push_back(b);
    }
    return c;
}

inline void join(Encounter& e, std::initializer_list<Formation*> formations) {
    for (Formation* f : formations) e.appendParticipant(f, GameTime());
}

} // namespace combat_test
