/*
 * Builds and reads the three map-order link payloads, whose multi-byte fields are little-endian at
 * fixed offsets. Each sender checks what it can, fills a newly allocated buffer and passes it to
 * sendCheckedMessage with a callback that runs the matching applier in Check mode; the same
 * applier later runs in Apply mode when the message comes back. Each applier refuses a wrong
 * length, a sender that does not own the target and out-of-range ids before touching the world,
 * and in Check mode it returns before any change.
 */
#include "campaign/world/map_orders.h"

#include "campaign/army/formation.h"
#include "campaign/army/orders.h"
#include "campaign/army/side_list.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/world/build_queue.h"
#include "campaign/world/campaign_world.h"
#include "framework/files/byte_order.h"
#include "shell/link/link_payloads.h"
#include "shell/options/game_options.h"

int sendCityBuildMessage(CampaignWorld& world, uint8_t kind, const Facility* place, uint8_t amount) {
    // A null place or one not in the table gives NoId, which is never below the count, so both
    // return -1.
    const uint16_t id = place ? world.places.indexOf(place) : NoId;
    if (id >= world.places.count() || !gameOptions || !gameOptions->link) return -1;
    auto* payload = new uint8_t[CityBuildSize];
    // Layout: byte 0 kind, bytes 1-2 place id, byte 3 amount.
    payload[0] = kind;
    bytes::putLe16(payload + 1, id);
    payload[3] = amount;
    // The check runs the very applier the message will meet on receipt, so a refusal here matches
    // one there.
    return gameOptions->link->sendCheckedMessage(CityBuild, payload, CityBuildSize, [&world](const LinkMessage& m) {
        return applyCityBuildMessage(world, m, MessageUse::Check);
    });
}

int sendShipOrderMessage(CampaignWorld& world, const ShipMix& ships, uint8_t side, uint16_t from, uint16_t to,
                         const GameTime& time, const GameTime* now) {
    // Only the start node is checked here; the target and the rest are left to the applier's
    // check.
    if (from >= world.waterNetwork.nodeCount() || !gameOptions || !gameOptions->link) return -1;
    auto* payload = new uint8_t[ShipOrderSize];
    for (int c = 0; c < ShipClassCount; ++c) payload[c] = ships.ships[c];
    // Layout after the class counts: side at 4, start node 5-6, target 7-8, day 9-10, time of day
    // 11-14.
    payload[4] = side;
    bytes::putLe16(payload + 5, from);
    bytes::putLe16(payload + 7, to);
    bytes::putLe16(payload + 9, time.day);
    bytes::putLe32(payload + 11, time.timeOfDay);
    return gameOptions->link->sendCheckedMessage(ShipOrder, payload, ShipOrderSize, [&world, now](const LinkMessage& m) {
        return applyShipOrderMessage(world, m, now, MessageUse::Check);
    });
}

int sendUnitOrderMessage(CampaignWorld& world, Formation* formation, const OrderRecord& order) {
    if (!gameOptions || !gameOptions->link) return -1;
    auto* payload = new uint8_t[UnitOrderSize];
    // Layout: unit reference 0-3, type 4, transport 5, x 6-9, y 10-13, start place 14-15, end
    // place 16-17.
    bytes::putLe32(payload, encodeUnitRef(world.sides, formation));
    payload[4] = uint8_t(order.type);
    payload[5] = order.transport;
    // Negative coordinates travel as their 32-bit two's complement and come back through the int32
    // casts when read.
    bytes::putLe32(payload + 6, uint32_t(order.point.x));
    bytes::putLe32(payload + 10, uint32_t(order.point.y));
    bytes::putLe16(payload + 14, uint16_t(order.originPlace));
    bytes::putLe16(payload + 16, uint16_t(order.destinationPlace));
    return gameOptions->link->sendCheckedMessage(UnitOrder, payload, UnitOrderSize, [&world](const LinkMessage& m) {
        return applyUnitOrderMessage(world, m, MessageUse::Check);
    });
}

uint8_t messageSender(const LinkMessage& message) {
    // Without options the own side is taken as 1; 3 - own turns 1 into 2 and 2 into 1.
    const uint8_t own = gameOptions ? gameOptions->ownSide : 1;
    return message.fromPeer ? uint8_t(3 - own) : own;
}

