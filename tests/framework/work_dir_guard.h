// Moves a test into a fresh empty directory under the test temp dir and back out again, for
// code that works on the current directory ("qfn.bug", "qfn.ini").
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

class WorkDirGuard {
public:
    WorkDirGuard() {
        std::string pattern = ::testing::TempDir() + "mrk_work_XXXXXX";
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "cannot make a temporary directory";
            return;
        }
        dir_ = pattern;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    ~WorkDirGuard() {
        if (dir_.empty()) return;
        std::error_code ignored;
        std::filesystem::current_path(old_, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    WorkDirGuard(const WorkDirGuard&) = delete;
    WorkDirGuard& operator=(const WorkDirGuard&) = delete;

    const std::string& path() const { return dir_; }

private:
    std::string dir_;
    std::filesystem::path old_;
};
