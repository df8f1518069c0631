// The historical battles made from data/battles, checked as the game and a student of the war
// would check them: the field holds only the battle's tiles and objects, every unit stands on
// dry ground in its brigade's slots, every formation of the sources is there under its
// commander with its men, and the day starts before nightfall. The files the data build wrote
// are read back by the game's own reader and checked the same way.
#include "tools/scenario/historical_battle.h"

#include "battle/files/battle_chunks.h"
#include "battle/game/battle_game.h"
#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "campaign/army/formation_classes.h"
#include "campaign/army/side_list.h"
#include "campaign/rules/battle_outcome.h"
#include "campaign/world/encounter.h"
#include "platform/host_paths.h"
#include "tests/battle/files/battle_files_fixture.h"
#include "tests/tools/data_tree_fixture.h"
#include "tools/scenario/battle_field.h"
#include "tools/scenario/relief_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using kit::battle::HistoricalBattle;

const kit::battle::BattleSourcePaths paths{MRK_SOURCE_DIR "/data/battles", MRK_SOURCE_DIR "/data/campaign"};
constexpr int32_t FieldEdge = 491520;

const std::vector<std::string>& battleNames() {
    static const std::vector<std::string> names = kit::battle::readBattleList(paths.battles);
    return names;
}

const HistoricalBattle& made(const std::string& name) {
    static std::map<std::string, std::unique_ptr<HistoricalBattle>> cache;
    auto& slot = cache[name];
    if (!slot) slot = kit::battle::makeHistoricalBattle(paths, name);
    return *slot;
}

// Who a unit is, without the generated names (they need the language's texts).
std::string who(const Formation* f) {
    if (f->level == LevelRegiment) return static_cast<const Regiment*>(f)->regimentName;
    return f->commander ? f->commander->name : "a formation without a commander";
}

bool onField(MapPoint p) { return std::abs(p.x) < FieldEdge && std::abs(p.y) < FieldEdge; }

uint8_t tileUnder(const Terrain& terrain, MapPoint p) {
    return terrain.tileAt(Terrain::cellIndex(p.x >> 6), Terrain::cellIndex(p.y >> 6));
}
uint8_t tileUnder(const HistoricalBattle& b, MapPoint p) { return tileUnder(*b.terrain, p); }

class HistoricalBattleTest : public ::testing::TestWithParam<std::string> {};

TEST_P(HistoricalBattleTest, FieldHoldsOnlyBattleTilesAndObjects) {
    const HistoricalBattle& b = made(GetParam());
    for (int level = 0; level < Terrain::LevelCount; ++level)
        for (uint8_t code : b.terrain->level(level).tiles()) ASSERT_LT(code, tile::CodeCount) << "level " << level;
    int objects = 0, water = 0;
    for (SceneryIterator it(*b.fieldObjects); const GridObject* o = it.next(); ++objects) {
        const auto* s = dynamic_cast<const SceneryObject*>(o);
        ASSERT_NE(s, nullptr);
        EXPECT_LT(s->type(), SceneryObject::FieldObjectTypes);
        EXPECT_LT(s->facing(), 4);
    }
    for (uint8_t code : b.terrain->finest().tiles()) water += tile::isWater(code);
    EXPECT_GT(objects, 0) << "no buildings";
    EXPECT_GT(water, 0) << "no stream";
    // Every building of the sources stands on its yard.
    EXPECT_GE(objects, int(b.source.buildings.size()));
}

