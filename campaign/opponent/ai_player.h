// The common base of the computer players: the campaign's opponent and the battle's computer
// side, with the decision rules both share. The rules read nothing of the player object, so
// either opponent takes the same decisions from the same draws of the first shared generator.
#pragma once
#include <cstdint>

class Formation;
struct General;

// Decision codes of oddsDecision, leaderDecision and leaderRating3Decision.
enum AiDecision : uint8_t {
    DecideHold = 0,
    DecideMiddle = 1,  // only leaderRating3Decision
    DecideAttack = 2,
    DecideWithdraw = 3,
};

class AiPlayer {
public:
    AiPlayer() = default;
    virtual ~AiPlayer() = default;
    AiPlayer(const AiPlayer&) = delete;
    AiPlayer& operator=(const AiPlayer&) = delete;

    // Attack, hold or withdraw on the strength ratio (combat values), the leader's boldness
    // (rating 2; a drawn byte without a leader) plus a bonus, against a drawn threshold.
    static uint8_t oddsDecision(const General* leader, int32_t own, int32_t enemy, uint8_t threshold, int32_t bonus);
    // Attack, hold or withdraw by a roll against rating 2; attack without a general.
    static uint8_t leaderDecision(const General* general);
    // Attack, the middle choice or hold by a roll against rating 3; attack without a general.
    static uint8_t leaderRating3Decision(const General* general);
    // 5, 3 or 1 by a roll against the top commander's rating 3; without one a draw of 0 to 2.
    static uint8_t topCommanderDecision(const Formation* formation);
    // The commander of the topmost commanded formation above this one below the side root.
    static const General* topCommander(const Formation* formation);

    uint8_t firstByte = 0;
};
