// Two game programs play a campaign over the network (two `mrk` processes, headless on the real
// clock, on a UDP port range of this run): they meet, start a campaign together, give the night
// up together at the clock, go through the day in step and show the same map on the next night;
// then one leaves the campaign with the other's consent and quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/programs/two_programs.h"
#include "tests/support/free_ports.h"

namespace {

using namespace session;

// Days played in step: each takes about ten seconds of the real clock, so the suite plays two;
// MRK_CAMPAIGN_PAIR_DAYS asks for more (ten take about two minutes).
int Days = 2;
constexpr int DayMs = 8000;

// Each step waits for the other program's picture of the step before.
std::string firstScript() {
    std::string s =
        "wait 500\nshot start\n"
        "click 578 100\nwait 300\nkey N\nwait 200\nshot searching\n"
        "await {other}/menu.png\nmove 300 200\nwait 200\nshot menu\n"
        "click 578 317\nwait 300\nkey Enter\nwait 200\nshot proposed\n"          // a new campaign, agreed
        "await {other}/asked.png\nwait 600\nshot realism\n"
        "click 577 425\nwait 300\nkey Enter\nwait 200\nshot startasked\n"        // start, agreed
        "await {other}/startagreed.png\nwait 3000\nmove 600 200\nwait 200\nshot night1\n";
    for (int day = 1; day <= Days; ++day) {
        const std::string n = std::to_string(day), next = std::to_string(day + 1);
        // The night's orders end; the day runs; the next night.
        s += "await {other}/night" + n + ".png\nclick 193 425\nwait 200\nshot endasked" + n + "\n" +
             "await {other}/begun" + n + ".png\nwait " + std::to_string(DayMs) + "\nmove 600 200\nwait 200\nshot night" +
             next + "\n";
    }
    const std::string last = std::to_string(Days + 1);
    return s + "await {other}/night" + last + ".png\nclick 64 425\nwait 300\nkey Enter\nwait 200\nshot leaving\n" +  // back, agreed
           "await {other}/leaveasked.png\nwait 1500\nclick 64 425\nwait 300\nshot quitting\nkey Enter\n"
           "wait 500\n";
}
std::string secondScript() {
    std::string s =
        "wait 500\nshot start\n"
        "await {other}/searching.png\nclick 578 100\nwait 300\nkey N\nwait 600\n"
        "move 300 200\nwait 200\nshot menu\n"
        "await {other}/proposed.png\nwait 400\nshot asked\nkey Enter\n"          // the campaign
        "await {other}/startasked.png\nwait 400\nshot startagreed\nkey Enter\n"  // its start
        "wait 3000\nmove 600 200\nwait 200\nshot night1\n";
    for (int day = 1; day <= Days; ++day) {
        const std::string n = std::to_string(day), next = std::to_string(day + 1);
        // Begin the day, agreed.
        s += "await {other}/endasked" + n + ".png\nwait 400\nshot endagreed" + n + "\nkey Enter\nwait 200\nshot begun" +
             n + "\n" + "wait " + std::to_string(DayMs) + "\nmove 600 200\nwait 200\nshot night" + next + "\n";
    }
    return s + "await {other}/leaving.png\nwait 400\nshot leaveasked\nkey Enter\n"  // leave the campaign
               "await {other}/quitting.png\nwait 600\nshot lost\nkey Enter\n"
               "wait 300\nclick 64 425\nwait 300\nkey Enter\n"
               "wait 500\n";
}

class MrkCampaignPair : public TwoPrograms {};

TEST_F(MrkCampaignPair, TwoProgramsPlayDaysOfACampaignInStep) {
    if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/start.cam"))
        GTEST_SKIP() << "the data tree has no campaign yet";
    if (const char* days = std::getenv("MRK_CAMPAIGN_PAIR_DAYS")) Days = std::clamp(std::atoi(days), 1, 30);
    patience = std::chrono::seconds(30 + 12 * Days);
    uint16_t port = freeports::udpRange(2);
    ASSERT_NE(port, 0);
    std::vector<std::string> settings = {"MRK_SCRIPT_LIMIT=3", "MRK_COM1=none", "MRK_COM2=none",
                                         "MRK_IPX=127.0.0.1:" + std::to_string(port) + ":2"};
    start(0, firstScript(), settings);
    ASSERT_TRUE(awaitShot(0, "start"));
    start(1, secondScript(), settings);
    int status[2];
    finish(status);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(status[m], 0) << m;
        EXPECT_EQ(output(m), "") << m;
        for (int night = 1; night <= Days + 1; ++night)
            ASSERT_FALSE(shot(m, ("night" + std::to_string(night)).c_str()).empty()) << m << " night " << night;
    }
    // The same map and the same armies on both machines on every night; each day moved them.
    const Area MapAndStatus{0, 0, 518, 372};
    for (int night = 1; night <= Days + 1; ++night) {
        const std::string name = "night" + std::to_string(night);
        EXPECT_EQ(compareScreens(shot(0, name.c_str()), shot(1, name.c_str()), MapAndStatus).inside, 0) << name;
        if (night > 1) {
            const std::string before = "night" + std::to_string(night - 1);
            EXPECT_GT(compareScreens(shot(0, before.c_str()), shot(0, name.c_str()), Area{518, 0, 122, 480}).elsewhere, 0)
                << name;
        }
    }
}

} // namespace
