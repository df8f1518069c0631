// The computer opponent of a one-player campaign: the side the player does not command. It
// has no screen and no messages; once a day its turn gives orders to its formations, queues
// builds and moves fleets through the same records the player's orders use. Every random draw
// it makes comes from the first game generator, so a seeded campaign plays alike every time.
// Its personality and army mask are saved with the campaign; its memory of what it ordered is
// the AiUnitState of each formation.
#pragma once
#include <cstdint>

#include "campaign/army/strength_summary.h"
#include "campaign/opponent/ai_player.h"

class CampaignWorld;
class ComputerOpponent;
class Formation;
class SideRoot;
class WaterNetwork;

// Personalities 0 to 6 play side 1, 7 to 11 side 2.
constexpr uint8_t Side1Personalities = 7;
constexpr uint8_t Side2Personalities = 5;
constexpr uint8_t FirstSide2Personality = 7;

// The opponent's scratch marks of a turn in a place's owner byte; they never touch the owner
// or the fortification level.
constexpr uint8_t PlaceTargeted = 0x20;    // a force has been sent against it
constexpr uint8_t PlaceDefended = 0x40;    // a threatened own place whose defence is arranged
constexpr uint8_t PlaceConsidered = 0x80;  // looked at and passed over in the current search

// Every distance of the opponent counts in steps of 1.875 map units; a radius of r steps
// admits distances below r steps, and 65535 steps has no limit.
constexpr int32_t aiDistanceStep = 122880;
constexpr uint16_t UnlimitedSteps = 65535;
bool withinSteps(int32_t distance, uint16_t steps);
// The distance in whole steps, rounding toward zero.
int32_t distanceInSteps(int32_t distance);
// A draw of the first game generator below n (0 when n is 0).
uint32_t randomBelow(uint32_t n);

// The forces the opponent builds: which armies it still builds for and the side's totals.
struct ForceBuilder {
    uint8_t armyMask = 0;                  // bit n: the n-th army of the own side
    ComputerOpponent* owner = nullptr;
    StrengthSummary sideTotals;
};

class ComputerOpponent : public AiPlayer {
public:
    // Every member 0 or null, the force builder owned by this opponent, its summary's filters
    // (0, 0).
    ComputerOpponent();

    // Takes the side and looks up the world's networks and side roots. A new campaign
    // (restoring false) also draws the personality, sets the army mask to one bit per army of
    // the own side and sets up the records of the formations that start with orders of their
    // own; a restored one keeps what the saved game gave.
    void setUp(CampaignWorld& world, uint8_t side, bool restoring);
    // The daily turn. Stand-in: it looks the world up again, as every turn does first; the
    // review, force building, the five phases and the naval passes come with the opponent's
    // rules.
    void takeTurn(CampaignWorld& world);
    // Rules outside the opponent replaced the formation's orders: the opponent forgets what it
    // had in mind for it (task, target, ordered and at-target marks). False, and nothing done,
    // for a formation without a record, in a two-player game, or of the player's side.
    bool forgetFormation(Formation* formation);
    // Clears the three scratch marks of every place, or only the considered mark.
    void clearPlaceMarks(bool consideredOnly);

    uint8_t personality = 0;
    ComputerOpponent* self = nullptr;
    uint8_t side = 0;
    ForceBuilder forces;
    uint8_t ownSide = 0;
    SideRoot* enemyRoot = nullptr;
    SideRoot* ownRoot = nullptr;
    WaterNetwork* waterNetwork = nullptr;
    CampaignWorld* world = nullptr;
    uint8_t phase = 0;

private:
    void lookUpWorld(CampaignWorld& world);
    void drawPersonality();
    void initUnitStates(Formation* formation);
};
