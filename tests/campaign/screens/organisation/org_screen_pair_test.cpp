// The organisation screen in a linked game: what its player does on the tree travels as
// messages and leaves both machines' trees equal, and the peer's changes that free what the
// screen points at leave it no dangling pointer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/army/order_messages.h"
#include "campaign/army/side_list.h"
#include "campaign/screens/organisation/org_screen.h"
#include "framework/core/tick_timer.h"
#include "shell/link/link_receiver.h"
#include "tests/campaign/screens/screens_fixture.h"
#include "tests/shell/link/link_pair.h"

namespace {

using namespace screens_test;

SideList* pairSides[2] = {};

class OrderScreen : public LinkReceiver {
public:
    OrderScreen() : LinkReceiver("CampaignOrder") {}
    void onMessage(LinkMessage* m) override { applyReorganisationMessage(*m, false); }
};

std::vector<Formation*> ofLevel(Formation* f, uint8_t level) {
    std::vector<Formation*> out;
    for (; f; f = f->nextSibling) {
        if (f->level == level) out.push_back(f);
        auto below = ofLevel(f->firstChild, level);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

HotSpot* spotOf(OrgScreen& screen, const Formation* f, bool addSlot) {
    for (int i = 0; i < screen.tree->hotSpotCount(); ++i) {
        HotSpot* spot = screen.tree->hotSpotAt(i);
        if (spot->formation() == f && spot->isAddSlot() == addSlot) return spot;
    }
    return nullptr;
}

void clickSpot(OrgScreen& screen, HotSpot* spot) {
    ASSERT_NE(spot, nullptr);
    InputEvent e;
    e.inside = 1;
    e.buttons = 1;
    e.x = int16_t(spot->area.x + 1);
    e.y = int16_t(spot->area.y + 1);
    spot->click(e, screen);
}

class OrgScreenPair : public CampaignScreensTest {};

TEST_F(OrgScreenPair, PicksOnTheTreeLeaveBothTreesEqualAndThePeersMergeNoDanglingPick) {
    CampaignWorld worlds[2];
    for (CampaignWorld& w : worlds) world_test::buildSmallScenario(w, true);
    SideList* sides[2] = {&worlds[0].sides, &worlds[1].sides};
    ASSERT_EQ(sideListHash(*sides[0]), sideListHash(*sides[1]));
    const uint64_t start = sideListHash(*sides[0]);
    // Two regiments of side 2 of one arm in different brigades, small enough to become one.
    auto mergeable = [](SideList& s, Regiment*& from, Regiment*& into) {
        from = into = nullptr;
        for (Formation* a : ofLevel(s.find(2)->firstChild, LevelRegiment))
            for (Formation* b : ofLevel(s.find(2)->firstChild, LevelRegiment))
                if (!from && a->parent != b->parent && asRegiment(a)->arm() == asRegiment(b)->arm()) {
                    from = asRegiment(a);
                    into = asRegiment(b);
                }
        if (from) from->menPresent = into->menPresent = 100, from->menAbsent = into->menAbsent = 0;
    };
    Regiment *from[2], *into[2];
    for (int m = 0; m < 2; ++m) mergeable(*sides[m], from[m], into[m]);
    ASSERT_NE(from[0], nullptr);

    // The pair brings its own tick timer; the graphics keep theirs for the shut-down.
    TickTimer* graphicsTimer = tickTimer;
    auto pairStorage = std::make_unique<LinkPair>(7);
    LinkPair& pair = *pairStorage;
    for (int m = 0; m < 2; ++m) {
        pair.machine(m).options.ownSide = uint8_t(m + 1);
        pair.machine(m).options.gameSprites = options_->gameSprites;
        pairSides[m] = sides[m];
    }
    auto savedList = orderOfBattleServices.activeSideList;
    orderOfBattleServices.activeSideList = [] { return pairSides[LinkPair::current()]; };
    std::vector<uint64_t> hashes[2];
    bool pickDropped = false;
    OrderScreen receivers[2];
    pair.run(
        [&] {
            {
                // Side 1 moves its first regiment into its division's add slot.
                Formation* regiment = ofLevel(sides[0]->find(1)->firstChild, LevelRegiment).front();
                OrgScreen screen(sides[0], regiment, nullptr, OrgInCampaign);
                screen.tree->draw();
                screen.pickedUnit = regiment;
                screen.pickFlags = PickMovesUnit | PickWaiting;
                clickSpot(screen, spotOf(screen, regiment->parent->parent, true));
                receivers[0].pump(true);
                hashes[0].push_back(sideListHash(*sides[0]));
            }
            {
                // The screen on the peer's side, picking the regiment the peer merges away.
                OrgScreen screen(sides[0], from[0], nullptr, OrgInCampaign);
                screen.tree->draw();
                screen.pickedUnit = from[0];
                screen.current = from[0];
                screen.pickFlags = PickMovesUnit | PickWaiting;
                receivers[0].pump(true);
                hashes[0].push_back(sideListHash(*sides[0]));
                pickDropped = screen.pickedUnit == nullptr && !screen.picking() && screen.current != from[0];
                screen.tree->draw();
                for (int i = 0; i < screen.tree->hotSpotCount(); ++i) screen.tree->hotSpotAt(i)->hover(screen);
            }
        },
        [&] {
            receivers[1].pump(true);
            hashes[1].push_back(sideListHash(*sides[1]));
            sendTransferMessage(*sides[1], from[1], into[1]);
            receivers[1].pump(true);
            hashes[1].push_back(sideListHash(*sides[1]));
        });
    for (int m = 0; m < 2; ++m) pair.machine(m).options.gameSprites = nullptr;
    orderOfBattleServices.activeSideList = savedList;
    const std::string errors[2] = {pair.machine(0).error, pair.machine(1).error};
    pairStorage.reset();
    tickTimer = graphicsTimer;
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    ASSERT_EQ(hashes[0].size(), 2u);
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_NE(hashes[0][0], start);
    EXPECT_NE(hashes[0][1], hashes[0][0]);
    EXPECT_TRUE(pickDropped);
}

} // namespace
