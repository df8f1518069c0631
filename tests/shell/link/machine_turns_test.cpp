// The machines of a test take turns: what the runtime keeps for a thread (the exceptions being
// handled) must be each machine's own.
#include "tests/shell/link/machine_turns.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/shell/link/link_pair.h"

namespace {

// A handler open across a hand-over (a message box shown while an error is handled) sees its
// own exception, though the other machine threw and caught its own meanwhile.
TEST(MachineTurns, AHandlerOpenAcrossAHandOverKeepsItsOwnException) {
    LinkPair pair;
    std::string rethrown[2];
    auto script = [&](int side) {
        return [&, side] {
            try {
                throw std::runtime_error(side == 0 ? "zero" : "one");
            } catch (const std::exception&) {
                pair.handOn();
                try {
                    throw;
                } catch (const std::exception& again) {
                    rethrown[side] = again.what();
                }
            }
        };
    };
    pair.run(script(0), script(1));
    EXPECT_EQ(rethrown[0], "zero");
    EXPECT_EQ(rethrown[1], "one");
    EXPECT_EQ(pair.machine(0).error, "");
    EXPECT_EQ(pair.machine(1).error, "");
}

TEST(MachineTurns, AScriptThatThrowsAnythingEndsWithAnErrorAndTheOtherGoesOn) {
    LinkPair pair;
    int turns = 0;
    pair.run([] { throw 7; },
             [&] {
                 for (; turns < 3; ++turns) pair.handOn();
             });
    EXPECT_EQ(pair.machine(0).error, "an exception of an unknown type");
    EXPECT_EQ(pair.machine(1).error, "");
    EXPECT_EQ(turns, 3);
}

} // namespace
