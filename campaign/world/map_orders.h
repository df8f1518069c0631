// The orders given on the map: a formation's order (UnitOrder, 15), a fleet sent from a water
// node (ShipOrder, 16) and a place's build (CityBuild, 17). Each travels as its link message
// and is made only when the message comes back, on both machines in the same order. A message
// is outside input: it acts only on formations, places and nodes of the sending player's side,
// with places and points the world has, on what that place can build and pay for and on the
// ships that lie at the node, and otherwise changes nothing.
#pragma once
#include <cstdint>

#include "campaign/game_time.h"
#include "campaign/transport/water_network.h"
#include "shell/link/link.h"

class CampaignWorld;
class Facility;
class Formation;
class SideList;
struct OrderRecord;

// Each hands a new payload to the current link when its own applier would take the message
// from this machine (Link::sendCheckedMessage: SendRefusedHere, nothing sent, when it would
// not); else the result of Link::sendMessage (-1 without a link, or for a place or node that
// is not the world's). The ship order is checked against the clock now when one is given.
int sendCityBuildMessage(CampaignWorld& world, uint8_t kind, const Facility* place, uint8_t amount);
int sendShipOrderMessage(CampaignWorld& world, const ShipMix& ships, uint8_t side, uint16_t from, uint16_t to,
                         const GameTime& time, const GameTime* now = nullptr);

// UnitOrder: {unit reference, type, transport, x, y, start place, end place}.
int sendUnitOrderMessage(CampaignWorld& world, Formation* formation, const OrderRecord& order);

// The side that sent the message: the own side for the local echo, the other for the peer's.
uint8_t messageSender(const LinkMessage& message);

// The formation's new order (Formation::giveOrder) when the reference names a formation of
// the sender's side below its side root and the order fits the world (CampaignWorld::orderFits);
// true when it was given.
bool applyUnitOrderMessage(CampaignWorld& world, const LinkMessage& message, MessageUse use = MessageUse::Apply);
// The build is queued (and paid) when the place is the sender's, the kind is available there
// and the amount is one the place may order and pay for (and its side's pool take); true when
// it was queued.
bool applyCityBuildMessage(CampaignWorld& world, const LinkMessage& message, MessageUse use = MessageUse::Apply);
// A new fleet of the sender's side with the ships taken from the start node sets out for the
// target at the message's time, when the sender holds the node, the ships lie there and the
// target is another node of the network; true when it set out. With now, the message's time
// must also lie within a day of it: the sender dates the order with its own clock, never a day
// away from this machine's. With MessageUse::Check each only says whether it would.
bool applyShipOrderMessage(CampaignWorld& world, const LinkMessage& message, const GameTime* now = nullptr,
                           MessageUse use = MessageUse::Apply);
