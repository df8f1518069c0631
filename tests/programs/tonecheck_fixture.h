// The sound set-up's parts in-process: a fresh working directory whose "install.dat" names the
// built data tree, a fresh headless machine and sound system.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "framework/display/graphics_system.h"
#include "framework/files/language.h"
#include "framework/sound/sound_system.h"
#include "platform/machine.h"
#include "tests/programs/session_files.h"

class TonecheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "tonecheck_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::copy_file(MRK_DATA_DIR "/install.dat", dir_ / "install.dat");
        std::filesystem::current_path(dir_);
        platform::resetHeadless();
        resetLanguageForTest();
        soundSystem.stop();
        soundSystem.setup = SoundSetup{};
        soundSystem.rate = 0;
        soundSystem.mixerOptions = McpOptions{};
        unsetenv("MRK_BLASTER");
        unsetenv("MRK_ULTRASND");
    }
    void TearDown() override {
        graphicsSystem.shutDown();
        soundSystem.stop();
        unsetenv("MRK_BLASTER");
        unsetenv("MRK_ULTRASND");
        resetLanguageForTest();
        platform::resetHeadless();
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::filesystem::path dir_;
    std::filesystem::path previous_;
};
