#include "tools/kit/sources/sprite_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

namespace {

// A file of this test's own: ctest runs the tests of one program in parallel processes.
std::string listFile(const std::string& content) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = ::testing::TempDir() + "sprite_list_" + test->name() + "_" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << content;
    return path;
}

TEST(SpriteList, ReadsRunsSizesHotSpotsAndPurposes) {
    std::string error;
    auto list = kit::readSpriteList(listFile("# a library\n"
                                             "0   Plain     8x4           a button\n"
                                             "\n"
                                             "2   Marker    17x17  @2,16  a marker: army   # comment\n"
                                             "3              17x17  @2,16  corps\n"
                                             "4              9x9\n"
                                             "10  Last      1x2\n"),
                                    error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(list.size(), 5u);
    struct Want {
        int number, first, index, width, height, hotX, hotY;
        const char* run;
        const char* purpose;
    } want[] = {
        {0, 0, 0, 8, 4, 0, 0, "Plain", "a button"},
        {2, 2, 0, 17, 17, 2, 16, "Marker", "a marker: army"},
        {3, 2, 1, 17, 17, 2, 16, "Marker", "corps"},
        {4, 2, 2, 9, 9, 0, 0, "Marker", ""},
        {10, 10, 0, 1, 2, 0, 0, "Last", ""},
    };
    for (size_t i = 0; i < list.size(); ++i) {
        const kit::ListedSprite& s = list[i];
        const Want& w = want[i];
        EXPECT_EQ(s.number, w.number) << i;
        EXPECT_EQ(s.first, w.first) << i;
        EXPECT_EQ(s.index, w.index) << i;
        EXPECT_EQ(s.width, w.width) << i;
        EXPECT_EQ(s.height, w.height) << i;
        EXPECT_EQ(s.hotSpotX, w.hotX) << i;
        EXPECT_EQ(s.hotSpotY, w.hotY) << i;
        EXPECT_EQ(s.run, w.run) << i;
        EXPECT_EQ(s.purpose, w.purpose) << i;
    }
    EXPECT_EQ(kit::findListed(list, 3), &list[2]);
    EXPECT_EQ(kit::findListed(list, 5), nullptr);
}

TEST(SpriteList, NamesTheFaultyLine) {
    struct Case {
        const char* content;
        const char* error;
    } cases[] = {
        {"0 A 8x8\n1 B\n", ":2: expected NUMBER [NAME] WIDTHxHEIGHT"},
        {"0 A 8x8\n0 B 8x8\n", ":2: numbers must rise"},
        {"0 A 8x8\n2 9x9\n", ":2: no name, and not the next of a run"},
        {"0 8x8\n", ":1: no name, and not the next of a run"},
        {"0 A 8x8\n1 A 8x8\n", ":2: A is named twice"},
        {"0 lower 8x8\n", ":1: a name starts with a capital"},
        {"0 A 0x8\n", ":1: bad size"},
        {"0 A 4097x8\n", ":1: bad size"},
        {"40000 A 8x8\n", ":1: number above 32767"},
        {"0 A 8x8 @40000,0\n", ":1: bad hot spot"},
    };
    for (const Case& c : cases) {
        std::string path = listFile(c.content), error;
        EXPECT_TRUE(kit::readSpriteList(path, error).empty()) << c.content;
        EXPECT_EQ(error.rfind(path + c.error, 0), 0u) << c.content << " gave " << error;
    }
    std::string error;
    EXPECT_TRUE(kit::readSpriteList(::testing::TempDir() + "no_such_list.txt", error).empty());
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

} // namespace
