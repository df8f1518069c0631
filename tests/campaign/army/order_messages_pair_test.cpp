// Reorganisations sent on one machine of a linked pair and applied on both, over a medium that
// loses, repeats, delays and damages frames: both trees stay equal. What its own machine would
// refuse is never sent; what is sent all the same (by hand here) both machines refuse alike.
#include "campaign/army/order_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/files/byte_order.h"
#include "shell/link/link_payloads.h"
#include "shell/link/link_receiver.h"
#include "tests/campaign/army/army_fixture.h"
#include "tests/shell/link/link_pair.h"

using namespace army_test;

namespace {

SideList* machineSides[2] = {};

class OrderScreen : public LinkReceiver {
public:
    OrderScreen() : LinkReceiver("CampaignOrder") {}
    void onMessage(LinkMessage* m) override { acted.push_back(applyReorganisationMessage(*m, false)); }
    std::vector<bool> acted;
};

Formation* path(SideList& sides, uint8_t side, std::initializer_list<int> positions) {
    Formation* f = sides.find(side);
    for (int p : positions) f = f ? f->childAt(p - 1) : nullptr;
    return f;
}

int sendRaw(uint8_t type, uint32_t first, uint32_t second = NoReference) {
    const uint16_t length = type >= Rejoin ? UnitRefSize : UnitPairSize;
    auto* payload = new uint8_t[length];
    bytes::putLe32(payload, first);
    if (length == UnitPairSize) bytes::putLe32(payload + 4, second);
    return gameOptions->link->sendMessage(type, payload, length);
}

// Applied on both, refused on both alike (sent by hand), or refused by its own machine and
// never sent.
enum class Outcome { Applied, RefusedAlike, RefusedHere };
constexpr Outcome Applied = Outcome::Applied, Alike = Outcome::RefusedAlike, Here = Outcome::RefusedHere;

struct Step {
    std::function<int(SideList&)> send;
    Outcome outcome;
};

struct Round {
    std::vector<Step> master, other;
};

std::vector<Round> rounds() {
    auto regiment = [](SideList& s, uint8_t side, std::initializer_list<int> p) { return path(s, side, p); };
    return {
        {{{[&](SideList& s) { return sendTransferMessage(s, regiment(s, 1, {1, 1, 1, 1, 1}), path(s, 1, {1, 1, 2, 1})); }, Applied}},
         {{[&](SideList& s) { return sendTransferMessage(s, regiment(s, 2, {1, 1, 1, 1, 1}), path(s, 2, {1, 2, 1, 1})); }, Applied}}},
        // A detachment, and a move of the other side's regiment that its machine refuses.
        {{{[](SideList& s) { return sendTransferMessage(s, path(s, 1, {1, 1, 1, 1, 2}), nullptr); }, Applied},
          {[](SideList& s) { return sendTransferMessage(s, path(s, 2, {1, 1, 1, 2, 1}), path(s, 2, {1, 2, 1, 1})); }, Here}},
         {}},
        // New formations under a root and a corps; a pool regiment under a root, which raises new
        // echelons with generals drawn from the shared generator.
        {{{[](SideList& s) { return sendNewFormationMessage(s, s.find(1), s.find(1)->unassignedGenerals[0].get()); }, Applied}},
         {{[](SideList& s) { return sendNewFormationMessage(s, path(s, 2, {1, 2}), nullptr); }, Applied},
          {[](SideList& s) { return sendTransferMessage(s, path(s, 1, {2, 1, 1, 1, 1}), path(s, 1, {1, 1, 1, 1})); }, Here}}},
        {{{[](SideList& s) { return sendTransferMessage(s, s.find(1)->unassignedUnitAt(0), s.find(1)); }, Applied}},
         {{[](SideList& s) { return sendTransferMessage(s, s.find(2)->unassignedUnitAt(1), path(s, 2, {1})); }, Applied}}},
        // Generals, merges, rejoining and recalls.
        {{{[](SideList& s) { return sendAssignGeneralMessage(s, path(s, 1, {1, 1, 1, 1})->commander.get(), path(s, 1, {1, 1, 1, 2})); }, Applied},
          {[](SideList& s) { return sendTransferMessage(s, path(s, 1, {2, 1, 1, 1, 1}), path(s, 1, {2, 1, 1, 1, 2})); }, Applied}},
         {{[](SideList& s) { return sendUnitMessage(s, Rejoin, path(s, 2, {1, 1, 1, 2})); }, Applied},
          {[](SideList& s) { return sendUnitMessage(s, RecallAll, path(s, 2, {1})); }, Applied}}},
        // Unknown units, wrong kinds and counts out of range change nothing anywhere.
        {{{[](SideList&) { return sendRaw(MoveUnit, (9u << 1), 0); }, Alike},
          {[](SideList& s) { return sendUnitMessage(s, Rejoin, path(s, 1, {1})); }, Here},
          {[](SideList& s) { return sendTransferMessage(s, path(s, 1, {1, 2, 1, 1, 1}), path(s, 1, {1, 2, 2, 1, 3})); }, Here},
          {[](SideList&) { return sendRaw(AssignGeneral, 0x8000FFFFu, 0); }, Alike}},
         {{[](SideList& s) { return sendNewFormationMessage(s, path(s, 2, {1, 1, 1, 1, 1}), nullptr); }, Here},
          {[](SideList&) { return sendRaw(RaiseFormation, 1, 0xC0000000u | 0x7FFFu); }, Alike}}},
        {{{[](SideList& s) { return sendUnitMessage(s, RecallSubordinates, path(s, 1, {1, 1})); }, Applied}},
         {{[](SideList& s) { return sendAssignGeneralMessage(s, path(s, 2, {1, 1})->commander.get(), nullptr); }, Applied}}},
    };
}

// The two infantry regiments of side 1's second army that the script merges.
void prepare(SideList& sides) {
    buildRichSides(sides);
    for (int r : {1, 2}) {
        Regiment* regiment = asRegiment(path(sides, 1, {2, 1, 1, 1, r}));
        regiment->type = regimentType(ArmInfantry, 0);
        regiment->menPresent = 200;
    }
    path(sides, 2, {1, 1, 1, 2})->setOwnOrders(true);
    path(sides, 2, {1, 2})->setOwnOrders(true);
}

struct Profile {
    const char* name;
    TransportFaults faults;
    uint32_t seed;
};

class PairedReorganisation : public ::testing::TestWithParam<Profile> {};

TEST_P(PairedReorganisation, LeavesBothTreesEqualAndRefusesTheSameMessages) {
    LinkPair pair(GetParam().seed);
    pair.faults = GetParam().faults;
    SideList sides[2];
    for (SideList& s : sides) prepare(s);
    ASSERT_EQ(sideListHash(sides[0]), sideListHash(sides[1]));
    const uint64_t start = sideListHash(sides[0]);
    machineSides[0] = &sides[0];
    machineSides[1] = &sides[1];
    orderOfBattleServices = {};
    orderOfBattleServices.activeSideList = [] { return machineSides[LinkPair::current()]; };

    const std::vector<Round> script = rounds();
    OrderScreen screens[2];
    std::vector<uint64_t> hashes[2];
    auto run = [&](int side) {
        return [&, side] {
            pair.machine(side).defaultAnswer = 0;  // keep waiting
            for (const Round& round : script) {
                for (const Step& step : side == 0 ? round.master : round.other)
                    EXPECT_EQ(step.send(sides[side]) == SendRefusedHere, step.outcome == Here);
                screens[side].pump(true);
                hashes[side].push_back(sideListHash(sides[side]));
            }
        };
    };
    pair.run(run(0), run(1));
    orderOfBattleServices = {};

    std::vector<bool> expected;
    for (const Round& round : script)
        for (const auto* steps : {&round.master, &round.other})
            for (const Step& step : *steps)
                if (step.outcome != Here) expected.push_back(step.outcome == Applied);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(pair.machine(side).error, "");
        EXPECT_EQ(screens[side].acted, expected);
        EXPECT_EQ(treeFault(sides[side]), "");
        // The new echelons under the roots got generals drawn from the shared generator.
        int generated = 0;
        for (General* g : everyGeneral(sides[side]))
            if (g->name.size() > 6 && g->name[1] == '.' && g->name[4] == '.') ++generated;
        EXPECT_GE(generated, 2);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    ASSERT_EQ(hashes[0].size(), script.size());
    EXPECT_NE(hashes[0].front(), start);
    // The round of refused messages left the trees as they were.
    EXPECT_EQ(hashes[0][5], hashes[0][4]);
}

const Profile Profiles[] = {
    {"clean", {}, 1},
    {"drops", {30, 0, 0, 0}, 2},
    {"duplicates", {0, 40, 0, 0}, 3},
    {"damage", {0, 0, 25, 0}, 4},
    {"everything", {20, 20, 10, 30}, 5},
};

INSTANTIATE_TEST_SUITE_P(Faults, PairedReorganisation, ::testing::ValuesIn(Profiles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
