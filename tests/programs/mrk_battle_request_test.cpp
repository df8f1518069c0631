// Two game programs in a battle linked by serial cable or by network, with a proxy of this test
// between them (frame_proxy.h), as a slow and lossy line: it holds the second program's clock
// steps 20 ms on their way and the first's 50 ms, and loses the first acknowledgement of each of
// the second's steps. Each request of the first then comes to the second in one batch with the
// first's clock step, while the second waits for its own step's acknowledgement. The first asks
// to leave (the second refuses, and the first is told), then to resolve the rest (the second
// agrees): both end on the same end screen with the same battle at every step of its clock
// (MRK_HASH), and go back to the main menu together.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/programs/campaign_pair_scripts.h"
#include "tests/programs/frame_proxy.h"
#include "tests/programs/two_programs.h"

namespace {

using namespace session;
using namespace campaign_pair;
using frame_proxy::Frame;

// The battle's realism screen and the file requester, awaited as the pair's other screens are.
#define BATTLE_REALISM "await pixel 75 69 b2a68a 60000\n"
#define REQUESTER "await pixel 190 200 d7cbae 60000\n"

// The first proposes a battle and chooses Gettysburg; in it, asks to leave, is refused and told
// so, asks to resolve the rest and is agreed; both leave the end screen for the main menu, and the
// first quits.
const char* const Battle[2] = {
    "click 578 424\nwait {L}\nkey Enter\nwait 200\nshot proposed\n"
    "await {other}/asked.png\n" BATTLE_REALISM "click 577 425\nwait {L}\nmove 320 240\nwait 200\nkey Enter\n"
    "wait 200\nshot startasked\n"
    "await {other}/startagreed.png\n" REQUESTER "wait 300\n"
    "click 355 315\nwait {L}\nclick 220 294\nwait {L}\nclick 415 199\n"
    "{BATTLE}\nwait 300\nshot battle\n"
    "await {other}/battle.png\nclick 64 425\nwait {L}\nkey Enter\nmove 300 200\nwait 200\nshot exitasked\n"
    "await {other}/exitrefused.png\n{BOX}\nshot notready\nkey Enter\nmove 300 200\nwait 300\n"
    "click 579 397\nwait {L}\nkey Enter\nmove 300 200\nwait 200\nshot resolveasked\n"
    "{END}\nwait 1000\nshot end\n"
    "await {other}/end.png\nkey F1\n{MENU}\nwait 300\nshot back\n"
    "await {other}/back.png\nclick 64 425\nwait {L}\nshot quitting\nkey Enter\nwait 500\n",
    "await {other}/proposed.png\n{BOX}\nshot asked\nkey Enter\n"
    "await {other}/startasked.png\n{BOX}\nshot startagreed\nkey Enter\n"
    "{BATTLE}\nwait 300\nshot battle\n"
    "await {other}/exitasked.png\n{BOX}\nshot exitrefused\nkey Esc\nmove 300 200\n"
    "await {other}/resolveasked.png\n{BOX}\nshot resolveagreed\nkey Enter\nmove 300 200\n"
    "{END}\nwait 1000\nshot end\n"
    "await {other}/end.png\nkey F1\n{MENU}\nwait 300\nshot back\n"
    "await {other}/quitting.png\n{BOX}\nshot lost\nkey Enter\n"
    "wait {L}\nclick 64 425\nwait {L}\nkey Enter\nwait 500\n"};
#undef BATTLE_REALISM
#undef REQUESTER

// By network in the suite; by cable too with MRK_CAMPAIGN_PAIR_ALL=1, as the longer pair runs (the
// battle screen's pair tests play the same on the one machine's medium).
class MrkBattleRequest : public TwoPrograms, public testing::WithParamInterface<LinkKind> {
protected:
    void SetUp() override {
        const char* all = std::getenv("MRK_CAMPAIGN_PAIR_ALL");
        if (GetParam() == LinkKind::Cable && !(all && std::string(all) == "1"))
            GTEST_SKIP() << "MRK_CAMPAIGN_PAIR_ALL=1 runs it";
        if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/GETTYSBG.BTL"))
            GTEST_SKIP() << "the data tree has no battles yet";
        TwoPrograms::SetUp();
    }
};

TEST_P(MrkBattleRequest, ARequestThatComesWithTheClockStepIsAnsweredAndBothGoOnInStep) {
    patience = std::chrono::seconds(180);
    const LinkKind link = GetParam();
    // The second's clock steps, and those whose acknowledgement was lost, by sequence number, on
    // the proxy's thread.
    auto rule = [steps = std::set<uint32_t>(), lost = std::set<uint32_t>()](Frame& f) mutable {
        if (f.type == BattleClockStep) {
            if (f.from == 1) steps.insert(f.sequence);
            return f.from == 1 ? 20 : 50;
        }
        // The first acknowledgement of each: its step is sent again half a second later.
        return f.from == 0 && f.type == Ack && steps.count(f.sequence) && lost.insert(f.sequence).second ? -1 : 0;
    };
    frame_proxy::Proxied through =
        frame_proxy::proxied(link, rule, {"MRK_SCRIPT_LIMIT=3", "MRK_HASH=hash.txt", "MRK_COM2=none"});
    ASSERT_TRUE(through.proxy);
    int status[2];
    const std::string scripts[2] = {withWaits(connection(link).script[0] + Battle[0]),
                                    withWaits(connection(link).script[1] + Battle[1])};
    ASSERT_TRUE(play(scripts[0], scripts[1], through.settings[0], through.settings[1], status));
    through.proxy.reset();
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(status[m], 0) << errors(m);
        EXPECT_EQ(errors(m).find("gave up"), std::string::npos) << errors(m);
        EXPECT_EQ(errors(m).find("link: refused"), std::string::npos) << errors(m);
        EXPECT_EQ(output(m), "");
        for (const char* name : {"battle", "end", "back"}) ASSERT_FALSE(shot(m, name).empty()) << name;
    }
    EXPECT_FALSE(shot(0, "notready").empty());
    EXPECT_FALSE(shot(1, "resolveagreed").empty());
    const std::string hashes[2] = {readFile(dirs_[0] / "hash.txt"), readFile(dirs_[1] / "hash.txt")};
    EXPECT_FALSE(hashes[0].empty());
    EXPECT_EQ(hashes[0], hashes[1]);
}

INSTANTIATE_TEST_SUITE_P(Media, MrkBattleRequest, testing::Values(LinkKind::Cable, LinkKind::Network),
                         [](const testing::TestParamInfo<LinkKind>& info) {
                             return std::string(info.param == LinkKind::Cable ? "Cable" : "Network");
                         });

} // namespace
