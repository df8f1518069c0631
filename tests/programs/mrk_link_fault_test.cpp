// Two game programs play a campaign linked by serial cable or by network, with a hostile proxy
// of this test between them: on the first night the proxy alters the Union's first unit order
// on its way (its fields but the unit 0x7fff, the frame's check made good again), as damage a
// check cannot see or mischief would. The Confederacy's machine refuses it, says why on stderr
// and ends the link with a HangUp; within 2 s both machines show a notice, and neither goes on
// linked with a world the other does not have: their world hashes (MRK_HASH) are the same.
//
// The proxy is a real one over both media, no hook of the build (frame_proxy.h): the cable's TCP
// stream is cut into frames and the order's check written again; the network's cards see the
// proxy as the other's node (each its own pair of ports of the range, so that broadcasts reach
// only it).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "framework/files/byte_order.h"
#include "shell/link/link.h"
#include "shell/link/link_payloads.h"
#include "tests/programs/campaign_pair_scripts.h"
#include "tests/programs/frame_proxy.h"
#include "tests/programs/two_programs.h"

namespace {

using namespace session;
using namespace campaign_pair;

// A unit order's payload altered as the proxy did: the unit kept, the rest 0x7fff.
void alterOrder(uint8_t* payload) {
    for (int k = 4; k + 1 < 18; k += 2) bytes::putLe16(payload + k, 0x7fff);
}

// The notice of the link's end: a box in the middle of the screen, awaited 2 s at the most
// from the order's click (the first) or from the first's picture just after it (the second).
const char* const NoticeWithin2s = "await pixel 320 238 f7ebcf 2000\nshot notice\n";
// Alone again: the campaign left for the main menu, and the program quit.
const char* const LeaveAndQuit = "key Enter\nwait {L}\nclick 64 425\nwait {L}\nkey Enter\nwait 3000\n"
                                 "click 64 425\nwait {L}\nkey Enter\nwait 500\n";

std::string script(LinkKind link, int machine) {
    // Through the proxy the first program is master over the network too: it keeps the Union.
    const std::string connect = connection(link).script[machine];
    std::string orders = UnionOrders;
    orders.erase(orders.rfind("wait {L}\n"));  // the notice comes while it would wait
    if (machine == 0)
        return withWaits(connect + CampaignStart[0] + FullSizeAroundWashington + orders + "shot sent\n" +
                         NoticeWithin2s + LeaveAndQuit);
    return withWaits(connect + CampaignStart[1] + "await {other}/sent.png 120000\n" + NoticeWithin2s + LeaveAndQuit);
}

class MrkLinkFault : public TwoPrograms, public testing::WithParamInterface<LinkKind> {};

TEST_P(MrkLinkFault, AnOrderAlteredOnItsWayEndsTheLinkWithANoticeOnBothWithinTwoSeconds) {
    if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/start.cam"))
        GTEST_SKIP() << "the data tree has no campaign yet";
    patience = std::chrono::seconds(120);
    const LinkKind link = GetParam();
    // What goes from the first to the second passes the alteration, the rest as it came.
    std::atomic<int> altered{0};
    const auto alter = [&altered](frame_proxy::Frame& f) {
        if (f.from == 0 && f.type == UnitOrder && f.length == UnitOrderSize) {
            alterOrder(f.payload);
            ++altered;
        }
        return 0;
    };
    frame_proxy::Proxied through =
        frame_proxy::proxied(link, alter, {"MRK_SCRIPT_LIMIT=3", "MRK_HASH=hash.txt", "MRK_COM2=none"});
    ASSERT_TRUE(through.proxy);
    int status[2];
    ASSERT_TRUE(play(script(link, 0), script(link, 1), through.settings[0], through.settings[1], status));
    through.proxy.reset();

    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(status[m], 0) << errors(m);
        // Each notice came within its 2 s (an await that gives up says so).
        EXPECT_EQ(errors(m).find("gave up"), std::string::npos) << errors(m);
        EXPECT_EQ(output(m), "");
        ASSERT_FALSE(shot(m, "night1").empty());
        ASSERT_FALSE(shot(m, "notice").empty());
    }
    // The order was altered once at least (a resend is altered alike), the Confederacy's
    // machine refused it and said why; the Union's refused nothing.
    EXPECT_GE(altered.load(), 1);
    EXPECT_NE(errors(1).find("link: refused from the other player: message type 15: an order that this game refuses; "
                             "the link is ended"),
              std::string::npos)
        << errors(1);
    EXPECT_EQ(errors(0).find("link: refused"), std::string::npos) << errors(0);
    // Both wrote the night's hash while linked, the same; neither wrote one linked after.
    const std::string hashes[2] = {readFile(dirs_[0] / "hash.txt"), readFile(dirs_[1] / "hash.txt")};
    EXPECT_FALSE(hashes[0].empty());
    EXPECT_EQ(hashes[0], hashes[1]);
    // Two notices: the one that refused says why, the other that the link was lost.
    EXPECT_GT(compareScreens(shot(0, "notice"), shot(1, "notice"), Area{0, 200, 640, 80}).inside, 100);
    // The refusing machine's notice stands within its box: the map beside it is as it was.
    EXPECT_EQ(compareScreens(shot(1, "night1"), shot(1, "notice"), Area{0, 150, 60, 180}).inside, 0);
}

INSTANTIATE_TEST_SUITE_P(Media, MrkLinkFault, testing::Values(LinkKind::Cable, LinkKind::Network),
                         [](const testing::TestParamInfo<LinkKind>& info) {
                             return std::string(info.param == LinkKind::Cable ? "Cable" : "Network");
                         });

} // namespace
