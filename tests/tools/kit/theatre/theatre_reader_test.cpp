// The history readers on a small set of files of the test's own: what they read, and the
// error each kind of bad line gives.
#include "tools/kit/theatre/theatre_sources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using Files = std::map<std::string, std::string>;

Files smallHistory() {
    return {
        {"states.txt", "# two states\n"
                       "Virginia | Va. | csa | 37.5 | -78.6 | on | Richmond\n"
                       "Maryland | -   | usa | 39.0 | -76.8 | on | Annapolis\n"},
        {"places.txt", "Richmond | Virginia | 37.541 | -77.436 | capital | - | 1 | industry 40 | 2 | 30 | Richmond | arsenal factory\n"
                       "Annapolis | Maryland | 38.978 | -76.492 | capital | - | 0 | farm 4 | 1 | 5 | Annapolis | -\n"
                       "Manassas Junction | Virginia | 38.751 | -77.475 | junction | - | 0 | - | 1 | 8 | - | -\n"
                       "Fort Monroe | Virginia | 37.003 | -76.307 | fort | usa | 4 | - | 0 | 10 | Annapolis | -\n"},
        {"railways.txt", "Orange & Alexandria | Richmond   # a comment\n"
                         "                    | Manassas Junction | Annapolis\n"
                         "Short Line | Annapolis | Manassas Junction\n"},
        {"waters.txt", "node | Richmond | - | - | river | csa | 0 0 1 0\n"
                       "node | Bay | 38.0 | -76.3 | harbour | usa | -\n"
                       "node | Annapolis | - | - | harbour | usa | -\n"
                       "link | Richmond | Bay | Annapolis\n"},
        {"union_1861.txt", "side | usa\n"
                           "army | Army of Maryland | Annapolis | Benjamin F. Butler | 110 45 90 15\n"
                           "corps | - | - | - | -\n"
                           "division | - | Fort Monroe | Ebenezer W. Peirce | 70 40 80 10\n"
                           "brigade | - | - | Abram Duryee | 120 90 120 30\n"
                           "regiment | 3rd Maryland | Maryland | zouaves | 800\n"
                           "regiment | 2nd U.S. Cavalry | U.S. | cavalry | 350 | 200 | 120\n"
                           "general | Ulysses S. Grant | 190 190 230 80\n"},
        {"confederate_1861.txt", "side | csa\n"
                                 "army | Army of the Potomac | Manassas Junction | P. G. T. Beauregard | 200 160 120 80\n"
                                 "corps | - | - | - | -\n"
                                 "division | - | - | Milledge L. Bonham | 110 80 110 30\n"
                                 "brigade | - | - | James Longstreet | 130 170 200 70\n"
                                 "regiment | 11th Virginia | Virginia | infantry | 600\n"
                                 "regiment | 11th Virginia | Virginia | cavalry | 350 | 220 | 20\n"},
        {"census_1860.txt", "Richmond | Virginia | 37910 | 37.541 | -77.436\n"},
    };
}

// A folder of this test's own: ctest runs the tests of one program in parallel processes.
std::string writeFolder(const Files& files, const std::string& tag) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string folder = ::testing::TempDir() + "theatre_" + test->name() + "_" + tag + "_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    for (const auto& [name, text] : files) std::ofstream(folder + "/" + name) << text;
    return folder;
}

