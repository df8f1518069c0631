/*
 * Tests how reorganisation messages are sent and applied on a single machine. treeRef builds the
 * same 32-bit references the code under test reads, message wraps them into a LinkMessage as the
 * link would deliver it, and apply hands that to applyReorganisationMessage. Each test judges the
 * result three ways: sideListHash tells whether anything changed, treeFault tells whether the tree
 * stayed consistent, and followed() records what the organisation screen was asked to show. The
 * fixture rebuilds the rich sides and clears that record before every test, so the tests don't
 * depend on each other.
 */
#include "campaign/army/order_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/files/byte_order.h"
#include "shell/link/link_payloads.h"
#include "shell/link/link_receiver.h"
#include "tests/campaign/army/army_test_base.h"

using namespace army_test;

namespace {

// A formation's reference from its place in the tree: the 1-based positions from the army down.
uint32_t treeRef(uint8_t side, std::initializer_list<uint32_t> positions) {
    // Bit 0 is left free for the side, and each position takes the next five bits from bit 1 up.
    // For example, treeRef(1, {1, 1}) is 1<<1 | 1<<6 = 66, and treeRef(2, {1}) is 2 | 1 = 3. With
    // no positions, the reference is the side's root: 0 for side 1 and 1 for side 2.
    uint32_t code = 0, shift = 1;
    for (uint32_t p : positions) {
        code |= p << shift;
        shift += 5;
    }
    return code | (side == 2 ? 1u : 0u);
}

// Builds a message as the link would hand it to an applier. fromPeer marks it as coming from the
// other machine.
LinkMessage message(uint8_t type, uint32_t first, uint32_t second = NoReference, bool fromPeer = false) {
    LinkMessage m;
    m.type = type;
    m.fromPeer = fromPeer;
    // Types from Rejoin upward carry one reference in 4 bytes, and the rest carry two in 8 bytes.
    // So for a Rejoin the second argument is never written.
    m.length = type >= Rejoin ? UnitRefSize : UnitPairSize;
    bytes::putLe32(m.payload, first);
    if (m.length == UnitPairSize) bytes::putLe32(m.payload + 4, second);
    return m;
}

// A function-local static, because the screen hook is a captureless lambda. SetUp clears it, so
// each test sees only its own calls.
std::vector<Formation*>& followed() {
    static std::vector<Formation*> shown;
    return shown;
}

class MessageTest : public ArmyTest {
protected:
    void SetUp() override {
        ArmyTest::SetUp();
        buildRichSides(sides);
        followed().clear();
        orderOfBattleServices.showOnOrgScreen = [](Formation* f) { followed().push_back(f); };
    }
    // Resolves the position through decodeUnitRef against the live tree. A position that was
    // emptied or shifted by an earlier apply therefore gives whatever sits there now.
    Formation* at(uint8_t side, std::initializer_list<uint32_t> positions) {
        return decodeUnitRef(sides, treeRef(side, positions));
    }
    bool apply(const LinkMessage& m, bool inBattle = false) { return applyReorganisationMessage(m, inBattle); }
};

// --- senders ---------------------------------------------------------------------------------

TEST_F(MessageTest, SendersPutTheReferencesIntoTheirPayloads) {
    Formation* regiment = at(1, {1, 1, 1, 1, 2});
    Formation* brigade = at(1, {2, 1, 1, 1});
    General* spare = sides.find(1)->unassignedGenerals[1].get();
    sendTransferMessage(sides, regiment, brigade);
    sendTransferMessage(sides, regiment, nullptr);
    sendAssignGeneralMessage(sides, spare, nullptr);
    // The other side's general: this machine would refuse it, so it is not sent at all.
    EXPECT_EQ(sendAssignGeneralMessage(sides, sides.find(2)->unassignedGenerals[1].get(), nullptr), SendRefusedHere);
    sendNewFormationMessage(sides, sides.find(1), brigade->parent->commander.get());
    sendUnitMessage(sides, RecallAll, brigade);
    // The echo list holds every message that went out. A count of 5 after six calls shows that the
    // refused general was never sent.
    List& echo = gameOptions->link->echo;
    ASSERT_EQ(echo.count(), 5);
    struct Expected {
        uint8_t type;
        uint16_t length;
        uint32_t first, second;
    };
    // The raise names side 1's root as 0, and names its general by the formation he commands:
    // brigade->parent, the division at {2, 1, 1}. A detachment or relief has NoReference as its
    // second reference.
    const Expected expected[] = {
        {MoveUnit, 8, treeRef(1, {1, 1, 1, 1, 2}), treeRef(1, {2, 1, 1, 1})},
        {MoveUnit, 8, treeRef(1, {1, 1, 1, 1, 2}), NoReference},
        {AssignGeneral, 8, encodeGeneralRef(sides, spare), NoReference},
        {RaiseFormation, 8, 0, treeRef(1, {2, 1, 1})},
        {RecallAll, 4, treeRef(1, {2, 1, 1, 1}), 0},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto* m = static_cast<LinkMessage*>(echo.at(i));
        EXPECT_EQ(m->type, expected[i].type);
        EXPECT_EQ(m->length, expected[i].length);
        EXPECT_EQ(bytes::le32(m->payload), expected[i].first);
        // A 4-byte message has no second reference to compare.
        if (m->length == 8) {
            EXPECT_EQ(bytes::le32(m->payload + 4), expected[i].second);
        }
    }
}

// --- what an applier accepts -----------------------------------------------------------------

struct MessageCase {
    const char* name;
    uint8_t type;
    uint32_t first, second;
    bool fromPeer;
    bool acts;
};

class MessageChecks : public MessageTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageChecks, ActOnlyOnWhatTheSenderCommands) {
    const MessageCase& k = GetParam();
    // Two infantry regiments small enough to merge in the first brigade of side 1.
    for (uint32_t r : {1u, 2u}) {
        Regiment* regiment = asRegiment(at(1, {1, 1, 1, 1, r}));
        regiment->type = regimentType(ArmInfantry, 0);
        regiment->menPresent = 300;
        regiment->menAbsent = 0;
    }
    // The hash taken after the set-up of the merge regiments, so only the message itself can
    // change it.
    const uint64_t before = sideListHash(sides);
    EXPECT_EQ(apply(message(k.type, k.first, k.second, k.fromPeer)), k.acts);
    // An accepted message must change the tree and leave it consistent. A refused one must leave
    // it bit for bit as it was.
    if (k.acts) {
        EXPECT_EQ(treeFault(sides), "");
        EXPECT_NE(sideListHash(sides), before);
    } else {
        EXPECT_EQ(sideListHash(sides), before);
    }
}

