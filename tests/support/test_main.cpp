// The main of every test program. Besides GoogleTest's own flags it answers CTest's questions
// (tests/test_entries.cmake):
//   --mrk_list_tests       one line a test: "own MS Suite.Name" for a test that runs in a process
//                          of its own (own_process.h, or longer than a shard), "shard K MS
//                          Suite.Name" for the rest, K from 1; MS is its kept duration
//   --mrk_list_tests=own   the same, every test its own
//   --mrk_durations=FILE   the kept durations (tests/test_durations.txt)
//   --mrk_shard_seconds=N  about how long a shard may take
//   --mrk_sanitized_durations=FILE, --mrk_sanitized_shard_seconds=N  the same in a sanitizer
//                          build, for the programs whose tests were measured there
//   --mrk_shard=NAME       the run is that shard: its note names it instead of its filter
// With MRK_TEST_TIMES naming a file, every test run appends "program Suite.Name ms" to it
// (scripts/test_durations.sh). A run of many tests that dies (a signal, a sanitizer's report)
// names the test it died in, and under the sanitizers a test that leaks is named as it ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/own_process.h"
#include "tests/support/test_shards.h"

#if defined(__SANITIZE_ADDRESS__)
#define MRK_TESTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MRK_TESTS_SANITIZED 1
#endif
#endif
#ifdef MRK_TESTS_SANITIZED
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace testsupport {
namespace {

std::set<std::string>& ownProcessFiles() {
    static std::set<std::string> files;
    return files;
}

} // namespace

bool runEachTestOfFileAlone(const char* file) {
    ownProcessFiles().insert(file);
    return true;
}

} // namespace testsupport

namespace {

bool disabled(const char* name) { return std::strncmp(name, "DISABLED_", 9) == 0; }

template <typename Visit>
void forEachTest(Visit visit) {
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            if (disabled(info.test_suite_name()) || disabled(info.name())) continue;
            visit(std::string(info.test_suite_name()), std::string(info.test_suite_name()) + "." + info.name(),
                  testsupport::ownProcessFiles().count(info.file()) != 0);
        }
    }
}

// The kept durations of the tests named, in ms; a test never measured counts as the median of
// those that were (this much when none was).
constexpr int64_t UnmeasuredTestMs = 100;

std::vector<int64_t> keptTimes(const std::vector<std::string>& names, const std::map<std::string, int64_t>& kept) {
    std::vector<int64_t> measured;
    for (const std::string& name : names)
        if (const auto at = kept.find(name); at != kept.end()) measured.push_back(at->second);
    int64_t median = UnmeasuredTestMs;
    if (!measured.empty()) {
        std::nth_element(measured.begin(), measured.begin() + long(measured.size() / 2), measured.end());
        median = measured[measured.size() / 2];
    }
    std::vector<int64_t> times;
    for (const std::string& name : names) {
        const auto at = kept.find(name);
        times.push_back(at == kept.end() ? median : at->second);
    }
    return times;
}

struct ShardCut {
    std::string durations;
    int64_t shardMs = 4000;
    std::string sanitizedDurations;
    int64_t sanitizedShardMs = 16000;
};

int listTests(const std::string& program, bool everyTestOwn, const ShardCut& cut) {
    std::vector<std::string> names, suites;
    std::vector<bool> own;
    forEachTest([&](const std::string& suite, const std::string& name, bool ownProcess) {
        suites.push_back(suite);
        names.push_back(name);
        own.push_back(everyTestOwn || ownProcess);
    });
    // A sanitizer build cuts by its own kept times where it has them, into longer shards.
    std::vector<int64_t> ms = keptTimes(names, testsupport::readTestDurations(cut.durations, program));
    int64_t shardMs = cut.shardMs;
    if (!cut.sanitizedDurations.empty()) {
        const std::map<std::string, int64_t> kept = testsupport::readTestDurations(cut.sanitizedDurations, program);
        if (!kept.empty()) {
            ms = keptTimes(names, kept);
            shardMs = cut.sanitizedShardMs;
        }
    }
    std::vector<testsupport::TimedTest> shared;
    for (size_t i = 0; i < names.size(); ++i) {
        // A test longer than a shard is an entry of its own: no shard waits for it.
        if (ms[i] > shardMs) own[i] = true;
        if (!own[i]) shared.push_back({suites[i], ms[i]});
    }
    const std::vector<int> shards = testsupport::cutShards(shared, shardMs);
    size_t next = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (own[i])
            std::cout << "own " << ms[i] << ' ' << names[i] << '\n';
        else
            std::cout << "shard " << shards[next++] + 1 << ' ' << ms[i] << ' ' << names[i] << '\n';
    }
    return 0;
}