TEST_P(HistoricalBattleTest, UnitsStandOnDryGroundInTheirSlots) {
    const HistoricalBattle& b = made(GetParam());
    std::map<const Formation*, const kit::battle::UnitStart*> startOf;
    for (const auto& s : b.starts) startOf[s.formation] = &s;
    for (const auto& s : b.starts) {
        const Formation* f = s.formation;
        ASSERT_NE(f->battleUnit, nullptr);
        EXPECT_EQ(f->battleUnit->position, s.position);
        EXPECT_EQ(f->battleUnit->order, s.order);
        if (s.arriving) {
            if (!f->parent || !startOf.count(f->parent) || !startOf[f->parent]->arriving || f->level == LevelRegiment) {
                if (f->level != LevelRegiment) {
                    EXPECT_FALSE(onField(s.position)) << who(f);
                    EXPECT_TRUE(f->isIndependent()) << who(f);
                    EXPECT_EQ(s.order.type, 0) << who(f);
                }
            }
            continue;
        }
        ASSERT_TRUE(onField(s.position)) << who(f);
        const uint8_t code = tileUnder(b, s.position);
        EXPECT_FALSE(tile::holdsWater(code)) << who(f) << " stands in water at " << s.position.x / 140 << " "
                                             << s.position.y / 140 << " (yards)";
    }
    // Each brigade's regiments stand in the slots the battle arranges them in, near it.
    for (const auto& s : b.starts) {
        if (s.formation->level != LevelBrigade) continue;
        Formation& brigade = *s.formation;
        const auto slots = kit::battle::brigadeSlots(brigade, s.position, s.facing);
        EXPECT_EQ(int(slots.size()), std::min<int>(6, brigade.childCount)) << who(&brigade);
        for (const auto& slot : slots) {
            const auto* r = startOf.at(slot.regiment);
            const MapPoint d = r->position - slot.position;
            EXPECT_LE(octagonalDistance(d.x, d.y), 349) << who(slot.regiment);
            const MapPoint fromBrigade = r->position - s.position;
            EXPECT_LE(octagonalDistance(fromBrigade.x, fromBrigade.y), 61440) << who(slot.regiment);
        }
    }
}

// Walks the sources' tree beside the built one.
void expectSame(const kit::FormationSource& source, const Formation& built) {
    ASSERT_EQ(built.level, source.level);
    if (source.level == LevelRegiment) {
        const auto& r = static_cast<const Regiment&>(built);
        EXPECT_EQ(r.regimentName, source.name);
        EXPECT_EQ(r.menPresent, source.men);
        EXPECT_EQ(r.arm(), source.arm);
        return;
    }
    if (source.hasCommander) {
        ASSERT_NE(built.commander, nullptr) << "line " << source.line;
        EXPECT_EQ(std::string(built.commander->name), source.commander.name);
    } else {
        EXPECT_EQ(built.commander, nullptr) << "line " << source.line;
    }
    ASSERT_EQ(size_t(built.childCount), source.children.size()) << "line " << source.line;
    const Formation* child = built.firstChild;
    for (const auto& c : source.children) {
        expectSame(c, *child);
        child = child->nextSibling;
    }
}

TEST_P(HistoricalBattleTest, EveryFormationOfTheSourcesIsThereWithItsCommanderAndMen) {
    const HistoricalBattle& b = made(GetParam());
    for (uint8_t side = 1; side <= 2; ++side) {
        const SideRoot* root = b.sides->find(side);
        ASSERT_NE(root, nullptr);
        const auto& armies = b.source.sides[side - 1].armies;
        const Formation* army = root->firstChild;
        for (const auto& a : armies) {
            ASSERT_NE(army, nullptr);
            expectSame(a, *army);
            army = army->nextSibling;
        }
        const double men = kit::battle::menOfSide(b, side), total = b.source.totals[side - 1].men;
        EXPECT_NEAR(men, total, total * 0.03) << (side == 1 ? "usa" : "csa") << ": " << b.source.totals[side - 1].source;
    }
}

TEST_P(HistoricalBattleTest, DayStartsBeforeNightfall) {
    const HistoricalBattle& b = made(GetParam());
    EXPECT_LT(b.start.timeOfDay, 20u * CentisecondsPerHour);
    EXPECT_GE(b.start.timeOfDay, 4u * CentisecondsPerHour);
    for (const auto& s : b.starts)
        if (s.arriving) {
            EXPECT_LT(s.arrivalMinutes, 20 * 60);
        }
}

INSTANTIATE_TEST_SUITE_P(Battles, HistoricalBattleTest, ::testing::ValuesIn(battleNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The scenario files of the data tree, found as the requester finds them and read by the game.
class HistoricalFileTest : public battle_test::BattleFilesTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        BattleFilesTest::SetUp();
        namespace fs = std::filesystem;
        const fs::path built = fs::path(MRK_DATA_DIR) / "gamedata";
        if (!fs::exists(built)) GTEST_SKIP() << "the data tree has not been built";
        for (const auto& entry : fs::directory_iterator(built))
            if (platform::wildcardMatch("*.btl", entry.path().filename().c_str()))
                fs::copy_file(entry.path(), fs::path("gamedata") / entry.path().filename());
        source = made(GetParam()).source;
    }

    kit::battle::BattleSource source;
};