const uint32_t Regiment1 = treeRef(1, {1, 1, 1, 1, 1});
const uint32_t Regiment2 = treeRef(1, {1, 1, 1, 1, 2});
const uint32_t Artillery1 = treeRef(1, {1, 1, 1, 1, 3});
const uint32_t Brigade2 = treeRef(1, {1, 1, 1, 2});
const uint32_t Division2 = treeRef(1, {1, 1, 2});
const uint32_t SouthRegiment = treeRef(2, {1, 1, 1, 1, 1});
const uint32_t SouthBrigade = treeRef(2, {1, 1, 1, 2});

// The cases cover each message type. fromPeer cases show that the peer may command side 2's units
// but not side 1's. The shortPayload case shows that a Rejoin needs only its one 4-byte reference.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageChecks,
    ::testing::Values(
        MessageCase{"move", MoveUnit, Regiment1, Brigade2, false, true},
        MessageCase{"moveByThePeer", MoveUnit, Regiment1, Brigade2, true, false},
        MessageCase{"peerMovesItsOwn", MoveUnit, SouthRegiment, SouthBrigade, true, true},
        MessageCase{"moveToTheOtherSide", MoveUnit, Regiment1, SouthBrigade, false, false},
        MessageCase{"moveUnknown", MoveUnit, treeRef(1, {9}), Brigade2, false, false},
        MessageCase{"moveToUnknown", MoveUnit, Regiment1, treeRef(1, {1, 9}), false, false},
        MessageCase{"moveRoot", MoveUnit, 0, Brigade2, false, false},
        MessageCase{"moveUnderAPoolRegiment", MoveUnit, Brigade2, 0x80000000u, false, false},
        MessageCase{"moveAPoolRegiment", MoveUnit, 0x80000001u, Brigade2, false, true},
        MessageCase{"moveDivisionUnderRegiment", MoveUnit, Division2, treeRef(1, {1, 2, 1, 1, 1}), false, true},
        MessageCase{"detach", MoveUnit, Regiment2, NoReference, false, true},
        MessageCase{"detachAPoolRegiment", MoveUnit, 0x80000000u, NoReference, false, false},
        MessageCase{"detachABrigade", MoveUnit, Brigade2, NoReference, false, false},
        MessageCase{"merge", MoveUnit, Regiment1, Regiment2, false, true},
        MessageCase{"mergeOtherArms", MoveUnit, Regiment1, Artillery1, false, false},
        MessageCase{"mergeTooMany", MoveUnit, 0x80000000u, 0x80000001u, false, false},
        MessageCase{"mergeIntoItself", MoveUnit, Regiment1, Regiment1, false, false},
        MessageCase{"shortPayload", Rejoin, Brigade2, 0, false, true},
        MessageCase{"assignPoolGeneral", AssignGeneral, 0x80000000u, treeRef(1, {1, 1, 1, 2}), false, true},
        MessageCase{"assignOtherSidesGeneral", AssignGeneral, 0xC0000000u, Brigade2, false, false},
        MessageCase{"assignToTheOtherSide", AssignGeneral, 0x80000000u, SouthBrigade, false, false},
        MessageCase{"assignToRoot", AssignGeneral, 0x80000000u, 0, false, false},
        MessageCase{"assignToPoolRegiment", AssignGeneral, 0x80000000u, 0x80000001u, false, false},
        MessageCase{"assignUnknownGeneral", AssignGeneral, 0x80000005u, Brigade2, false, false},
        MessageCase{"assignNoGeneral", AssignGeneral, treeRef(1, {1, 1, 1, 2}), Brigade2, false, false},
        MessageCase{"relieve", AssignGeneral, treeRef(1, {1, 1}), NoReference, false, true},
        MessageCase{"raiseUnderRoot", RaiseFormation, 0, 0x80000001u, false, true},
        MessageCase{"raiseUnderCorps", RaiseFormation, treeRef(1, {1, 2}), NoReference, false, true},
        MessageCase{"raiseUnderBrigade", RaiseFormation, Brigade2, NoReference, false, false},
        MessageCase{"raiseUnderRegiment", RaiseFormation, Regiment1, NoReference, false, false},
        MessageCase{"raiseWithUnknownGeneral", RaiseFormation, 0, 0x80000007u, false, false},
        MessageCase{"raiseOnTheOtherSide", RaiseFormation, 1, NoReference, false, false},
        MessageCase{"rejoin", Rejoin, Brigade2, 0, false, true},
        MessageCase{"rejoinArmy", Rejoin, treeRef(1, {1}), 0, false, false},
        MessageCase{"rejoinPoolRegiment", Rejoin, 0x80000000u, 0, false, false},
        MessageCase{"recallRoot", RecallSubordinates, 0, 0, false, false},
        MessageCase{"recallAllFromThePeer", RecallAll, treeRef(2, {1}), 0, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageTest, AMessageOfTheWrongLengthIsNotRead) {
    LinkMessage m = message(MoveUnit, Regiment1, Brigade2);
    // A MoveUnit cut down to 4 bytes is refused rather than read with a missing second reference.
    m.length = 4;
    EXPECT_FALSE(apply(m));
    // The opposite case: a single-reference type padded to 8 bytes is refused as well.
    m = message(Rejoin, Brigade2);
    m.length = 8;
    EXPECT_FALSE(apply(m));
}

TEST_F(MessageTest, NothingIsAddedToAFormationWhoseChildrenReferencesCouldNotName) {
    Formation* brigade = at(1, {1, 1, 1, 2});
    while (brigade->childCount < 31) addRegiment(brigade, "filler", 100);
    // With 31 children, every value a 5-bit position field can hold from 1 up is used. A 32nd
    // regiment could not be given a reference, so moving one in is refused.
    EXPECT_FALSE(apply(message(MoveUnit, 0x80000000u, encodeUnitRef(sides, brigade))));
    // A regiment already there may be named again.
    EXPECT_TRUE(apply(message(MoveUnit, encodeUnitRef(sides, brigade->childAt(30)), encodeUnitRef(sides, brigade))));
    Formation* corps = at(1, {2, 1});
    while (corps->childCount < 31) addChild(corps);
    // The same limit applies when raising: a corps with 31 children takes no new formation.
    EXPECT_FALSE(apply(message(RaiseFormation, encodeUnitRef(sides, corps), NoReference)));
    EXPECT_EQ(treeFault(sides), "");
}

// --- what they do ----------------------------------------------------------------------------

TEST_F(MessageTest, ARegimentWithoutNewParentWaitsInThePoolUntilTheNextDay) {
    Formation* regiment = at(1, {1, 1, 1, 1, 2});
    // NoReference as the destination detaches the regiment into its side's pool.
    ASSERT_TRUE(apply(message(MoveUnit, Regiment2, NoReference)));
    SideRoot* north = sides.find(1);
    // It lands at pool index 2, behind the two regiments already waiting there after
    // buildRichSides.
    EXPECT_EQ(north->unassignedUnitAt(2), regiment);
    EXPECT_TRUE(regiment->isSeparated());
    // The screen is told nullptr rather than the regiment.
    EXPECT_EQ(followed(), std::vector<Formation*>{nullptr});
    // Separation lasts only until the day's upkeep runs.
    sides.startOfDayUpkeep();
    EXPECT_FALSE(regiment->isSeparated());
}

// What would overflow a full pool is refused alike on both machines; a pool's own general may
// still take a command, the commander he replaces waiting in his place.
TEST_F(MessageTest, FullPoolsRefuseWhatWouldOverflowThem) {
    SideRoot* north = sides.find(1);
    while (!north->unitPoolFull()) addUnassignedRegiment(north, "Waiting", 500);
    while (!north->generalPoolFull()) addUnassignedGeneral(north, "Waiting");
    const uint32_t corpsA0 = treeRef(1, {1, 1}), corpsA1 = treeRef(1, {1, 2});
    General* corpsGeneral = at(1, {1, 1})->commander.get();
    // With the unit pool full, a detachment has nowhere to go.
    EXPECT_FALSE(apply(message(MoveUnit, Regiment2, NoReference)));
    // Relieving the corps commander would push him into the full general pool.
    EXPECT_FALSE(apply(message(AssignGeneral, corpsA0, NoReference)));
    // Moving him to corps A1 would pool A1's commander, so this is refused too.
    EXPECT_FALSE(apply(message(AssignGeneral, corpsA0, corpsA1)));
    EXPECT_TRUE(generalWouldBePooled(sides, corpsGeneral, nullptr));
    EXPECT_EQ(at(1, {1, 1})->commander.get(), corpsGeneral);
    // Taking a general out of the pool makes room for the one he replaces. This is why this swap
    // succeeds where the two before it failed.
    EXPECT_TRUE(apply(message(AssignGeneral, 0x80000000u, corpsA0)));
    EXPECT_NE(at(1, {1, 1})->commander.get(), corpsGeneral);
    EXPECT_EQ(north->unassignedGenerals.back().get(), corpsGeneral);
    // Because one general left the pool and one entered, the general pool stays at its limit. The
    // unit pool is untouched.
    EXPECT_EQ(north->unassignedGenerals.size(), size_t(MaxUnassigned));
    EXPECT_EQ(north->unassignedUnitCount(), MaxUnassigned);
    EXPECT_EQ(treeFault(sides), "");
}

TEST_F(MessageTest, TwoRegimentsOfDifferentBrigadesBecomeOne) {
    Regiment* from = asRegiment(at(1, {1, 1, 1, 1, 1}));
    Regiment* into = asRegiment(at(1, {1, 2, 1, 2, 1}));
    // Same arm and type, so the merge is allowed across brigades. The men add up: 200 + 300 = 500.
    from->type = into->type = regimentType(ArmCavalry, 1);
    from->menPresent = 200;
    into->menPresent = 300;
    from->menAbsent = into->menAbsent = 0;
    ASSERT_TRUE(apply(message(MoveUnit, encodeUnitRef(sides, from), encodeUnitRef(sides, into))));
    EXPECT_EQ(into->menPresent, 500);
    EXPECT_EQ(followed(), std::vector<Formation*>{into});
    // A regiment and a brigade: the regiment joins the brigade.
    Formation* regiment = at(1, {1, 1, 1, 1, 1});
    Formation* brigade = at(1, {2, 1, 1, 1});
    // The reference is resolved again after the merge, because that merge changed the tree. A
    // regiment moved onto a brigade becomes its child and is not merged.
    ASSERT_TRUE(apply(message(MoveUnit, encodeUnitRef(sides, regiment), encodeUnitRef(sides, brigade))));
    EXPECT_EQ(regiment->parent, brigade);
    EXPECT_EQ(followed().back(), regiment);
}

TEST_F(MessageTest, ANewFormationUnderTheRootComesDownToABrigade) {
    SideRoot* north = sides.find(1);
    General* spare = north->unassignedGenerals[0].get();
    // Raising under the root with pool general 0 gives side 1 a third army. That army is the first
    // of a chain that runs down to a brigade.
    ASSERT_TRUE(apply(message(RaiseFormation, 0, 0x80000000u)));
    ASSERT_EQ(north->childCount, 3);
    Formation* army = north->childAt(2);
    EXPECT_EQ(army->commander.get(), spare);
    Formation* f = army;
    // Levels 1 to 4 run from army to brigade. Each level above the brigade has exactly one child,
    // and only the army gets the general.
    for (int level = 1; level <= 4; ++level) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->level, level);
        EXPECT_EQ(f->position, MapPoint{});
        EXPECT_EQ(f->childCount, level < 4 ? 1 : 0);
        if (level > 1) {
            EXPECT_EQ(f->commander, nullptr);
        }
        if (level == 4) {
            EXPECT_EQ(followed(), std::vector<Formation*>{f});
        }
        f = f->firstChild;
    }
}

