// The reader of the historical battles' sources: a small battle that reads, and every kind of
// fault it refuses with the file and the line.
#include "tools/kit/battle/battle_sources.h"

#include "tools/kit/theatre/source_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using kit::battle::BattlePlace;
using kit::battle::BattleSource;
using kit::battle::FirstOrder;

const char* const statesFile = MRK_SOURCE_DIR "/data/campaign/states.txt";
const char* const aliasesFile = MRK_SOURCE_DIR "/data/battles/states.txt";

std::map<std::string, std::string> goodBattle() {
    return {
        {"battle.txt", "name | Test Field\nfile | TESTFLD\ndate | 1862-09-17\nstart | 05:45\nheights | 300 | 4\n"
                       "ground | grass\ntotal | usa | 1500 | counted\ntotal | csa | 700 | counted\n"},
        {"field.txt", "landmark | Church Hill | 100 -200\n"
                      "building | church | Dunker Church | 300 -400 | E\n"
                      "hill | Knoll | 0 0 | 400 | 300\n"
                      "ridge | Crest | -1000 0 380, 1000 0 390\n"
                      "stream | Creek | 20 | 2000 -3600 310,\n| 2000 3600 305\n"
                      "run | Brook | -2000 -1000 340, -2000 1000 330\n"
                      "road | Pike | -3600 100, Dunker Church, 3600 100\n"
                      "wall | Stone Wall | Church Hill + 50 0, 400 -200\n"
                      "area | woods | West Woods | -500 -500, 0 -500, 0 0\n"
                      "area | orchard | - | 500 500, 600 500, 600 600\n"
                      "town | Village | 1000 1000, 1200 1000, 1200 1200\n"},
        {"union.txt", "side | usa\n"
                      "army | Army of the Test | 0 2000 | Joseph Hooker | 100 100 100 100 | N | -\n"
                      "corps | - | - | - | - | - | -\n"
                      "division | - | - | Abner Doubleday | 90 90 90 90 | - | advance to Church Hill\n"
                      "brigade | - | 0 1800 | John Gibbon | 200 150 200 100 | N | -\n"
                      "regiment | 2nd Wisconsin | Wisconsin | infantry | 500\n"
                      "regiment | 6th Wisconsin | Wisconsin | infantry | 500 | 220 | 100\n"
                      "brigade | - | arrives 07:00 at 0 3520 | Marsena R. Patrick | 100 100 100 100 | N | -\n"
                      "regiment | 7th West Virginia | West Virginia | infantry | 500\n"
                      "regiment | 19th and 24th Indiana | Indiana | infantry | 300\n"},
        {"confederate.txt", "side | csa\n"
                            "army | Army of the Test | Dunker Church | Robert E. Lee | 200 200 200 200 | S | -\n"
                            "corps | - | - | Thomas J. Jackson | 200 200 200 200 | - | defend\n"
                            "division | - | - | John R. Jones | 90 90 90 90 | - | -\n"
                            "brigade | - | Dunker Church + 0 -100 | Andrew J. Grigsby | 100 100 100 100 | SSE | hold\n"
                            "regiment | 4th Virginia | Virginia | infantry | 400\n"
                            "regiment | Rockbridge Artillery | Virginia | light artillery | 300\n"},
    };
}

