// A fresh working directory for tests that read data files: made under the test temp
// directory, entered for the test and removed afterwards. It holds an empty language file so
// that the data-file lookup finds its tables without asking.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/language.h"

class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        previous_ = fs::current_path();
        std::string pattern = ::testing::TempDir() + "mrk_data_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        dir_ = buffer.data();
        fs::current_path(dir_);
        fs::create_directories("dbdata");
        write("dbdata/language.ENG", {0, 0});
        resetLanguageForTest();
        // A missing file is given up on at once instead of asking.
        setDataFileRetryHook([](const char*, const char*) { return 1; });
    }

    void TearDown() override {
        setDataFileRetryHook(nullptr);
        resetLanguageForTest();
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    static void write(const std::string& path, const std::vector<uint8_t>& bytes) {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }

    // How an error names a data file: the name asked for, then the file in this directory.
    static std::string label(const std::string& dosName, const std::string& hostName) {
        return dosName + " (" + std::filesystem::current_path().string() + "/" + hostName + ")";
    }

    std::string dir_;
    std::filesystem::path previous_;
};
