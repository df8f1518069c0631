#include "campaign/opponent/ai_player.h"

#include "campaign/army/formation.h"
#include "campaign/rules/combat_strength.h"
#include "shell/options/game_options.h"

namespace {

uint8_t drawByte() { return gameOptions ? gameOptions->random1.nextByte() : 0; }
uint32_t roll() { return sharedDraw() % 100; }

// 2, 1 or 0 as the roll clears the high or the low bar of the rating.
int rollAgainst(uint8_t rating) {
    const int r = int(roll());
    if (r >= 90 - rating * 70 / 255) return 2;
    if (r >= 60 - rating * 55 / 255) return 1;
    return 0;
}

} // namespace

uint8_t AiPlayer::oddsDecision(const General* leader, int32_t own, int32_t enemy, uint8_t threshold, int32_t bonus) {
    // A strength below 0 counts as none (and never divides INT32_MIN by -1).
    own = own < 0 ? 0 : own;
    enemy = enemy < 0 ? 0 : enemy;
    if (enemy == 0) return DecideAttack;
    if (own == 0) return DecideHold;
    const int32_t q = own / enemy, p = enemy / own;
    if (q == 0 && p >= 4) return DecideWithdraw;
    const int64_t s = int64_t(leader ? leader->ratings[1] : drawByte()) + bonus;
    const int64_t t = threshold;
    auto attackIf = [](bool yes) { return yes ? DecideAttack : DecideHold; };
    if (q > 3) return DecideAttack;
    if (q == 3) return attackIf(s * 128 / 255 + 128 >= t);
    if (q == 2) return attackIf(s * 26 / 255 + 51 >= t);
    if (q == 1) return attackIf(s * 26 / 255 + 13 >= t);
    if (p == 3) return attackIf(s >= 200);
    if (p == 2) {
        const uint32_t r = sharedDraw() % 11;
        // Unsigned as the rule is written: a negative boldness reads as a huge one.
        return attackIf(uint32_t((26 - r) * uint32_t(s)) / 255 + 2 >= uint32_t(t));
    }
    return DecideHold;
}

uint8_t AiPlayer::leaderDecision(const General* general) {
    if (!general) return DecideAttack;
    const int r = int(roll());
    const int rating = general->ratings[1];
    if (r >= 90 - rating * 70 / 255) return DecideAttack;
    if (r < 30 - rating * 25 / 255) return DecideWithdraw;
    return DecideHold;
}

uint8_t AiPlayer::leaderRating3Decision(const General* general) {
    if (!general) return DecideAttack;
    return uint8_t(rollAgainst(general->ratings[2]));
}

const General* AiPlayer::topCommander(const Formation* f) {
    const General* found = nullptr;
    for (; f && f->level >= 1; f = f->parent)
        if (f->commander) found = f->commander.get();
    return found;
}

uint8_t AiPlayer::topCommanderDecision(const Formation* formation) {
    const General* g = formation ? topCommander(formation) : nullptr;
    if (!g) return uint8_t(sharedDraw() % 3);
    return uint8_t(1 + 2 * rollAgainst(g->ratings[2]));
}
