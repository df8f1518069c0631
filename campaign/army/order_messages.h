// The reorganisation messages (link types 22 to 27): the organisation screen never changes the
// order of battle itself; each change travels as a message of unit and general references and
// is applied on both machines, in the same order, when the link delivers it. A message is
// outside input: an applier acts only on references that name formations and generals of the
// sending player's side, of the kinds and within the counts the screen itself would send, and
// otherwise changes nothing.
#pragma once
#include <cstdint>

#include "shell/link/link.h"

class Formation;
class SideList;
struct General;

// Each encodes against the side list and hands a new payload to the current link when this
// machine's own applier would take it (Link::sendCheckedMessage: SendRefusedHere, nothing
// sent, when it would not); the result of Link::sendMessage.
int sendTransferMessage(const SideList& sides, Formation* unit, Formation* newParent);
// Giving the general the formation (none: relieving him) would send a general to his side's
// pool while it is full: the message is refused then, and the screens say so first.
bool generalWouldBePooled(const SideList& sides, const General* general, const Formation* formation);
int sendAssignGeneralMessage(const SideList& sides, General* general, Formation* formation);
int sendNewFormationMessage(const SideList& sides, Formation* parent, General* general);
// Rejoin (25), RecallSubordinates (26) or RecallAll (27).
int sendUnitMessage(const SideList& sides, uint8_t type, Formation* formation);

// The appliers of the "CampaignOrder" screen (22 to 27) and of the "Battle" screen (25 to 27).
// Each acts on the side list of the running battle or campaign; true when it changed something
// (with MessageUse::Check: when it would, changing nothing).
bool applyTransferMessage(const LinkMessage& message, MessageUse use = MessageUse::Apply);
bool applyAssignGeneralMessage(const LinkMessage& message, MessageUse use = MessageUse::Apply);
bool applyNewFormationMessage(const LinkMessage& message, MessageUse use = MessageUse::Apply);
bool applyRejoinMessage(const LinkMessage& message, MessageUse use = MessageUse::Apply);
bool applyRecallMessage(const LinkMessage& message, MessageUse use = MessageUse::Apply);
bool applyRecallAllMessage(const LinkMessage& message, MessageUse use = MessageUse::Apply);
bool applyRejoinMessageInBattle(const LinkMessage& message, MessageUse use = MessageUse::Apply);
bool applyRecallMessageInBattle(const LinkMessage& message, MessageUse use = MessageUse::Apply);
bool applyRecallAllMessageInBattle(const LinkMessage& message, MessageUse use = MessageUse::Apply);

// The one of the above for the message's type, in the campaign or the battle; false for a
// message of another type (and, in the battle, for types 22 to 24).
bool applyReorganisationMessage(const LinkMessage& message, bool inBattle, MessageUse use = MessageUse::Apply);