TEST_P(HistoricalFileTest, TheWrittenFileReadsBackAsTheSourcesHaveIt) {
    const std::string name = "gamedata\\" + source.fileName + ".BTL";
    bool listed = false;
    for (const platform::DirEntry& e : platform::listDirectory("gamedata\\*.btl")) listed |= e.name == source.fileName + ".BTL";
    ASSERT_TRUE(listed) << name << " was not written";
    CurrentBattle read(nullptr);
    readBattleScenario(name.c_str(), *read);

    for (int level = 0; level < Terrain::LevelCount; ++level)
        for (uint8_t code : read->terrain->level(level).tiles()) ASSERT_LT(code, tile::CodeCount) << "level " << level;
    int objects = 0;
    for (SceneryIterator it(*read->fieldObjects); const GridObject* o = it.next(); ++objects) {
        const auto* s = dynamic_cast<const SceneryObject*>(o);
        ASSERT_NE(s, nullptr);
        EXPECT_LT(s->type(), SceneryObject::TypeCount);
    }
    EXPECT_GE(objects, int(source.buildings.size()));
    EXPECT_LT(read->clock.timeOfDay, 20u * CentisecondsPerHour);
    EXPECT_EQ(read->clock.timeOfDay, uint32_t(source.startMinutes) * 6000);

    const SideList& sides = *read->sides;
    int onTheField = 0;
    for (uint8_t side = 1; side <= 2; ++side) {
        const SideRoot* root = sides.find(side);
        ASSERT_NE(root, nullptr);
        const Formation* army = root->firstChild;
        for (const auto& a : source.sides[side - 1].armies) {
            ASSERT_NE(army, nullptr);
            expectSame(a, *army);
            army = army->nextSibling;
        }
        const double total = source.totals[side - 1].men;
        EXPECT_NEAR(double(root->totalMen()), total, total * 0.03) << source.totals[side - 1].source;
    }
    // The formations of both trees (no pools), parents first.
    std::vector<Formation*> all;
    std::function<void(Formation*)> walk = [&](Formation* f) {
        for (; f; f = f->nextSibling) {
            all.push_back(f);
            walk(f->firstChild);
        }
    };
    for (Formation* root = sides.first; root; root = root->nextSibling) walk(root->firstChild);
    for (const Formation* f : all) {
        ASSERT_NE(f->battleUnit, nullptr) << who(f);
        const MapPoint at = f->battleUnit->position;
        if (!onField(at)) {
            // Only those who march in from beyond the edge stand off it.
            const bool parentOnField = !f->parent || f->parent->level == LevelSide || onField(f->parent->battleUnit->position);
            if (f->level != LevelRegiment && parentOnField) {
                EXPECT_TRUE(f->isIndependent()) << who(f);
            }
            continue;
        }
        ++onTheField;
        EXPECT_FALSE(tile::holdsWater(tileUnder(*read->terrain, at))) << who(f) << " stands in water";
    }
    EXPECT_GT(onTheField, 0);
    // Each brigade's regiments stand in the slots its line gives them.
    for (const Formation* f : all) {
        if (f->level != LevelBrigade) continue;
        Formation& brigade = const_cast<Formation&>(*f);
        const auto slots = kit::battle::brigadeSlots(brigade, f->battleUnit->position, f->battleUnit->record().facing);
        EXPECT_EQ(int(slots.size()), std::min<int>(6, brigade.childCount)) << who(f);
        for (const auto& slot : slots) {
            const MapPoint d = slot.regiment->battleUnit->position - slot.position;
            EXPECT_LE(octagonalDistance(d.x, d.y), 349) << who(slot.regiment);
        }
    }
}

