// The twelve styles of the computer opponent: what each one changes in its rules. A style is
// a number drawn once per campaign; the rules ask this table about it.
#pragma once
#include <cstdint>

enum GarrisonStandGroup : uint8_t {
    StandNone = 0,
    StandValuedCity = 1,      // the place's value, a roll and the leader's rating
    StandOwnCommander = 2,    // the garrison's own commander decides
    StandRollAgainstRating = 3,
};

struct PersonalityTraits {
    uint8_t garrisonStand;
    bool reversedDefence;   // a withdrawing leader still defends, an attacking one does not
    bool commanderSeizes;   // the seizure follows the top commander alone
    bool valueAsBonus;      // the place at stake weighs in every comparison about it
    bool hunts;             // goes after the enemy's formations
    uint8_t extraTriesBase; // extra offensive tries: base + a draw below spread
    uint8_t extraTriesSpread;
};

// The traits of a personality; those of personality 0 for a number out of range.
const PersonalityTraits& personalityTraits(uint8_t personality);
// Extra offensive tries of the personality (draws from the first game generator when it varies).
uint8_t extraOffensiveTries(uint8_t personality);