bool applyUnitOrderMessage(CampaignWorld& world, const LinkMessage& message, MessageUse use) {
    if (message.length != UnitOrderSize) return false;
    const uint32_t reference = bytes::le32(message.payload);
    // The side is compared before decoding, so a sender cannot order a formation of the other
    // side.
    if (referenceSide(reference) != messageSender(message)) return false;
    Formation* formation = decodeUnitRef(world.sides, reference);
    if (!formation || formation->level == LevelSide || !formation->parent) return false;
    OrderRecord order;
    order.type = OrderType(message.payload[4]);
    order.transport = message.payload[5];
    order.point = MapPoint{int32_t(bytes::le32(message.payload + 6)), int32_t(bytes::le32(message.payload + 10))};
    // Place ids are read back as int16, so 0xFFFF becomes -1.
    order.originPlace = int16_t(bytes::le16(message.payload + 14));
    order.destinationPlace = int16_t(bytes::le16(message.payload + 16));
    // Refused alike on both machines: the check reads only the message and the shared world.
    if (!world.orderFits(order)) return false;
    if (use == MessageUse::Apply) formation->giveOrder(order);
    return true;
}

bool applyCityBuildMessage(CampaignWorld& world, const LinkMessage& message, MessageUse use) {
    if (message.length != CityBuildSize) return false;
    const uint8_t kind = message.payload[0];
    const uint8_t amount = message.payload[3];
    // find rather than at, so a bad id gives null and a refusal instead of an exception.
    Facility* place = world.places.find(bytes::le16(message.payload + 1));
    // An amount of zero is refused.
    if (!place || place->owner() != messageSender(message) || amount == 0) return false;
    if (!buildKindAvailable(world, place, kind)) return false;
    // The row is read only after the kind has passed buildKindAvailable.
    const BuildKind& row = buildKinds[kind];
    const uint32_t affordable = StoresVector::affordableCount(row.cost, place->stores(), place->supplierStores(world.places));
    // Example: with 3 affordable, an amount of 4 is refused; a kind without BuildSeveral accepts
    // only 1.
    if (amount > affordable || (!(row.flags & BuildSeveral) && amount != 1)) return false;
    // Kinds below BuildFirstShips must also fit the owner's regimentRoom.
    if (kind < BuildFirstShips && amount > regimentRoom(world, place->owner())) return false;
    if (use == MessageUse::Check) return true;
    // A zero from placeOrder means the order was not queued and gives false.
    return world.buildQueue.placeOrder(world, kind, place, amount) != 0;
}

namespace {

// Whether the time lies within a day either side of now.
bool withinADay(const GameTime& time, const GameTime& now) {
    // Example: with now at noon of day 10, times from noon of day 9 to noon of day 11 pass, both
    // ends included.
    GameTime earliest = now, latest = now;
    earliest.subtractCentiseconds(CentisecondsPerDay);
    latest.add(CentisecondsPerDay);
    return !time.isAfter(latest) && !earliest.isAfter(time);
}

} // namespace

bool applyShipOrderMessage(CampaignWorld& world, const LinkMessage& message, const GameTime* now, MessageUse use) {
    if (message.length != ShipOrderSize) return false;
    WaterNetwork& network = world.waterNetwork;
    ShipMix ships;
    int total = 0;
    // Each class count is one byte, so total is zero only when every count is zero.
    for (int c = 0; c < ShipClassCount; ++c) total += ships.ships[c] = message.payload[c];
    const uint8_t side = message.payload[4];
    const uint16_t from = bytes::le16(message.payload + 5);
    const uint16_t to = bytes::le16(message.payload + 7);
    GameTime time(bytes::le16(message.payload + 9), bytes::le32(message.payload + 11));
    if (total == 0 || side != messageSender(message) || from >= network.nodeCount() || to >= network.nodeCount() ||
        from == to || time.timeOfDay >= CentisecondsPerDay)
        return false;
    // Only this refusal is reported through refusePeerMessage; the others return false silently.
    if (now && !withinADay(time, *now)) {
        refusePeerMessage(message, "a fleet's order dated more than a day away");
        return false;
    }
    WaterNode& node = network.nodeAt(from);
    // The owner is tested as a bit mask against the side.
    if (!(node.owner & side)) return false;
    for (int c = 0; c < ShipClassCount; ++c)
        if (ships.ships[c] > node.ships.ships[c]) return false;
    // Check returns before the node's ships are taken, so checking never changes the stocks.
    if (use == MessageUse::Check) return true;
    node.ships.subtract(ships);
    Fleet::planMove(network, std::make_unique<Fleet>(ships, side), from, to, time);
    return true;
}