// What the note of the filter shows in place of the filter (a shard's long list of tests).
std::string shownFilter;

// GoogleTest's own printer, except that its note of the filter names the shard, not every test
// of it.
class Printer : public testing::TestEventListener {
public:
    explicit Printer(testing::TestEventListener* inner) : inner_(inner) {}

    void OnTestIterationStart(const testing::UnitTest& unit, int iteration) override {
        if (shownFilter.empty()) return inner_->OnTestIterationStart(unit, iteration);
        const std::string chosen = GTEST_FLAG_GET(filter);
        GTEST_FLAG_SET(filter, shownFilter);
        inner_->OnTestIterationStart(unit, iteration);
        GTEST_FLAG_SET(filter, chosen);
    }
    void OnTestProgramStart(const testing::UnitTest& u) override { inner_->OnTestProgramStart(u); }
    void OnEnvironmentsSetUpStart(const testing::UnitTest& u) override { inner_->OnEnvironmentsSetUpStart(u); }
    void OnEnvironmentsSetUpEnd(const testing::UnitTest& u) override { inner_->OnEnvironmentsSetUpEnd(u); }
    void OnTestSuiteStart(const testing::TestSuite& s) override { inner_->OnTestSuiteStart(s); }
    void OnTestStart(const testing::TestInfo& t) override { inner_->OnTestStart(t); }
    void OnTestDisabled(const testing::TestInfo& t) override { inner_->OnTestDisabled(t); }
    void OnTestPartResult(const testing::TestPartResult& r) override { inner_->OnTestPartResult(r); }
    void OnTestEnd(const testing::TestInfo& t) override { inner_->OnTestEnd(t); }
    void OnTestSuiteEnd(const testing::TestSuite& s) override { inner_->OnTestSuiteEnd(s); }
    void OnEnvironmentsTearDownStart(const testing::UnitTest& u) override { inner_->OnEnvironmentsTearDownStart(u); }
    void OnEnvironmentsTearDownEnd(const testing::UnitTest& u) override { inner_->OnEnvironmentsTearDownEnd(u); }
    void OnTestIterationEnd(const testing::UnitTest& u, int i) override { inner_->OnTestIterationEnd(u, i); }
    void OnTestProgramEnd(const testing::UnitTest& u) override { inner_->OnTestProgramEnd(u); }

private:
    std::unique_ptr<testing::TestEventListener> inner_;
};

void quietenTheFilterNote() {
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    if (testing::TestEventListener* printer = listeners.default_result_printer())
        listeners.Append(new Printer(listeners.Release(printer)));
}

// The running test's full name, read by the handlers below (which may only read memory).
char runningTest[1024];

// A test that leaked, found by the leak checker after each test (the first one only: its
// memory stays lost and would be found again after every later test).
bool leaked = false;

class RunningTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& info) override {
        std::snprintf(runningTest, sizeof runningTest, "%s.%s", info.test_suite_name(), info.name());
    }
    void OnTestEnd(const testing::TestInfo&) override {
#ifdef MRK_TESTS_SANITIZED
        if (!leaked && __lsan_do_recoverable_leak_check()) {
            leaked = true;
            std::cerr << "\n*** " << runningTest << " leaked the memory above\n";
        }
#endif
        runningTest[0] = 0;
    }
};

