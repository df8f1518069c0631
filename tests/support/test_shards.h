// CTest's shards of a test program, cut by time (tests/test_entries.cmake): the tests' kept
// durations say how many shards a program needs, and its suites are dealt out longest first
// to the shard that has the least so far, so that no shard runs much longer than another.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// The kept durations of one program's tests in ms, by "Suite.Name", from lines
// "program Suite.Name ms" ('#' starts a comment). Other programs' lines, malformed lines and a
// missing file give nothing.
std::map<std::string, int64_t> readTestDurations(const std::string& file, const std::string& program);

struct TimedTest {
    std::string suite;
    int64_t ms = 0;
};

// The shard of each test, in the tests' order: 0 to n-1, none empty. There are as many as the
// total time needs at shardMs a shard (at least one); a suite stays in one shard unless it is
// longer than a shard's share, when it is cut into runs of tests that are not.
std::vector<int> cutShards(const std::vector<TimedTest>& tests, int64_t shardMs);

} // namespace testsupport
