// The main of every test program. Besides GoogleTest's own flags it answers CTest's questions
// (tests/test_entries.cmake):
//   --mrk_list_tests       one line a test: "own Suite.Name" for a test that runs in a process
//                          of its own (own_process.h), "shared Suite.Name" for the rest
//   --mrk_list_tests=own   the same, every test its own
//   --mrk_skip_own         runs the shared tests only (with GTEST_TOTAL_SHARDS, one shard)
// A run of many tests that dies (a signal, a sanitizer's report) names the test it died in, and
// under the sanitizers a test that leaks is named as it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "tests/support/own_process.h"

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
            visit(std::string(info.test_suite_name()) + "." + info.name(),
                  testsupport::ownProcessFiles().count(info.file()) != 0);
        }
    }
}

int listTests(bool everyTestOwn) {
    forEachTest([&](const std::string& name, bool own) {
        std::cout << (everyTestOwn || own ? "own " : "shared ") << name << '\n';
    });
    return 0;
}

// The filter as given, before the tests of their own processes were taken out of it.
std::string givenFilter;

void skipOwnProcessTests() {
    std::string negative;
    forEachTest([&](const std::string& name, bool own) {
        if (own) negative += (negative.empty() ? "" : ":") + name;
    });
    if (negative.empty()) return;
    givenFilter = GTEST_FLAG_GET(filter);
    const std::string separator = givenFilter.find('-') == std::string::npos ? "-" : ":";
    GTEST_FLAG_SET(filter, givenFilter + separator + negative);
}

// GoogleTest's own printer, except that its note of the filter shows the filter as given (the
// tests have been chosen by then), not the names of every test left out.
class Printer : public testing::TestEventListener {
public:
    explicit Printer(testing::TestEventListener* inner) : inner_(inner) {}

    void OnTestIterationStart(const testing::UnitTest& unit, int iteration) override {
        if (givenFilter.empty()) return inner_->OnTestIterationStart(unit, iteration);
        const std::string chosen = GTEST_FLAG_GET(filter);
        GTEST_FLAG_SET(filter, givenFilter);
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

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    bool list = false, everyTestOwn = false, skipOwn = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--mrk_list_tests") {
            list = true;
        } else if (arg == "--mrk_list_tests=own") {
            list = everyTestOwn = true;
        } else if (arg == "--mrk_skip_own") {
            skipOwn = true;
        } else {
            std::cerr << "unknown argument: " << arg << '\n';
            return 2;
        }
    }
    if (list) return listTests(everyTestOwn);
    if (skipOwn) {
        skipOwnProcessTests();
        quietenTheFilterNote();
    }
    nameTheTestOnDeath();
    const int status = RUN_ALL_TESTS();
    return status != 0 || leaked ? 1 : 0;
}
