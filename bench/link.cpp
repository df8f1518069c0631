// The link's own speed: messages a second between two machines in one process (the tests'
// pair: two threads handing one baton on at every poll), each message sent, delivered and
// acknowledged before the next (the link's stop-and-wait).
#include <benchmark/benchmark.h>

#include <memory>

#include "shell/link/link.h"
#include "tests/shell/link/link_pair.h"

namespace {

void BM_LinkMessagesOverThePair(benchmark::State& state) {
    constexpr int Messages = 2000;
    for (auto _ : state) {
        LinkPair pair;
        int delivered = 0;
        pair.run(
            [] {
                for (int i = 0; i < Messages; ++i) {
                    uint8_t* payload = new uint8_t[8]{uint8_t(i), 1, 2, 3, 4, 5, 6, 7};
                    gameOptions->link->sendMessage(UnitOrder, payload, 8);
                    gameOptions->link->flush();
                    delete static_cast<LinkMessage*>(gameOptions->link->echo.popFront());
                }
            },
            [&delivered] {
                while (delivered < Messages) {
                    gameOptions->link->poll();
                    while (auto* m = static_cast<LinkMessage*>(gameOptions->link->received.popFront())) {
                        delete m;
                        ++delivered;
                    }
                }
            });
        if (delivered != Messages || !pair.machine(0).error.empty() || !pair.machine(1).error.empty()) {
            state.SkipWithError("the pair did not deliver every message");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Messages);
}
BENCHMARK(BM_LinkMessagesOverThePair)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
