// Runs a test inside the built data tree (it holds install.dat and the language file), or
// skips it when the files the test needs have not been built.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/files/language.h"

class DataTreeTest : public ::testing::Test {
protected:
    explicit DataTreeTest(std::initializer_list<const char*> needed) : needed_(needed.begin(), needed.end()) {}

    void SetUp() override {
        for (const std::string& file : needed_)
            if (!std::filesystem::exists(std::string(MRK_DATA_DIR "/") + file))
                GTEST_SKIP() << "the data tree has not been built";
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(MRK_DATA_DIR);
        resetLanguageForTest();
        entered_ = true;
    }
    void TearDown() override {
        if (!entered_) return;
        resetLanguageForTest();
        std::filesystem::current_path(previous_);
    }

private:
    std::vector<std::string> needed_;
    std::filesystem::path previous_;
    bool entered_ = false;
};
