// The orders given on the map that are not a formation's: a place's build (CityBuild, 17) and
// a fleet sent from a water node (ShipOrder, 16). Each travels as its link message and is made
// only when the message comes back, on both machines in the same order. A message is outside
// input: it acts only on places and nodes of the sending player's side, on what that place can
// build and pay for and on the ships that lie at the node, and otherwise changes nothing.
#pragma once
#include <cstdint>

#include "campaign/game_time.h"
#include "campaign/transport/water_network.h"
#include "shell/link/link.h"

class CampaignWorld;
class Facility;

// Both hand a new payload to the current link; the result of Link::sendMessage (-1 without a
// link, or for a place or node that is not the world's).
int sendCityBuildMessage(const CampaignWorld& world, uint8_t kind, const Facility* place, uint8_t amount);
int sendShipOrderMessage(const CampaignWorld& world, const ShipMix& ships, uint8_t side, uint16_t from, uint16_t to,
                         const GameTime& time);

// The side that sent the message: the own side for the local echo, the other for the peer's.
uint8_t messageSender(const LinkMessage& message);

// The build is queued (and paid) when the place is the sender's, the kind is available there
// and the amount is one the place may order and pay for; true when it was queued.
bool applyCityBuildMessage(CampaignWorld& world, const LinkMessage& message);
// A new fleet of the sender's side with the ships taken from the start node sets out for the
// target at the message's time, when the sender holds the node, the ships lie there and the
// target is another node of the network; true when it set out.
bool applyShipOrderMessage(CampaignWorld& world, const LinkMessage& message);
