// CTest runs most tests many to a process (a few entries a program, sharded). A file whose tests
// need a process each (real sockets or child processes, seconds of real time) says so once, at
// namespace scope:
//
//     RUN_EACH_TEST_IN_ITS_OWN_PROCESS();
//
// and every test defined in that file becomes a CTest entry of its own, named after the test.
#pragma once

namespace testsupport {

// Marks the tests defined in `file` (their __FILE__); returns true.
bool runEachTestOfFileAlone(const char* file);

} // namespace testsupport

// The marker's name is made unique (__COUNTER__): test files are compiled several to a unit.
#define MRK_OWN_PROCESS_JOIN2(a, b) a##b
#define MRK_OWN_PROCESS_JOIN(a, b) MRK_OWN_PROCESS_JOIN2(a, b)
#define RUN_EACH_TEST_IN_ITS_OWN_PROCESS()                                                        \
    namespace {                                                                                   \
    [[maybe_unused]] const bool MRK_OWN_PROCESS_JOIN(eachTestInItsOwnProcess_, __COUNTER__) =     \
        ::testsupport::runEachTestOfFileAlone(__FILE__);                                          \
    }                                                                                             \
    static_assert(true)