struct BattleFolder {
    fs::path path;
    explicit BattleFolder(const std::map<std::string, std::string>& files) {
        path = fs::temp_directory_path() / ("battle_sources_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
        for (const auto& [name, text] : files) std::ofstream(path / name) << text;
    }
    ~BattleFolder() { fs::remove_all(path); }
    BattleSource read() const { return kit::battle::readBattleSource(path.string(), statesFile, aliasesFile); }
};

TEST(BattleReader, ReadsEveryKindOfLine) {
    const BattleFolder folder(goodBattle());
    const BattleSource b = folder.read();
    EXPECT_EQ(b.name, "Test Field");
    EXPECT_EQ(b.fileName, "TESTFLD");
    EXPECT_EQ(b.startMinutes, 5 * 60 + 45);
    EXPECT_EQ(b.totals[0].men, 1500);
    ASSERT_EQ(b.landmarks.size(), 2u);  // the church is a landmark too
    ASSERT_EQ(b.buildings.size(), 1u);
    EXPECT_EQ(b.buildings[0].facing, 90);
    ASSERT_EQ(b.streams.size(), 2u);
    EXPECT_TRUE(b.streams[0].water);
    EXPECT_EQ(b.streams[0].points.size(), 2u);  // a line continued with "|"
    EXPECT_FALSE(b.streams[1].water);
    ASSERT_EQ(b.lines.size(), 2u);
    EXPECT_EQ(b.lines[0].points[1], (kit::battle::Spot{300, -400}));
    EXPECT_EQ(b.lines[1].points[0], (kit::battle::Spot{150, -200}));
    EXPECT_EQ(b.areas[1].code, 74);
    // Placements: the division marches on a landmark, a brigade arrives, a regiment has none.
    const kit::FormationSource& division = b.sides[0].armies[0].children[0].children[0];
    const auto& p = b.placements[size_t(division.tag)];
    EXPECT_EQ(p.place.kind, BattlePlace::WithParent);
    EXPECT_EQ(p.order, FirstOrder::Advance);
    EXPECT_EQ(p.target, (kit::battle::Spot{100, -200}));
    const auto& arriving = b.placements[size_t(division.children[1].tag)];
    EXPECT_EQ(arriving.place.kind, BattlePlace::Arrives);
    EXPECT_EQ(arriving.place.arrivalMinutes, 7 * 60);
    EXPECT_EQ(division.children[0].children[1].tag, kit::NoIndex);
    // Regiments consolidated in the field bear their highest number.
    EXPECT_EQ(division.children[1].children[1].number, 24);
    EXPECT_EQ(b.placements[size_t(b.sides[1].armies[0].children[0].children[0].children[0].tag)].facing, 157);
}

TEST(BattleReader, RefusesFaultsNamingFileAndLine) {
    struct Fault {
        const char* file;
        const char* from;  // replaced in the good file
        const char* to;
        const char* says;  // part of the error
    };
    const Fault faults[] = {
        {"battle.txt", "start | 05:45", "start | 20:00", "battle.txt:4: the battle starts at or after 20:00"},
        {"battle.txt", "start | 05:45", "start | 5:45", "battle.txt:4: a time is HH:MM"},
        {"battle.txt", "file | TESTFLD", "file | TESTFIELD", "battle.txt:2: a file name of more than 8"},
        {"battle.txt", "file | TESTFLD", "file | test", "battle.txt:2: a file name of capitals"},
        {"battle.txt", "ground | grass", "ground | pond", "battle.txt:6: the field's ground is a kind of dry ground"},
        {"battle.txt", "total | csa | 700 | counted\n", "", "battle.txt: no total of csa"},
        {"battle.txt", "name | Test Field\n", "", "battle.txt: no name line"},
        {"field.txt", "| 2000 3600 305", "| 2000 3600 250", "field.txt:5: a height of 250 feet lies below"},
        {"field.txt", "Dunker Church, 3600", "Dunkard Church, 3600", "field.txt:8: no landmark \"Dunkard Church\""},
        {"field.txt", "area | woods |", "area | jungle |", "field.txt:10: no ground \"jungle\""},
        {"field.txt", "| 0 0 | 400 | 300", "| 0 0 | 400 | 3", "field.txt:3: the radius must be"},
        {"field.txt", "-500 -500, 0 -500, 0 0", "-500 -500, 0 -500", "field.txt:10: the outline needs at least 3 points"},
        {"field.txt", "building | church", "building | castle", "field.txt:2: a building is a farm"},
        {"field.txt", "run | Brook", "run | Crest", "field.txt:7: a feature \"Crest\" is named twice"},
        {"field.txt", "hill | Knoll", "hil | Knoll", "field.txt:3: a line of the field is"},
        {"field.txt", "| 300 -400 | E", "| 3600 -400 | E", "field.txt:2: a building at 3600 -400 lies off the field"},
        {"union.txt", "| 0 1800 | John Gibbon", "| 0 3600 | John Gibbon", "union.txt:5: a formation at 0 3600 lies off"},
        {"union.txt", "arrives 07:00 at 0 3520", "arrives 04:00 at 0 3520", "union.txt:8: an arrival falls after the start"},
        {"union.txt", "arrives 07:00 at 0 3520", "arrives 07:00 at 0 1000", "union.txt:8: a formation arrives at the field's edge"},
        {"union.txt", "| N | -\nregiment | 2nd", "| up | -\nregiment | 2nd", "union.txt:5: a facing is a compass point"},
        {"union.txt", "advance to Church Hill", "charge Church Hill", "union.txt:4: an order is hold"},
        {"union.txt", "| 0 2000 | Joseph Hooker | 100 100 100 100 | N | -", "| - | Joseph Hooker | 100 100 100 100 | N | -",
         "union.txt:2: an army needs a place"},
        {"union.txt", "| Marsena R. Patrick |", "| John Gibbon |", "union.txt:8: John Gibbon is named twice"},
        {"union.txt", "7th West Virginia | West Virginia", "7th West Virginia | Virginia", "does not bear the numbering of Virginia"},
        {"union.txt", "| 0 1800 | John Gibbon | 200 150 200 100 | N | -", "| 0 1800 | John Gibbon | 200 150 200 100 | N",
         "union.txt:5: expected LEVEL | NAME | PLACE | COMMANDER | RATINGS | FACING | ORDER"},
        {"union.txt", "side | usa", "side | csa", "union.txt: the file is of the other side"},
        {"union.txt", "19th and 24th Indiana", "19th and 24st Indiana", "union.txt:10: \"19th and 24st Indiana\": the number 24 is written with \"th\""},
        {"union.txt", "19th and 24th Indiana", "19th and Indiana", "union.txt:10: \"19th and Indiana\" does not bear the numbering of Indiana"},
        {"confederate.txt", "Dunker Church + 0 -100", "Dunker Church + 0", "confederate.txt:5: an offset from a landmark"},
        {"confederate.txt", "regiment | Rockbridge Artillery | Virginia | light artillery | 300\n",
         "regiment | Rockbridge Artillery | Virginia | light artillery | 300\nregiment | 5th Virginia | Virginia | infantry | 1\n"
         "regiment | 27th Virginia | Virginia | infantry | 1\nregiment | 33rd Virginia | Virginia | infantry | 1\n"
         "regiment | 2nd Virginia | Virginia | infantry | 1\nregiment | 21st Virginia | Virginia | infantry | 1\n",
         "confederate.txt:12: more than 6 regiments in a brigade"},
    };
    for (const Fault& fault : faults) {
        std::map<std::string, std::string> files = goodBattle();
        std::string& text = files[fault.file];
        const size_t at = text.find(fault.from);
        ASSERT_NE(at, std::string::npos) << fault.from;
        text.replace(at, std::string(fault.from).size(), fault.to);
        const BattleFolder folder(files);
        try {
            folder.read();
            ADD_FAILURE() << "read despite: " << fault.to;
        } catch (const kit::theatre_text::SourceError& e) {
            EXPECT_NE(std::string(e.what()).find(fault.says), std::string::npos) << e.what() << "\n  expected: " << fault.says;
        }
    }
}

TEST(BattleReader, ClockAndCompassWords) {
    EXPECT_EQ(kit::battle::parseClock("00:00"), 0);
    EXPECT_EQ(kit::battle::parseClock("19:59"), 19 * 60 + 59);
    EXPECT_EQ(kit::battle::parseClock("24:00"), -1);
    EXPECT_EQ(kit::battle::parseClock("7:30"), -1);
    EXPECT_EQ(kit::battle::parseCompass("N"), 0);
    EXPECT_EQ(kit::battle::parseCompass("WNW"), 292);
    EXPECT_EQ(kit::battle::parseCompass("359"), 359);
    EXPECT_EQ(kit::battle::parseCompass("360"), -1);
    EXPECT_EQ(kit::battle::parseCompass("north"), -1);
}

} // namespace
