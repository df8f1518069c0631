// The battle's file tests: the battle fixture in a fresh working directory of its own.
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
        BattleTest::SetUp();
    }
    void TearDown() override {
        BattleTest::TearDown();
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string dir_;
    std::filesystem::path previous_;
};

} // namespace battle_test