// The end of each battle, as the scenario's battle reckons it from the file, names the men
// history names as the sides' commanders on the field (a wing's commander where the army's
// stood behind it without a command of his own).
TEST_P(HistoricalFileTest, TheEndOfTheBattleNamesTheCommandersOnTheField) {
    const std::map<std::string, std::pair<std::string, std::string>> commanders = {
        {"bull_run", {"Irvin McDowell", "Joseph E. Johnston"}},
        {"shiloh", {"Ulysses S. Grant", "Albert Sidney Johnston"}},
        {"antietam", {"George B. McClellan", "Robert E. Lee"}},
        {"fredericksburg", {"Edwin V. Sumner", "Robert E. Lee"}},
        {"chancellorsville", {"Joseph Hooker", "Robert E. Lee"}},
        {"gettysburg", {"George G. Meade", "Robert E. Lee"}},
        {"chickamauga", {"William S. Rosecrans", "James Longstreet"}},
        {"franklin", {"John M. Schofield", "John B. Hood"}},
    };
    ASSERT_TRUE(commanders.count(GetParam())) << "a battle without its commanders in this table";
    CurrentBattle read(nullptr);
    readBattleScenario(("gamedata\\" + source.fileName + ".BTL").c_str(), *read);
    const std::unique_ptr<Encounter> encounter = makeEncounterFromSides(*read->sides);
    BattleTotals before;
    before.collect(encounter.get());
    BattleOutcome outcome;
    outcome.compute(encounter.get(), &before, false, nullptr);
    ASSERT_NE(outcome.topSide1, nullptr);
    ASSERT_NE(outcome.topSide2, nullptr);
    EXPECT_EQ(std::string(outcome.topSide1->commanderName()), commanders.at(GetParam()).first);
    EXPECT_EQ(std::string(outcome.topSide2->commanderName()), commanders.at(GetParam()).second);
}

INSTANTIATE_TEST_SUITE_P(Battles, HistoricalFileTest, ::testing::ValuesIn(battleNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The view a battle opens with, in the light of its first hour, as a newcomer first sees the
// field. The relief reads: the grass's brightness (8 x 8 block means, 10th to 90th percentile)
// spreads at least as far as when the ground's look was last set (30 or more of 255 on the
// fields known for their heights). And no ground is a hole: no 16 x 16 patch of it, sprites
// left out, is darker than half the view's median ground pixel (a steep wooded hill at noon
// once drew near-black at 44 %).
class HistoricalRelief : public DataTreeTest {
protected:
    HistoricalRelief() : DataTreeTest({"art/battle.SPR", "art/texture.SPR", "art/palette.lbm"}) {}
};

TEST_F(HistoricalRelief, EveryOpeningViewShowsItsReliefAndNoHole) {
    const std::map<std::string, double> spreadAtLeast = {
        {"bull_run", 29.3},         {"shiloh", 43.2},     {"antietam", 34.8},    {"fredericksburg", 42.3},
        {"chancellorsville", 8.1},  {"gettysburg", 32.8}, {"chickamauga", 41.6}, {"franklin", 28.9},
    };
    kit::battle::ReliefView view;
    for (const std::string& name : battleNames()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(spreadAtLeast.count(name)) << "a field without its figure in this table";
        const Image& frame = view.paintOpening(made(name));
        EXPECT_GE(kit::battle::rampLuminanceSpread(frame, view.textures(), kit::battle::grassRamp()),
                  spreadAtLeast.at(name));
        const kit::battle::DarkestGround dark = kit::battle::darkestGround(view.ground(), view.textures());
        EXPECT_GE(dark.share, 0.5) << "the patch at (" << dark.x << ", " << dark.y << ")";
    }
}

TEST(HistoricalBattles, FileNamesAreDistinctEightThreeNames) {
    std::set<std::string> names;
    for (const std::string& battle : battleNames()) {
        const HistoricalBattle& b = made(battle);
        EXPECT_TRUE(names.insert(b.source.fileName).second) << b.source.fileName;
        EXPECT_LE(b.source.fileName.size(), 8u);
    }
}

TEST(HistoricalBattles, MakingTwiceGivesTheSameField) {
    const std::string& first = battleNames().front();
    const auto again = kit::battle::makeHistoricalBattle(paths, first);
    const HistoricalBattle& b = made(first);
    EXPECT_EQ(battlefieldDigest(*again->terrain, *again->fieldObjects), battlefieldDigest(*b.terrain, *b.fieldObjects));
    ASSERT_EQ(again->starts.size(), b.starts.size());
    for (size_t i = 0; i < b.starts.size(); ++i) {
        EXPECT_EQ(again->starts[i].position, b.starts[i].position);
        EXPECT_EQ(again->starts[i].order, b.starts[i].order);
        EXPECT_EQ(again->starts[i].facing, b.starts[i].facing);
    }
}

} // namespace
