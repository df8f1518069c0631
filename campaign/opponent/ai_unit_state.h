// The computer opponent's record of one formation above regiment level, made for every such
// formation in a game against the computer and deleted with it. It is the opponent's only
// memory of what it ordered from one day to the next.
#pragma once
#include <cstdint>

#include "campaign/map_point.h"

class Facility;

// AiUnitState::flags (bits 0-4 travel in the game files; 5-7 are left alone)
constexpr uint8_t AiOrdered = 0x01;     // the opponent gave the formation its current order
constexpr uint8_t AiCommitted = 0x02;   // chosen for the force now being gathered
constexpr uint8_t AiEngaged = 0x04;     // on an enemy formation: a force has been sent against it
constexpr uint8_t AiAtTarget = 0x08;    // stands on its target's position
constexpr uint8_t AiPosted = 0x10;      // left as a garrison
constexpr uint8_t AiFlagsSaved = 0x1F;

// AiUnitState::task: the number is the turn phase that gave the task.
enum AiTask : uint8_t {
    AiTaskNone = 0,
    AiTaskDefend = 1,
    AiTaskSeize = 2,
    AiTaskEngage = 3,
    AiTaskGarrison = 4,
    AiTaskOffensive = 5,
};

struct AiUnitState {
    uint8_t flags = 0;
    uint8_t task = AiTaskNone;
    Facility* target = nullptr;      // not owned
    uint16_t savedTarget = 0xFFFF;   // the target's place index while the links are saved
    // Where the opponent sent the formation last, and where before that with the campaign day
    // it did (sent counts the two, 0 to 2): it does not send it back and forth between two
    // points night after night. Not in the order of battle's records: a saved campaign keeps it
    // in its state of play.
    MapPoint sentTo;
    MapPoint sentBefore;
    uint16_t sentBeforeDay = 0;
    uint16_t sentToDay = 0;
    uint8_t sent = 0;
    // The enemy place whose garrison last beat it (a place index, none 0xFFFF) and the campaign
    // day it did: sent there again within RepulseDays, it fought the same battle every few
    // nights for years. Saved in the state of play beside where it was sent.
    uint16_t beatenAt = 0xFFFF;
    uint16_t beatenDay = 0;
    // Kept on the enemy's formations: the campaign day from which the turn has seen it at rest
    // at the point of an order to stay or fall back (none 0xFFFF). Long at rest there it makes
    // for no place, and read as a threat it held our garrisons on the defence for years.
    // Saved in the state of play.
    uint16_t stillSince = 0xFFFF;
    // What the review ordered this turn stands until the turn ends (never saved). Kept here, not
    // in a list of the opponent's, so that it goes with the formation when one is deleted.
    bool heldThisTurn = false;
};
