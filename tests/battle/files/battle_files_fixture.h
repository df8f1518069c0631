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

#include "tests/framework/data_dir_fixture.h"
#include "tests/battle/battle_fixture.h"

namespace battle_test {

inline std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BattleFilesTest : public BattleTest {
protected:
    void SetUp() override {
        scratch_.enter("mrk_battle_files");
        std::filesystem::create_directories("gamedata");
        BattleTest::SetUp();
    }
    void TearDown() override {
        BattleTest::TearDown();
        scratch_.leave();
    }

    ScratchDataDir scratch_;
};

} // namespace battle_test
