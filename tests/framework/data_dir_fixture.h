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

// The directory itself, for fixtures that derive from another fixture: enter() makes it and
// goes in, leave() comes back out and removes it.
class ScratchDataDir {
public:
    void enter(const char* prefix) {
        namespace fs = std::filesystem;
        previous_ = fs::current_path();
        std::string pattern = ::testing::TempDir() + prefix + "_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        dir_ = buffer.data();
        fs::current_path(dir_);
        fs::create_directories("dbdata");
        FILE* f = fopen("dbdata/language.ENG", "wb");
        ASSERT_NE(f, nullptr);
        fwrite("\0\0", 1, 2, f);
        fclose(f);
        resetLanguageForTest();
        // A missing file is given up on at once instead of asking.
        setDataFileRetryHook([](const char*, const char*) { return 1; });
    }
    void leave() {
        setDataFileRetryHook(nullptr);
        resetLanguageForTest();
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& path() const { return dir_; }

private:
    std::string dir_;
    std::filesystem::path previous_;
};

class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_.enter("mrk_data");
        dir_ = scratch_.path();
    }

    void TearDown() override { scratch_.leave(); }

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

    ScratchDataDir scratch_;
    std::string dir_;
};