void sayWhichTestDied() {
    if (!runningTest[0]) return;
    const char head[] = "\n*** The test program died in ";
    ssize_t ignored = write(2, head, sizeof head - 1);
    ignored = write(2, runningTest, std::strlen(runningTest));
    ignored = write(2, "\n", 1);
    (void)ignored;
    runningTest[0] = 0;  // once, though a sanitizer's death ends in abort()
}

void onFatalSignal(int number) {
    sayWhichTestDied();
    std::signal(number, SIG_DFL);
    std::raise(number);
}

void nameTheTestOnDeath() {
    testing::UnitTest::GetInstance()->listeners().Append(new RunningTest);
#ifdef MRK_TESTS_SANITIZED
    // The sanitizers keep their own handlers of faults, and say so before they end the process.
    __sanitizer_set_death_callback(sayWhichTestDied);
    std::signal(SIGABRT, onFatalSignal);
#else
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(s, onFatalSignal);
#endif
}

// Every test's time, appended to the file MRK_TEST_TIMES names: one write a line, so the test
// programs CTest runs side by side can share one file. The time is what the test costs its
// process, so it is taken around the other listeners' work too (under the sanitizers, the leak
// check after each test): this listener comes first, so it starts first and ends last.
class TestTimes : public testing::EmptyTestEventListener {
public:
    TestTimes(std::string program, int fd) : program_(std::move(program)), fd_(fd) {}
    ~TestTimes() override { close(fd_); }
    void OnTestStart(const testing::TestInfo&) override { start_ = std::chrono::steady_clock::now(); }
    void OnTestEnd(const testing::TestInfo& info) override {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
        const std::string line = program_ + ' ' + info.test_suite_name() + '.' + info.name() + ' ' +
                                 std::to_string(ms.count()) + '\n';
        ssize_t ignored = write(fd_, line.data(), line.size());
        (void)ignored;
    }

private:
    std::string program_;
    int fd_;
    std::chrono::steady_clock::time_point start_;
};

void recordTestTimes(const std::string& program) {
    const char* file = std::getenv("MRK_TEST_TIMES");
    if (!file || !*file) return;
    const int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(file);
        return;
    }
    testing::UnitTest::GetInstance()->listeners().Append(new TestTimes(program, fd));
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    bool list = false, everyTestOwn = false;
    ShardCut cut;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* flag) {
            return arg.rfind(flag, 0) == 0 ? arg.substr(std::strlen(flag)) : std::string();
        };
        const auto milliseconds = [&](const char* flag) {
            return std::max<int64_t>(1, std::atoll(value(flag).c_str())) * 1000;
        };
        if (arg == "--mrk_list_tests") {
            list = true;
        } else if (arg == "--mrk_list_tests=own") {
            list = everyTestOwn = true;
        } else if (!value("--mrk_durations=").empty()) {
            cut.durations = value("--mrk_durations=");
        } else if (!value("--mrk_shard_seconds=").empty()) {
            cut.shardMs = milliseconds("--mrk_shard_seconds=");
        } else if (!value("--mrk_sanitized_durations=").empty()) {
            cut.sanitizedDurations = value("--mrk_sanitized_durations=");
        } else if (!value("--mrk_sanitized_shard_seconds=").empty()) {
            cut.sanitizedShardMs = milliseconds("--mrk_sanitized_shard_seconds=");
        } else if (!value("--mrk_shard=").empty()) {
            shownFilter = value("--mrk_shard=");
        } else {
            std::cerr << "unknown argument: " << arg << '\n';
            return 2;
        }
    }
    const char* slash = std::strrchr(argv[0], '/');
    const std::string program = slash ? slash + 1 : argv[0];
    if (list) return listTests(program, everyTestOwn, cut);
    if (!shownFilter.empty()) quietenTheFilterNote();
    recordTestTimes(program);
    nameTheTestOnDeath();
    const int status = RUN_ALL_TESTS();
    return status != 0 || leaked ? 1 : 0;
}