TEST(TheatreReader, ReadsEveryFileIntoThePlainStructs) {
    std::string error;
    kit::TheatreSources read = kit::readTheatreSources(writeFolder(smallHistory(), "good"), error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(read.states.size(), 2u);
    EXPECT_EQ(read.states[1].shortName, "");
    EXPECT_EQ(read.states[0].capital, 0);
    ASSERT_EQ(read.places.size(), 4u);
    const kit::PlaceSource& richmond = read.places[0];
    EXPECT_EQ(richmond.owner, kit::OwnerCsa);
    EXPECT_EQ(richmond.productionKind, 2);
    EXPECT_EQ(richmond.productionLevel, 40);
    EXPECT_EQ(richmond.works, kit::WorksArsenal | kit::WorksFactory);
    EXPECT_EQ(richmond.waterNode, 0);
    EXPECT_EQ(read.places[2].owner, kit::OwnerCsa);   // "-": its state's
    EXPECT_EQ(read.places[3].owner, kit::OwnerUsa);   // named
    EXPECT_DOUBLE_EQ(read.waterNodes[2].latitude, 38.978);  // "-": at its place
    EXPECT_EQ(read.waterNodes[0].ships[2], 1);
    EXPECT_EQ(read.waterNodes[0].water, kit::WaterRiver);

    // The continued line and the second company's shared link: each neighbour once.
    ASSERT_EQ(read.railLines.size(), 2u);
    EXPECT_EQ(read.railLines[0].places, (std::vector<int>{0, 2, 1}));
    const auto rail = kit::railAdjacency(read);
    EXPECT_EQ(rail[2], (std::vector<int>{0, 1}));
    EXPECT_EQ(rail[1], (std::vector<int>{2}));
    EXPECT_TRUE(rail[3].empty());
    EXPECT_EQ(kit::waterAdjacency(read)[1], (std::vector<int>{0, 2}));
    EXPECT_EQ(kit::portsByNode(read)[2], (std::vector<int>{1, 3}));

    const kit::FormationSource& army = read.union1861.armies.at(0);
    EXPECT_EQ(army.name, "Army of Maryland");
    EXPECT_EQ(army.place, 1);
    const kit::FormationSource& division = army.children.at(0).children.at(0);
    EXPECT_EQ(division.place, 3);
    EXPECT_EQ(division.commander.name, "Ebenezer W. Peirce");
    EXPECT_EQ(division.commander.ratings[0], 70);
    const kit::FormationSource& brigade = division.children.at(0);
    EXPECT_EQ(brigade.place, 3);  // stands with its parent
    ASSERT_EQ(brigade.children.size(), 2u);
    EXPECT_EQ(brigade.children[0].number, 3);
    EXPECT_EQ(brigade.children[0].grade, 2);
    EXPECT_EQ(brigade.children[0].morale, 200);
    EXPECT_EQ(brigade.children[1].state, kit::NoIndex);
    EXPECT_EQ(brigade.children[1].arm, 1);
    EXPECT_EQ(brigade.children[1].experience, 120);
    EXPECT_FALSE(read.union1861.armies[0].children[0].hasCommander);
    ASSERT_EQ(read.union1861.unassigned.size(), 1u);
    EXPECT_EQ(read.union1861.unassigned[0].ratings[2], 230);
    EXPECT_EQ(read.states[0].nextRegiment, 12);
    EXPECT_EQ(read.states[1].nextRegiment, 4);
    EXPECT_EQ(read.census.at(0).population, 37910);
}

TEST(TheatreReader, EveryBadLineIsNamedWithItsFileAndLine) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* error;  // the end of the message
    } cases[] = {
        {"states.txt", "| csa |", "| rebel |", "states.txt:2: owner must be usa, csa or none, not \"rebel\""},
        {"states.txt", "| -78.6 |", "| -278.6 |", "states.txt:2: longitude must be degrees within +-180, not \"-278.6\""},
        {"states.txt", "| on | Annapolis", "| on", "states.txt:3: expected NAME | SHORT | OWNER | LATITUDE | LONGITUDE | MAP | CAPITAL [| LABEL [| WHOLE-MAP LABEL]]"},
        {"states.txt", "| on | Richmond", "| on | Richmond | 37.0", "states.txt:2: a label is - or LATITUDE LONGITUDE, not \"37.0\""},
        {"states.txt", "| on | Richmond", "| on | Richmond | - | 37.0 -278", "states.txt:2: label longitude must be degrees within +-180, not \"-278\""},
        {"states.txt", "| on | Richmond", "| on | Manassas Junction", "states.txt: Virginia's capital Manassas Junction is no capital of it in the places"},
        {"places.txt", "Annapolis | Maryland", "Annapolis | Marylnd", "places.txt:2: no state \"Marylnd\" in the states"},
        {"places.txt", "| fort | usa | 4 |", "| fort | usa | 5 |", "places.txt:4: the fortification level must be a whole number from 0 to 4, not \"5\""},
        {"places.txt", "| fort | usa | 4 | - |", "| fort | usa | 4 | farm 2 |", "places.txt:4: only a capital, city or town produces"},
        {"places.txt", "industry 40", "industry 64", "places.txt:1: the production level must be a whole number from 0 to 63, not \"64\""},
        {"places.txt", "| arsenal factory", "| arsenal foundry", "places.txt:1: works are camp, workshops, factory, hospital or arsenal, not \"foundry\""},
        {"places.txt", "Manassas Junction | Virginia", "Richmond | Virginia", "places.txt:3: place \"Richmond\" is listed twice"},
        {"places.txt", "| 10 | Annapolis |", "| 10 | Chesapeake |", "places.txt: Fort Monroe: no water node \"Chesapeake\""},
        {"railways.txt", "| Manassas Junction | Annapolis", "| Manassas | Annapolis", "railways.txt:1: no place \"Manassas\" in the places"},
        {"railways.txt", "Orange & Alexandria | Richmond", "| Richmond", "railways.txt:1: a continued line with nothing above it"},
        {"waters.txt", "link | Richmond | Bay | Annapolis", "link | Richmond | Bay | Richmond", "waters.txt:4: the link Bay - Richmond is listed twice"},
        {"waters.txt", "| river | csa |", "| creek | csa |", "waters.txt:1: water must be sea, river or harbour"},
        {"waters.txt", "| Bay | 38.0 | -76.3 |", "| Bay | - | - |", "waters.txt:2: \"-\" places a node at a place, and there is no place \"Bay\""},
        {"union_1861.txt", "| 110 45 90 15", "| 110 45 90 256", "union_1861.txt:2: a rating must be a whole number from 0 to 255, not \"256\""},
        {"union_1861.txt", "| 110 45 90 15", "| 110 45 90", "union_1861.txt:2: a general has four ratings"},
        {"union_1861.txt", "| 3rd Maryland | Maryland |", "| 3rd Maryland | Delaware |", "union_1861.txt:6: no state \"Delaware\" in the states (regulars are U.S.)"},
        {"union_1861.txt", "| 3rd Maryland | Maryland |", "| 3rd Marylnd | Maryland |", "union_1861.txt:6: \"3rd Marylnd\" does not bear the numbering of Maryland"},
        {"union_1861.txt", "| 3rd Maryland | Maryland |", "| 3st Maryland | Maryland |", "union_1861.txt:6: \"3st Maryland\": the number 3 is written with \"rd\""},
        {"union_1861.txt", "| zouaves | 800", "| hussars | 800", "union_1861.txt:6: no kind of regiment \"hussars\""},
        {"union_1861.txt", "| zouaves | 800", "| zouaves | 0", "union_1861.txt:6: men must be a whole number from 1 to 65535, not \"0\""},
        {"union_1861.txt", "| 2nd U.S. Cavalry | U.S. |", "| 2nd U.S. Cavalry | C.S. |", "union_1861.txt:7: no state \"C.S.\" in the states (regulars are U.S.)"},
        {"union_1861.txt", "brigade | - | - | Abram Duryee | 120 90 120 30\n", "", "union_1861.txt:5: a regiment stands under a brigade"},
        {"union_1861.txt", "corps | - | - | - | -\n", "", "union_1861.txt:3: nothing of the level above to stand under"},
        {"union_1861.txt", "| - | Fort Monroe |", "| - | Fort Sumter |", "union_1861.txt:4: no place \"Fort Sumter\" in the places"},
        {"union_1861.txt", "general | Ulysses S. Grant", "general | Abram Duryee", "union_1861.txt:8: Abram Duryee is named twice on this side"},
        {"confederate_1861.txt", "side | csa", "side | usa", ": union_1861.txt is side usa, confederate_1861.txt side csa"},
        {"union_1861.txt", "regiment | 3rd Maryland | Maryland | zouaves | 800\nregiment | 2nd U.S. Cavalry | U.S. | cavalry | 350 | 200 | 120\n", "",
         "union_1861.txt: a formation of level 4 under Abram Duryee has nothing under it"},
        {"confederate_1861.txt", "| 11th Virginia | Virginia | cavalry |", "| 11th Virginia | Virginia | infantry |",
         "confederate_1861.txt:7: 11th Virginia of that arm is listed twice"},
        {"confederate_1861.txt", "side | csa\n", "", "confederate_1861.txt:1: the file starts with side | usa or side | csa"},
        {"census_1860.txt", "| 37910 |", "| 9910 |", "census_1860.txt:1: the population must be a whole number from 10000 to 10000000, not \"9910\""},
        {"census_1860.txt", "| Virginia |", "| Virginny |", "census_1860.txt:1: no state \"Virginny\" in the states"},
    };
    int index = 0;
    for (const Case& c : cases) {
        Files files = smallHistory();
        std::string& text = files[c.file];
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        std::string error;
        kit::readTheatreSources(writeFolder(files, std::to_string(index++)), error);
        const std::string want = c.error;
        EXPECT_TRUE(error.size() >= want.size() && error.find(want) != std::string::npos)
            << "case " << index - 1 << ": got \"" << error << "\"";
    }
}

TEST(TheatreReader, SevenRegimentsOverfillABrigade) {
    Files files = smallHistory();
    std::string more;
    for (int n = 4; n <= 8; ++n) more += "regiment | " + std::to_string(n) + "th Maryland | Maryland | infantry | 800\n";
    std::string& text = files["union_1861.txt"];
    text.insert(text.find("general |"), more);
    std::string error;
    kit::readTheatreSources(writeFolder(files, "full"), error);
    EXPECT_NE(error.find("union_1861.txt:12: more than 6 regiments in a brigade"), std::string::npos) << error;
}

} // namespace
