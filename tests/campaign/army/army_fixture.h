// Small orders of battle built in code, the game options and texts they read, a battle unit of
// our own, and a check of the tree's links, for the tests of the order of battle (and its fuzz
// target).
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "campaign/army/army_services.h"
#include "campaign/army/formation_classes.h"
#include "campaign/army/side_list.h"

namespace army_test {

// Every text the order of battle reads, each "T" and its number unless named here.
inline std::map<int, std::string> armyTexts() {
    std::map<int, std::string> texts;
    auto numbered = [](int n) {
        char text[16];
        std::snprintf(text, sizeof text, "T%d", n);
        return std::string(text);
    };
    for (int n = 214; n <= 275; ++n) texts[n] = numbered(n);
    for (int n : {335, 336, 360, 361, 362, 363, 364, 382, 383, 384, 385, 386, 387}) texts[n] = numbered(n);
    texts[214] = "Infantry";
    texts[219] = "Cavalry";
    texts[225] = "Field Artillery";
    return texts;
}

// A battle unit that only carries what the order of battle reads and writes.
class TestUnit : public BattleUnit {
public:
    explicit TestUnit(BattleUnitKind k) : kind(k) {}
    void draw(BattleView*) override { ++draws; }
    BattleUnitRecord record() const override { return saved; }
    void restore(const BattleUnitRecord& r) override { saved = r; }
    BattleUnitKind kind;
    BattleUnitRecord saved;
    int draws = 0;
};

inline std::unique_ptr<BattleUnit> makeTestUnit(Formation& formation, BattleUnitKind kind) {
    auto unit = std::make_unique<TestUnit>(kind);
    // As the battle does: the campaign flags are copied in.
    unit->flags = uint8_t((formation.flags >> 1) & 0x0F);
    return unit;
}

inline TestUnit* unitOf(const Formation* f) { return static_cast<TestUnit*>(f->battleUnit.get()); }

// --- building ------------------------------------------------------------------------------

inline SideRoot* addSide(SideList& sides, uint8_t side) {
    auto* root = new SideRoot;
    root->sideNumber = side;
    sides.append(root);
    return root;
}

// A child by createChild at the point; brigades make regiments of the given name.
inline Formation* addChild(Formation* parent, MapPoint at = {}, const char* name = nullptr) {
    return parent->createChild(at, name);
}

inline Regiment* addRegiment(Formation* brigade, const char* name, uint16_t men, uint16_t absent = 0,
                             uint8_t type = regimentType(ArmInfantry, 0)) {
    auto* r = static_cast<Regiment*>(brigade->createChild(brigade->position, name));
    r->menPresent = men;
    r->menAbsent = absent;
    r->type = type;
    return r;
}

inline Regiment* addUnassignedRegiment(SideRoot* root, const char* name, uint16_t men, uint16_t absent = 0,
                                       uint8_t type = regimentType(ArmInfantry, 0)) {
    Regiment* r = Regiment::constructAt({}, name, type).release();
    r->menPresent = men;
    r->menAbsent = absent;
    root->addUnassignedUnit(r);
    return r;
}

inline General* giveGeneral(SideList& sides, Formation* f, const char* name, uint8_t side) {
    auto g = General::constructNamed(name, side);
    General* raw = g.get();
    sides.assignGeneral(std::move(g), f);
    return raw;
}

inline General* addUnassignedGeneral(SideRoot* root, const char* name) {
    auto g = General::constructNamed(name, root->sideNumber);
    General* raw = g.get();
    root->addUnassignedGeneral(std::move(g));
    return raw;
}

// One side's line of command from the root to a brigade with two regiments.
struct Chain {
    SideRoot* root = nullptr;
    Formation* army = nullptr;
    Formation* corps = nullptr;
    Formation* division = nullptr;
    Formation* brigade = nullptr;
    Regiment* first = nullptr;
    Regiment* second = nullptr;
};

// Side 1: army, corps, division and brigade standing at (1000, 1000) to (4000, 4000), the
// brigade with the 1st (500 men) and the 2nd (300 men).
inline Chain buildChain(SideList& sides) {
    Chain c;
    c.root = addSide(sides, 1);
    c.army = addChild(c.root, {1000, 1000});
    c.corps = addChild(c.army, {2000, 2000});
    c.division = addChild(c.corps, {3000, 3000});
    c.brigade = addChild(c.division, {4000, 4000});
    c.first = addRegiment(c.brigade, "1st", 500);
    c.second = addRegiment(c.brigade, "2nd", 300);
    return c;
}

// Both sides: side 1 with two armies (the first of two corps of two divisions of two brigades
// of three regiments, the second of one corps, division and brigade), side 2 with one army of
// the same first shape; generals on the armies, corps and some divisions and brigades; two
// unassigned regiments and two unassigned generals on each side. Positions differ per
// formation.
inline void buildRichSides(SideList& sides) {
    for (uint8_t side = 1; side <= 2; ++side) {
        SideRoot* root = addSide(sides, side);
        int counter = 0;
        const int armies = side == 1 ? 2 : 1;
        for (int a = 0; a < armies; ++a) {
            Formation* army = addChild(root, {side * 1000000 + a * 100000, 50000});
            giveGeneral(sides, army, (std::string("Army general ") + char('A' + a)).c_str(), side);
            const int corps = a == 0 ? 2 : 1;
            for (int c = 0; c < corps; ++c) {
                Formation* k = addChild(army, {army->position.x + c * 10000, 60000});
                giveGeneral(sides, k, (std::string("Corps general ") + char('A' + a) + char('0' + c)).c_str(), side);
                for (int d = 0; d < corps; ++d) {
                    Formation* div = addChild(k, {k->position.x + d * 1000, 70000});
                    if (d == 0) giveGeneral(sides, div, "Division general", side);
                    for (int b = 0; b < corps; ++b) {
                        Formation* brigade = addChild(div, {div->position.x + b * 100, 80000});
                        if (b == 0) giveGeneral(sides, brigade, "Brigade general", side);
                        for (int r = 0; r < 3; ++r) {
                            std::string name = std::to_string(++counter) + (side == 1 ? "th Ohio" : "th Georgia");
                            Regiment* reg = addRegiment(brigade, name.c_str(), uint16_t(300 + 37 * counter % 400),
                                                        uint16_t(counter % 5 * 10),
                                                        regimentType(uint8_t(r == 2 ? ArmArtillery : counter % 2), uint8_t(counter % 3)));
                            reg->position = {brigade->position.x + r, 90000};
                        }
                    }
                }
            }
        }
        addUnassignedRegiment(root, side == 1 ? "1st Pool" : "2nd Pool", 600);
        addUnassignedRegiment(root, side == 1 ? "3rd Pool" : "4th Pool", 700, 10);
        addUnassignedGeneral(root, side == 1 ? "Spare North One" : "Spare South One");
        addUnassignedGeneral(root, side == 1 ? "Spare North Two" : "Spare South Two");
    }
}

// Every formation of the trees and pools, roots first, depth first in chain order.
inline std::vector<Formation*> everyFormation(const SideList& sides) {
    std::vector<Formation*> all;
    std::function<void(Formation*)> walk = [&](Formation* f) {
        for (; f; f = f->nextSibling) {
            all.push_back(f);
            walk(f->firstChild);
        }
    };
    for (Formation* r = sides.first; r; r = r->nextSibling) {
        all.push_back(r);
        walk(r->firstChild);
        for (Formation* u = static_cast<SideRoot*>(r)->firstUnassigned; u; u = u->nextSibling) all.push_back(u);
    }
    return all;
}

inline std::vector<General*> everyGeneral(const SideList& sides) {
    std::vector<General*> all;
    for (Formation* f : everyFormation(sides))
        if (f->commander) all.push_back(f->commander.get());
    for (Formation* r = sides.first; r; r = r->nextSibling)
        for (auto& g : static_cast<SideRoot*>(r)->unassignedGenerals) all.push_back(g.get());
    return all;
}

// The first broken link of the trees and pools, or "" when they hold together: levels one
// apart, child counts, parent links, commanders that name their formation, marks on every
// ancestor of a flag, pools of regiments and generals without a command.
inline std::string treeFault(const SideList& sides) {
    std::string fault;
    std::function<void(Formation*)> walk = [&](Formation* f) {
        int n = 0;
        for (Formation* c = f->firstChild; c && fault.empty(); c = c->nextSibling, ++n) {
            if (n > 255) fault = "child chain does not end";
            else if (c->parent != f) fault = "parent link";
            else if (c->level != f->level + 1) fault = "level " + std::to_string(c->level) + " under " + std::to_string(f->level);
            else if ((c->flags & 0x06) && !(f->flags & FormationDescendantOwnOrders)) fault = "own-orders mark missing";
            else if ((c->flags & 0x18) && !(f->flags & FormationDescendantIndependent)) fault = "independent mark missing";
            else walk(c);
        }
        if (fault.empty() && n != f->childCount) fault = "child count " + std::to_string(f->childCount) + " for " + std::to_string(n);
        if (fault.empty() && f->commander && f->commander->unit != f) fault = "commander's unit";
    };
    for (Formation* r = sides.first; r && fault.empty(); r = r->nextSibling) {
        if (r->level != LevelSide || r->parent) fault = "root";
        else walk(r);
        auto* root = static_cast<SideRoot*>(r);
        int n = 0;
        for (Formation* u = root->firstUnassigned; u && fault.empty(); u = u->nextSibling)
            if (++n > 10000 || u->level != LevelRegiment || u->parent || u->firstChild) fault = "unassigned unit";
        for (auto& g : root->unassignedGenerals)
            if (fault.empty() && (g->unit || g->side() != root->sideNumber)) fault = "unassigned general";
    }
    return fault;
}

} // namespace army_test
