// A test played twice, in two heaps: in the test's own process, and again in a child of the same
// test program under the fresh-heap allocator (tests/support/fresh_heap.c, preloaded), which
// never gives an address twice, hands blocks out from the top down and fills them with 0xA5.
// What the two played must be the same: a rule whose course depends on where memory lies, on an
// address kept past a deletion or on bytes nobody wrote, makes them differ. The allocator is
// built with the optimised build only (the sanitizers bring their own heap, and no other can be
// preloaded under them); without it the test is skipped.
//
//     if (!freshheap::available()) GTEST_SKIP() << ...;
//     freshheap::expectTheSameInAFreshHeap(play());   // what the test played, as lines of text
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace freshheap {

// Where the child writes what it played.
constexpr const char* OutputVariable = "MRK_FRESH_HEAP_OUTPUT";

inline bool available() {
#ifdef MRK_FRESH_HEAP
    return true;
#else
    return false;
#endif
}

// The running test, played again in a child under the allocator; what it wrote (empty, and the
// test failed, when the child did not run to its end).
inline std::string playInChild() {
#ifdef MRK_FRESH_HEAP
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string output = testing::TempDir() + "mrk_fresh_heap_XXXXXX";
    const int fd = mkstemp(output.data());
    if (fd < 0) {
        ADD_FAILURE() << "no file for the child's output";
        return {};
    }
    close(fd);
    std::vector<std::string> strings = {std::string("LD_PRELOAD=") + MRK_FRESH_HEAP,
                                        std::string(OutputVariable) + "=" + output};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("LD_PRELOAD=", 0) != 0 && std::string(*e).rfind("MRK_TEST_TIMES=", 0) != 0)
            strings.push_back(*e);
    std::vector<char*> environment;
    for (std::string& s : strings) environment.push_back(s.data());
    environment.push_back(nullptr);
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char self[] = "/proc/self/exe";
    char* args[] = {self, filter.data(), nullptr};
    // GoogleTest's lines of the child would only repeat the parent's; its errors are kept.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    std::string played;
    int status = -1;
    const bool spawned = posix_spawn(&pid, self, &quiet, nullptr, args, environment.data()) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::ifstream in(output, std::ios::binary);
        played.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        ADD_FAILURE() << "the child under the fresh heap did not end well (status " << status << ")";
    }
    std::remove(output.c_str());
    return played;
#else
    return {};
#endif
}

// In the child, what it played is written for the parent. In the parent the test is played again
// in a child, and the two must be the same: the first line that differs is named.
inline void expectTheSameInAFreshHeap(const std::string& played) {
    if (const char* output = std::getenv(OutputVariable)) {
        std::ofstream(output, std::ios::binary) << played;
        return;
    }
    const std::string fresh = playInChild();
    size_t line = 0;
    for (size_t i = 0; i < played.size() && i < fresh.size() && played[i] == fresh[i]; ++i)
        if (played[i] == '\n') line = i + 1;
    EXPECT_TRUE(played == fresh) << "the first line that differs, here: " << played.substr(line, played.find('\n', line) - line)
                                 << "\nunder the fresh heap: " << fresh.substr(line, fresh.find('\n', line) - line);
}

} // namespace freshheap
