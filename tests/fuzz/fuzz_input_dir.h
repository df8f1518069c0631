// Shared by the file-format fuzz targets: a private working directory with an empty language
// file (so data-file lookups never ask), where each input is written as a file to be loaded.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/files/language.h"

inline std::string& fuzzDirectory() {
    static std::string path;
    return path;
}

inline void enterFuzzDirectory() {
    char pattern[] = "/tmp/mrk_fuzz_XXXXXX";
    if (!mkdtemp(pattern)) abort();
    fuzzDirectory() = pattern;
    std::filesystem::current_path(pattern);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(fuzzDirectory(), ignored);
    });
    std::filesystem::create_directories("dbdata");
    FILE* f = fopen("dbdata/language.ENG", "wb");
    if (!f) abort();
    fputc(0, f);
    fputc(0, f);
    fclose(f);
    setDataFileRetryHook([](const char*, const char*) { return 1; });
}

inline void writeFuzzFile(const char* name, const uint8_t* data, size_t size) {
    FILE* f = fopen(name, "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}
