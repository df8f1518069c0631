// The organisation screen on the small scenario, headless: the path window, the answer of a
// run, picks completed on the tree, and the screen's pointers after messages that free the
// formations they named (run under AddressSanitizer, a use would fail there).
#include "campaign/screens/organisation/org_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "campaign/army/order_messages.h"
#include "campaign/army/side_list.h"
#include "framework/core/idle_task.h"
#include "framework/files/byte_order.h"
#include "shell/link/link_payloads.h"
#include "tests/campaign/screens/screens_fixture.h"

namespace {

using namespace screens_test;

// Runs a step once a pass while the screen is open, then stops.
class Script : public IdleTask {
public:
    explicit Script(std::function<void()> step) : step_(std::move(step)) {}
    bool run() override {
        if (stop) return true;
        if (currentOrgScreen && step_) {
            step_();
            step_ = nullptr;
        }
        return false;
    }
    bool stop = false;

private:
    std::function<void()> step_;
};

std::vector<Formation*> formationsOf(Formation* f, uint8_t level) {
    std::vector<Formation*> out;
    for (; f; f = f->nextSibling) {
        if (f->level == level) out.push_back(f);
        auto below = formationsOf(f->firstChild, level);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

// A message of this machine's player (the echo) or of the peer's, applied as the screens do.
bool apply(uint8_t type, uint32_t first, uint32_t second, bool fromPeer) {
    LinkMessage m;
    m.type = type;
    m.fromPeer = fromPeer;
    m.length = UnitPairSize;
    bytes::putLe32(m.payload, first);
    bytes::putLe32(m.payload + 4, second);
    return applyReorganisationMessage(m, false);
}

class OrgScreenTest : public CampaignScreensTest {
protected:
    void SetUp() override {
        CampaignScreensTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(writeHostFile("art/screens/cal_scrn.lbm", kit::writeLbm(plainPicture(640, 480, ScreenInk))));
        newCampaign();
        sides = campaignSideList();
        ASSERT_NE(sides, nullptr);
    }
    void TearDown() override {
        if (script) script->stop = true;
        idleTaskList.runAll();
        CampaignScreensTest::TearDown();
    }
    Formation* firstOf(uint8_t side, uint8_t level) {
        auto all = formationsOf(sides->find(side)->firstChild, level);
        return all.empty() ? nullptr : all.front();
    }
    void during(std::function<void()> step) {
        script = new Script(std::move(step));
        idleTaskList.add(script);
    }

    SideList* sides = nullptr;
    Script* script = nullptr;
};

HotSpot* spotOf(OrgScreen& screen, const Formation* f, bool addSlot = false) {
    for (int i = 0; i < screen.tree->hotSpotCount(); ++i) {
        HotSpot* spot = screen.tree->hotSpotAt(i);
        if (spot->formation() == f && spot->isAddSlot() == addSlot) return spot;
    }
    return nullptr;
}

InputEvent leftClickOn(const HotSpot& spot) {
    InputEvent click;
    click.inside = 1;
    click.buttons = 1;
    click.x = int16_t(spot.area.x + 1);
    click.y = int16_t(spot.area.y + 1);
    return click;
}

TEST_F(OrgScreenTest, ABrigadeFarDownItsRowOpensTheWindowOnItsEleventhPlace) {
    Formation* brigade = firstOf(1, LevelBrigade);
    ASSERT_NE(brigade, nullptr);
    Formation* division = brigade->parent;
    while (division->childCount < 14) sides->createSubordinate(division, division->position, nullptr, nullptr);
    OrgScreen screen(sides, division->childAt(12), nullptr, OrgInCampaign);
    EXPECT_EQ(screen.path[4], 2);
    EXPECT_EQ(screen.pathFormation(3), division);
    // The next arrow past the last brigade moves on to the next division (or wraps).
    screen.path[4] = 14;
    screen.selectPath(nullptr);
    EXPECT_EQ(screen.path[4], 0);
}

TEST_F(OrgScreenTest, DoneAnswersTheRegimentsBrigadeAndStopsTheCallersClockMeanwhile) {
    Formation* regiment = firstOf(1, LevelRegiment);
    ASSERT_NE(regiment, nullptr);
    Dialog caller;
    uint8_t pausedDuring = 0, wanted = 7;
    during([&] {
        pausedDuring = caller.pause;
        currentOrgScreen->close(0);
    });
    EXPECT_EQ(runOrgScreen(sides, regiment, &wanted, &caller), regiment->parent);
    EXPECT_EQ(pausedDuring, 1);
    EXPECT_EQ(caller.pause, 0);
    EXPECT_EQ(wanted, 0);
    EXPECT_EQ(currentOrgScreen, nullptr);
    // Without a formation: the player's own side, and no answer.
    during([] { currentOrgScreen->close(0); });
    EXPECT_EQ(runOrgScreen(sides, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(OrgScreenTest, FreedFormationsLeaveNoPointerOnTheScreen) {
    // Two regiments of one arm in different brigades of side 2 (the peer's), small enough to merge.
    auto regiments = formationsOf(sides->find(2)->firstChild, LevelRegiment);
    Regiment* from = nullptr;
    Regiment* into = nullptr;
    for (Formation* a : regiments)
        for (Formation* b : regiments) {
            Regiment* ra = asRegiment(a);
            Regiment* rb = asRegiment(b);
            if (!from && a->parent != b->parent && ra->arm() == rb->arm()) {
                from = ra;
                into = rb;
            }
        }
    ASSERT_NE(from, nullptr);
    from->menPresent = 100;
    from->menAbsent = 0;
    into->menPresent = 100;
    into->menAbsent = 0;
    // The brigade of the merged regiment loses its last regiment and is pruned with it.
    Formation* brigade = from->parent;
    while (brigade->firstChild != from || from->nextSibling) {
        Formation* other = brigade->firstChild == from ? from->nextSibling : brigade->firstChild;
        sides->transferUnit(other, into->parent);
    }
    gameOptions->ownSide = 2;
    OrgScreen screen(sides, from, nullptr, OrgInCampaign);
    screen.drawNow();
    ASSERT_GT(screen.tree->hotSpotCount(), 0);
    screen.pickedUnit = from;
    screen.menuUnit = brigade;
    screen.pickFlags = PickMovesUnit | PickWaiting;
    screen.current = brigade;
    gameOptions->ownSide = 1;
    ASSERT_TRUE(apply(MoveUnit, encodeUnitRef(*sides, from), encodeUnitRef(*sides, into), true));
    EXPECT_EQ(screen.pickedUnit, nullptr);
    EXPECT_EQ(screen.menuUnit, nullptr);
    EXPECT_EQ(screen.current, screen.sideRoot);
    EXPECT_FALSE(screen.picking());
    EXPECT_EQ(screen.tree->hotSpotCount(), 0);
    // Drawing again and hovering every new spot touches only live formations.
    screen.drawNow();
    for (int i = 0; i < screen.tree->hotSpotCount(); ++i) screen.tree->hotSpotAt(i)->hover(screen);
    EXPECT_GT(screen.tree->hotSpotCount(), 0);
}

// What a change frees leaves the screen as it goes, wherever the change puts what it makes
// next: a regiment merged away and one raised in the same change (the C library's allocator
// mostly puts it where the merged one stood) is not taken for the one the player picked.
TEST_F(OrgScreenTest, AFormationFreedLeavesTheScreenThoughANewOneTakesItsPlaceInMemory) {
    Formation* brigade = firstOf(1, LevelBrigade);
    ASSERT_NE(brigade, nullptr);
    Formation* from = sides->createSubordinate(brigade, brigade->position, nullptr, nullptr);
    Formation* into = brigade->firstChild;
    ASSERT_TRUE(asRegiment(from) && asRegiment(into) && from != into);
    OrgScreen screen(sides, from, nullptr, OrgInCampaign);
    screen.pickedUnit = from;
    screen.menuUnit = from;
    screen.pickFlags = PickMovesUnit | PickWaiting;
    const void* freed = from;
    sides->mergeRegiments(from, into);
    const Formation* made = sides->createSubordinate(brigade, brigade->position, nullptr, nullptr);
    screen.forgetFreed();
    EXPECT_EQ(screen.pickedUnit, nullptr);
    EXPECT_EQ(screen.menuUnit, nullptr);
    EXPECT_EQ(screen.current, screen.sideRoot);
    EXPECT_FALSE(screen.picking());
    if (made != freed) std::printf("the new regiment did not take the merged one's place in memory\n");
}

TEST_F(OrgScreenTest, APickCompletedOnTheTreeSendsOneMoveAndEndsThePick) {
    Formation* regiment = firstOf(1, LevelRegiment);
    ASSERT_NE(regiment, nullptr);
    Formation* brigade = regiment->parent;
    OrgScreen screen(sides, regiment, nullptr, OrgInCampaign);
    screen.drawNow();
    // The regiment's own division has an add slot: a pick dropped there moves the regiment.
    HotSpot* slot = spotOf(screen, brigade->parent, true);
    ASSERT_NE(slot, nullptr);
    HotSpot* self = spotOf(screen, regiment);
    ASSERT_NE(self, nullptr);
    screen.pickedUnit = regiment;
    screen.pickFlags = PickMovesUnit | PickWaiting;
    List& echo = gameOptions->link->echo;
    const int before = echo.count();
    // Dropped on itself: done, nothing sent.
    self->click(leftClickOn(*self), screen);
    EXPECT_EQ(echo.count(), before);
    EXPECT_FALSE(screen.picking());
    screen.pickedUnit = regiment;
    screen.pickFlags = PickMovesUnit | PickWaiting;
    slot->click(leftClickOn(*slot), screen);
    EXPECT_EQ(echo.count(), before + 1);
    EXPECT_FALSE(screen.picking());
    EXPECT_EQ(screen.pickedUnit, nullptr);
}

TEST_F(OrgScreenTest, TheActionMenuOffersWhatTheLevelAndTheModeAllow) {
    Formation* regiment = firstOf(1, LevelRegiment);
    Formation* brigade = regiment->parent;
    Formation* army = firstOf(1, LevelArmy);
    ASSERT_NE(army, nullptr);
    brigade->position = MapPoint{100, 100};
    regiment->position = MapPoint{100, 100};
    army->position = MapPoint{100, 100};
    brigade->setIndependent(true);
    enum { Rejoin = 1, Show = 4, Orders = 5, GeneralId = 6, Move = 7, Cancel = 8 };
    struct Case {
        Formation* f;
        uint8_t mode;
        std::vector<int> offered, refused;
    } cases[] = {
        // An army rejoins nobody and is not moved.
        {army, OrgInCampaign, {Show, Orders, GeneralId, Cancel}, {Rejoin, Move}},
        // An independent brigade may rejoin and take orders.
        {brigade, OrgInCampaign, {Rejoin, Show, Orders, Move, Cancel}, {}},
        // A regiment is moved (detached at once) but never takes orders of its own.
        {regiment, OrgInCampaign, {Show, Move, Cancel}, {Orders, Rejoin}},
        // In the battle, without battle units: no map entries, no general, no move.
        {brigade, OrgInBattle, {Cancel}, {Show, Orders, GeneralId, Move}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.f->level) * 10 + c.mode);
        OrgScreen screen(sides, c.f, nullptr, c.mode);
        ActionMenu menu;
        buildActionMenu(screen, c.f, c.f->commander.get(), menu);
        for (int id : c.offered) EXPECT_TRUE(menu.offers(id)) << id;
        for (int id : c.refused) EXPECT_FALSE(menu.offers(id)) << id;
        EXPECT_EQ(menu.items[menu.count].text, nullptr);
    }
}

TEST_F(OrgScreenTest, APoolScrollsItsLastEntryIntoViewAndAShortPoolDoesNotScroll) {
    OrgScreen screen(sides, nullptr, nullptr, OrgInCampaign);
    Pool& pool = *screen.generalPool;
    SideRoot* side = screen.sideRoot;
    side->unassignedGenerals.clear();
    int32_t start = -1, end = -1;
    for (int k = 0; k < 3; ++k) side->addUnassignedGeneral(General::constructNamed("Spare", 1));
    ASSERT_LE(pool.entryCount(), pool.page);
    pool.thumbRange(start, end, 60);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 60);
    pool.scrollBy(-2);
    EXPECT_EQ(pool.first, 0);
    while (pool.entryCount() < pool.page * 2 + 3) side->addUnassignedGeneral(General::constructNamed("Spare", 1));
    const int32_t last = pool.entryCount() - pool.page;
    pool.scrollBy(-1);
    EXPECT_EQ(pool.first, 1);
    for (int k = 0; k < 5; ++k) pool.scrollBy(-2);
    EXPECT_EQ(pool.first, last);
    pool.thumbRange(start, end, 60);
    EXPECT_EQ(start, 60 * last / pool.entryCount());
    EXPECT_EQ(end, start + 60 * pool.page / pool.entryCount());
    pool.scrollBy(2);
    EXPECT_EQ(pool.first, last - pool.page);
    for (int k = 0; k < 5; ++k) pool.scrollBy(1);
    EXPECT_EQ(pool.first, std::max(0, last - pool.page - 5));
    // A general released today is listed but cannot be picked.
    side->unassignedGenerals[0]->flags |= GeneralUnassignedToday;
    EXPECT_TRUE(pool.releasedToday(0));
    EXPECT_FALSE(pool.releasedToday(1));
}

} // namespace
