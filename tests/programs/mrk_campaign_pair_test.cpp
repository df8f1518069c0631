// Two game programs play a campaign over the network (two `mrk` processes, headless on the real
// clock, on a UDP port range of this run): they meet, start a campaign together, give the night
// up together at the clock, go through the day in step and show the same map on the next night;
// then one leaves the campaign with the other's consent and quits.
#include <gtest/gtest.h>

#include <string>

#include "tests/programs/two_programs.h"
#include "tests/support/free_ports.h"

namespace {

using namespace session;

// Each step waits for the other program's picture of the step before.
const char* const FirstScript =
    "wait 500\nshot start\n"
    "click 578 100\nwait 300\nkey N\nwait 200\nshot searching\n"
    "await {other}/menu.png\nmove 300 200\nwait 200\nshot menu\n"
    "click 578 317\nwait 300\nkey Enter\nwait 200\nshot proposed\n"          // a new campaign, agreed
    "await {other}/asked.png\nwait 600\nshot realism\n"
    "click 577 425\nwait 300\nkey Enter\nwait 200\nshot startasked\n"        // start, agreed
    "await {other}/startagreed.png\nwait 3000\nmove 600 200\nwait 200\nshot night1\n"
    "await {other}/night1.png\nclick 193 425\nwait 200\nshot endasked\n"     // the night's orders end
    "await {other}/begun.png\nwait 8000\nmove 600 200\nwait 200\nshot night2\n"
    "await {other}/night2.png\nclick 64 425\nwait 300\nkey Enter\nwait 200\nshot leaving\n"  // back, agreed
    "await {other}/leaveasked.png\nwait 1500\nclick 64 425\nwait 300\nshot quitting\nkey Enter\n"
    "wait 500\n";
const char* const SecondScript =
    "wait 500\nshot start\n"
    "await {other}/searching.png\nclick 578 100\nwait 300\nkey N\nwait 600\n"
    "move 300 200\nwait 200\nshot menu\n"
    "await {other}/proposed.png\nwait 400\nshot asked\nkey Enter\n"          // the campaign
    "await {other}/startasked.png\nwait 400\nshot startagreed\nkey Enter\n"  // its start
    "wait 3000\nmove 600 200\nwait 200\nshot night1\n"
    "await {other}/endasked.png\nwait 400\nshot endagreed\nkey Enter\nwait 200\nshot begun\n"  // begin the day
    "wait 8000\nmove 600 200\nwait 200\nshot night2\n"
    "await {other}/leaving.png\nwait 400\nshot leaveasked\nkey Enter\n"      // leave the campaign
    "await {other}/quitting.png\nwait 600\nshot lost\nkey Enter\n"
    "wait 300\nclick 64 425\nwait 300\nkey Enter\n"
    "wait 500\n";

class MrkCampaignPair : public TwoPrograms {};

TEST_F(MrkCampaignPair, TwoProgramsPlayADayOfACampaignInStep) {
    if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/start.cam"))
        GTEST_SKIP() << "the data tree has no campaign yet";
    uint16_t port = freeports::udpRange(2);
    ASSERT_NE(port, 0);
    std::vector<std::string> settings = {"MRK_SCRIPT_LIMIT=3", "MRK_COM1=none", "MRK_COM2=none",
                                         "MRK_IPX=127.0.0.1:" + std::to_string(port) + ":2"};
    start(0, FirstScript, settings);
    ASSERT_TRUE(awaitShot(0, "start"));
    start(1, SecondScript, settings);
    int status[2];
    finish(status);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(status[m], 0) << m;
        EXPECT_EQ(output(m), "") << m;
        for (const char* name : {"night1", "night2"}) ASSERT_FALSE(shot(m, name).empty()) << m << name;
    }
    // The same map and the same armies on both machines, before and after the day; the day
    // moved them.
    const Area MapAndStatus{0, 0, 518, 372};
    for (const char* name : {"night1", "night2"}) {
        EXPECT_EQ(compareScreens(shot(0, name), shot(1, name), MapAndStatus).inside, 0) << name;
    }
    EXPECT_GT(compareScreens(shot(0, "night1"), shot(0, "night2"), Area{518, 0, 122, 480}).elsewhere, 0);
}

} // namespace
