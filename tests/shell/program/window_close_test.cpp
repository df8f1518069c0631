// The window's close box: with a peer it is told as Quit tells it, and the program ends at the
// next pass of a screen; without one the program ends at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/idle_task.h"
#include "platform/machine.h"
#include "shell/link/link_receiver.h"
#include "shell/program/game_exceptions.h"
#include "shell/program/game_main.h"
#include "tests/shell/link/link_pair.h"

namespace {

TEST(WindowClose, InALinkedGameThePeerIsToldAndTheProgramEndsAtTheNextPass) {
    LinkPair pair;
    bool linkedUntilThePass = false;
    bool abandoned = false;
    pair.run(
        [&] {
            WindowCloseWatch watch;
            idleTaskList.add(&watch);
            closeWindow();  // as the host reports it, from inside yield
            linkedUntilThePass = !gameOptions->link->isLocal();
            try {
                idleTaskList.runAll();  // the next pass of whatever screen is up
            } catch (const AbandonGame&) {
                abandoned = true;
            }
            idleTaskList.remove(&watch);
        },
        [&] {
            LinkReceiver receiver("MainMenu");
            while (!gameOptions->link->isLocal()) {
                receiver.pump(false);
                platform::yield();
            }
        });
    EXPECT_TRUE(linkedUntilThePass);
    EXPECT_TRUE(abandoned);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(pair.machine(m).error, "") << m;
        EXPECT_EQ(pair.machine(m).options.players, 1) << m;
        EXPECT_TRUE(pair.machine(m).options.link->isLocal()) << m;
    }
    EXPECT_TRUE(pair.machine(0).asked.empty());
    EXPECT_EQ(pair.machine(1).asked, std::vector<std::string>{LinkTestEnvironment::PeerLostNotice});
}

TEST(WindowCloseDeathTest, WithoutAPeerTheProgramEndsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(closeWindow(), ::testing::ExitedWithCode(ExitNormal), "");
}

} // namespace
