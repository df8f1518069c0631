#include "battle/combat/combat_tables.h"

#include "campaign/rules/rating_words.h"

namespace combat {

uint8_t qualityBand(uint8_t value) { return ratingIndex(qualityWords, value); }
uint8_t fatigueBand(uint8_t value) { return ratingIndex(fatigueWords, value); }
uint8_t moraleBand(uint8_t value) { return ratingIndex(moraleWords, value); }
uint8_t supplyBand(uint8_t value) { return ratingIndex(supplyWords, value); }
uint8_t rating2Band(uint8_t value) { return ratingIndex(rating2Words, value); }

uint8_t distanceBand(uint8_t arm, int64_t scaled) {
    const int32_t* bounds = arm == ArmArtillery ? artilleryBands : smallArmsBands;
    const uint8_t count = arm == ArmArtillery ? 7 : 6;
    uint8_t band = 0;
    while (band < count && bounds[band] < scaled) ++band;
    return band;
}

} // namespace combat