TEST_F(MessageTest, OnlyThisPlayersOwnChangesMoveTheOrganisationScreen) {
    Formation* brigade = at(2, {1, 1, 1, 2});
    brigade->setOwnOrders(true);
    // The peer's rejoin still clears the south brigade's own orders, but it must not move this
    // player's screen.
    ASSERT_TRUE(apply(message(Rejoin, SouthBrigade, 0, true)));
    EXPECT_FALSE(brigade->hasOwnOrders());
    EXPECT_TRUE(followed().empty());
    // A rejoin by this player asks the screen to show nullptr.
    ASSERT_TRUE(apply(message(Rejoin, Brigade2)));
    EXPECT_EQ(followed(), std::vector<Formation*>{nullptr});
    // No screen open: nothing to follow.
    orderOfBattleServices.showOnOrgScreen = nullptr;
    // With the hook cleared, the rejoin still applies; the screen is simply not called.
    EXPECT_TRUE(apply(message(Rejoin, Brigade2)));
}

TEST_F(MessageTest, InABattleRecallsWorkOnTheBattleUnits) {
    Formation* army = at(1, {1});
    Formation* corps = at(1, {1, 1});
    Formation* division = at(1, {1, 1, 1});
    army->createBattleUnits();
    division->setOwnOrdersInBattle(true);
    division->setIndependentInBattle(true);
    // Each level rejoins before the one below it: the army's order reaches every level.
    army->battleUnit->order.set(OrderAttack, {100, 200});
    // The corps' entrench order must be overwritten by the army's attack before the division
    // copies its parent. That ordering is what this checks.
    corps->battleUnit->order.set(OrderEntrench, {7, 7});
    const uint8_t campaignFlags = division->flags;
    // true selects the battle path, where the recall acts on the battle units' flags and orders.
    ASSERT_TRUE(apply(message(RecallAll, treeRef(1, {1})), true));
    EXPECT_FALSE(division->hasOwnOrders());
    EXPECT_FALSE(division->isIndependent());
    EXPECT_EQ(division->battleUnit->order, BattleOrder(OrderAttack, {100, 200}));
    // The campaign flags of the division are left as they were; only its battle state is reset.
    EXPECT_EQ(division->flags, campaignFlags);
    // The battle takes no transfers, assignments or new formations.
    EXPECT_FALSE(apply(message(MoveUnit, Regiment1, Brigade2), true));
    EXPECT_FALSE(apply(message(AssignGeneral, 0x80000000u, Brigade2), true));
    EXPECT_FALSE(apply(message(RaiseFormation, 0, NoReference), true));
    // SaveRequest is not a reorganisation type, and it is refused too.
    EXPECT_FALSE(apply(message(SaveRequest, 0), true));
}

TEST_F(MessageTest, WithoutACampaignOrBattleNothingIsApplied) {
    // A provider that returns no side list is refused.
    orderOfBattleServices.activeSideList = [] { return static_cast<SideList*>(nullptr); };
    EXPECT_FALSE(apply(message(Rejoin, Brigade2)));
    // An unset provider is refused as well.
    orderOfBattleServices.activeSideList = nullptr;
    EXPECT_FALSE(apply(message(Rejoin, Brigade2)));
}

} // namespace
