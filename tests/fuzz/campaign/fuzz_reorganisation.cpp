// Arbitrary reorganisation messages (link types 22 to 27) applied to an order of battle of both
// sides, as either player's and in the campaign or a battle. After every message the trees
// must still hold together and every formation and general must still be named by its
// reference. Each op is a byte followed by its data:
//   bits 0-2  0-5: a message of type 22 + n; 6: the day's upkeep; 7: battle units made or gone
//   bit 3     from the peer
//   bit 4     applied as in a battle
//   then, per reference of the message: a byte, below 0x80 followed by a raw 32-bit value,
//   else the reference of formation or general number (byte & 0x7F) of the current trees.
// The first byte is this machine's side (bit 0: side 2).
#include <cstdint>
#include <vector>

#include "campaign/army/order_messages.h"
#include "framework/files/byte_order.h"
#include "shell/link/link.h"
#include "shell/options/game_options.h"
#include "tests/campaign/army/army_fixture.h"

using namespace army_test;

namespace {

SideList* current = nullptr;

void check(const SideList& sides) {
    if (!treeFault(sides).empty()) __builtin_trap();
    for (Formation* f : everyFormation(sides)) {
        uint32_t ref = encodeUnitRef(sides, f);
        if (ref == NoReference || decodeUnitRef(sides, ref) != f) __builtin_trap();
    }
    for (General* g : everyGeneral(sides)) {
        uint32_t ref = encodeGeneralRef(sides, g);
        if (ref != NoReference && decodeGeneralRef(sides, ref) != g) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t i = 0;
    auto byte = [&] { return i < size ? data[i++] : uint8_t(0); };

    GameOptions options;
    gameOptions = &options;
    options.ownSide = byte() & 1 ? 2 : 1;
    {
        SideList sides;
        buildRichSides(sides);
        current = &sides;
        orderOfBattleServices = {};
        orderOfBattleServices.activeSideList = [] { return current; };
        orderOfBattleServices.makeBattleUnit = makeTestUnit;
        orderOfBattleServices.showOnOrgScreen = [](Formation*) {};

        auto reference = [&](bool general) {
            uint8_t pick = byte();
            if (pick < 0x80) {
                uint32_t v = 0;
                for (int k = 0; k < 4; ++k) v |= uint32_t(byte()) << (8 * k);
                return v;
            }
            if (general) {
                std::vector<General*> all = everyGeneral(sides);
                return all.empty() ? NoReference : encodeGeneralRef(sides, all[(pick & 0x7F) % all.size()]);
            }
            std::vector<Formation*> all = everyFormation(sides);
            return encodeUnitRef(sides, all[(pick & 0x7F) % all.size()]);
        };

        while (i < size) {
            const uint8_t op = byte();
            const uint8_t kind = op & 7;
            if (kind == 6) {
                sides.startOfDayUpkeep();
            } else if (kind == 7) {
                if (op & 0x10)
                    sides.deleteBattleUnits();
                else
                    for (Formation* r = sides.first; r; r = r->nextSibling)
                        for (Formation* a = r->firstChild; a; a = a->nextSibling) a->createBattleUnits();
            } else {
                LinkMessage m;
                m.type = uint8_t(MoveUnit + kind);
                m.fromPeer = (op & 8) ? 1 : 0;
                m.length = m.type >= Rejoin ? 4 : 8;
                bytes::putLe32(m.payload, reference(m.type == AssignGeneral));
                if (m.length == 8) bytes::putLe32(m.payload + 4, reference(m.type == RaiseFormation));
                applyReorganisationMessage(m, op & 0x10);
            }
            check(sides);
        }
        orderOfBattleServices = {};
        current = nullptr;
    }
    gameOptions = nullptr;
    return 0;
}
