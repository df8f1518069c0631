// A scratch game directory for the campaign's benchmarks: made under the temp directory and
// entered while it lives, with an empty language file and a data-file look-up that gives up
// at once instead of asking; left and removed afterwards.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "framework/files/language.h"
#include "tools/kit/files/language_writer.h"

class ScratchDataDir {
public:
    ScratchDataDir() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/mrk_bench_XXXXXX";
        if (!mkdtemp(pattern.data())) abort();
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::filesystem::create_directories("dbdata");
        writeHostFile("dbdata/language.ENG", {0, 0});
        resetLanguageForTest();
        setDataFileRetryHook([](const char*, const char*) { return 1; });
    }
    ~ScratchDataDir() {
        setDataFileRetryHook(nullptr);
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ScratchDataDir(const ScratchDataDir&) = delete;
    ScratchDataDir& operator=(const ScratchDataDir&) = delete;

private:
    std::string dir_;
    std::filesystem::path previous_;
};
