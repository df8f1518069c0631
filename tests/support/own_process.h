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

#define RUN_EACH_TEST_IN_ITS_OWN_PROCESS()                                                            \
    namespace {                                                                                       \
    [[maybe_unused]] const bool eachTestInItsOwnProcess_ = ::testsupport::runEachTestOfFileAlone(__FILE__); \
    }                                                                                                 \
    static_assert(true)
