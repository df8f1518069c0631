// The battle's file tests: the battle fixture in a fresh working directory of its own, with an
// empty language file so that the data-file lookup finds its tables without asking.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/files/language.h"
#include "tests/battle/battle_fixture.h"

namespace battle_test {

inline std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BattleFilesTest : public BattleTest {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        previous_ = fs::current_path();
        std::string pattern = ::testing::TempDir() + "mrk_battle_files_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        dir_ = buffer.data();
        fs::current_path(dir_);
        // An empty language file, and a missing file given up on at once instead of asking.
        fs::create_directories("dbdata");
        fs::create_directories("gamedata");
        std::ofstream("dbdata/language.ENG", std::ios::binary).write("\0\0", 2);
        resetLanguageForTest();
        setDataFileRetryHook([](const char*, const char*) { return 1; });
        BattleTest::SetUp();
    }
    void TearDown() override {
        BattleTest::TearDown();
        setDataFileRetryHook(nullptr);
        resetLanguageForTest();
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string dir_;
    std::filesystem::path previous_;
};

} // namespace battle_test
