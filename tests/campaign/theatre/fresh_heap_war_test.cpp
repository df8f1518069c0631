// The same war in any heap: the computer's wars against an idle player, on either side at several
// seeds and presets, played in this process and again in a child under the fresh-heap allocator
// (tests/support/fresh_heap.h), with the same hash every night.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "tests/campaign/theatre/computer_war.h"
#include "tests/support/fresh_heap.h"

namespace {

struct HeapWar {
    uint8_t computer;
    uint32_t seed;
    int preset;
};

// Eighty nights each: an address that outlived its formation decided the Union's war at seed
// 1862 and preset 1 on its 47th night.
constexpr int HeapWarNights = 80;
constexpr HeapWar HeapWars[] = {{1, 1861, 0}, {1, 1862, 1}, {1, 1863, 4}, {2, 1861, 2}, {2, 1864, 1}, {2, 1865, 3}};

class FreshHeapWar : public theatre_data::ComputerWar {
protected:
    // Every night's hash of the war, a line a night.
    std::string play(const HeapWar& war) {
        for (auto& setting : options_.options.realism) setting.set(uint8_t(war.preset));
        CampaignGame& game = start(uint8_t(war.computer ^ 3), war.seed);
        std::string lines;
        for (int night = 0; night < HeapWarNights && !game.endOfWar(); ++night) {
            playDay(game);
            char line[80];
            std::snprintf(line, sizeof line, "computer %d seed %u preset %d night %u %016" PRIx64 "\n", int(war.computer),
                          unsigned(war.seed), war.preset, unsigned(game.clock.day), campaignHash(game));
            lines += line;
        }
        makeCurrentCampaign(nullptr);
        return lines;
    }
};

TEST_F(FreshHeapWar, EveryNightIsTheSameInAHeapThatNeverGivesAnAddressTwice) {
    if (!freshheap::available()) GTEST_SKIP() << "the fresh-heap allocator is built with the optimised build only";
    std::string played;
    for (const HeapWar& war : HeapWars) played += play(war);
    freshheap::expectTheSameInAFreshHeap(played);
}

} // namespace
