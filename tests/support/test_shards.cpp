#include "tests/support/test_shards.h"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <sstream>

namespace testsupport {

std::map<std::string, int64_t> readTestDurations(const std::string& file, const std::string& program) {
    std::map<std::string, int64_t> kept;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string owner, name;
        int64_t ms = -1;
        if (!(words >> owner >> name >> ms) || ms < 0 || owner != program) continue;
        kept[name] = ms;
    }
    return kept;
}

std::vector<int> cutShards(const std::vector<TimedTest>& tests, int64_t shardMs) {
    std::vector<int> shardOf(tests.size(), 0);
    if (tests.empty()) return shardOf;
    // Every test costs something, so that tests too short to measure still spread.
    auto cost = [&](size_t i) { return std::max<int64_t>(tests[i].ms, 1); };
    int64_t total = 0;
    for (size_t i = 0; i < tests.size(); ++i) total += cost(i);
    const int64_t shards = std::max<int64_t>(1, (total + shardMs - 1) / std::max<int64_t>(shardMs, 1));
    const int64_t share = (total + shards - 1) / shards;

    // Runs of one suite's tests, each at most a share unless one test alone is longer.
    struct Run {
        size_t first, end;
        int64_t ms;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < tests.size(); ++i) {
        if (runs.empty() || tests[i].suite != tests[i - 1].suite || runs.back().ms + cost(i) > share)
            runs.push_back({i, i, 0});
        runs.back().end = i + 1;
        runs.back().ms += cost(i);
    }

    // Longest first, each to the shard with the least so far (the first of equals).
    std::vector<size_t> order(runs.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return runs[a].ms > runs[b].ms; });
    std::vector<int64_t> load(size_t(shards), 0);
    std::vector<int> runShard(runs.size(), 0);
    for (size_t r : order) {
        const size_t least = size_t(std::min_element(load.begin(), load.end()) - load.begin());
        runShard[r] = int(least);
        load[least] += runs[r].ms;
    }

    // Shards left empty (fewer runs than shards) are dropped from the count.
    std::vector<int> number(size_t(shards), -1);
    int used = 0;
    for (size_t s = 0; s < load.size(); ++s)
        if (load[s] > 0) number[s] = used++;
    for (size_t r = 0; r < runs.size(); ++r)
        for (size_t i = runs[r].first; i < runs[r].end; ++i) shardOf[i] = number[size_t(runShard[r])];
    return shardOf;
}

} // namespace testsupport
