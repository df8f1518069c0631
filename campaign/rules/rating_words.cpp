/*
 * Maps a 0 to 255 rating to the language text of its band and gives orders their words. Every
 * result is getString on a text id picked by offset from a base text.
 */
#include "campaign/rules/rating_words.h"

#include "campaign/army/orders.h"
#include "framework/files/language.h"
#include "data/texts/names.h"

const RatingBand fatigueWords[] = {{texts::FatigueWord, 75}, {texts::FatigueWord + 1, 125}, {texts::FatigueWord + 2, 200},
                                   {texts::FatigueWord + 3, 0}};
const RatingBand qualityWords[] = {{texts::QualityWord, 50},      {texts::QualityWord + 1, 100}, {texts::QualityWord + 2, 140},
                                   {texts::QualityWord + 3, 200}, {texts::QualityWord + 4, 0}};
const RatingBand moraleWords[] = {{texts::MoraleWord, 1},       {texts::MoraleWord + 1, 50},  {texts::MoraleWord + 2, 100},
                                  {texts::MoraleWord + 3, 140}, {texts::MoraleWord + 4, 200}, {texts::MoraleWord + 5, 0}};
const RatingBand rating1Words[] = {{texts::Rating1Word, 50},      {texts::Rating1Word + 1, 100}, {texts::Rating1Word + 2, 140},
                                   {texts::Rating1Word + 3, 200}, {texts::Rating1Word + 4, 0}};
const RatingBand rating2Words[] = {{texts::Rating2Word, 50},      {texts::Rating2Word + 1, 100}, {texts::Rating2Word + 2, 140},
                                   {texts::Rating2Word + 3, 200}, {texts::Rating2Word + 4, 0}};
const RatingBand rating3Words[] = {{texts::Rating3Word, 50},      {texts::Rating3Word + 1, 100}, {texts::Rating3Word + 2, 140},
                                   {texts::Rating3Word + 3, 200}, {texts::Rating3Word + 4, 0}};
const RatingBand supplyWords[] = {{texts::SupplyWord, 1}, {texts::SupplyWord + 1, 75}, {texts::SupplyWord + 2, 200},
                                  {texts::SupplyWord + 3, 0}};

// Scans rows until a bound is not below the value or the 0-bound end row is reached. Example:
// fatigue 100 passes 75, stops at 125 and gives index 1. A value of 255 reaches the end row, and 0
// stops at the first row.
uint8_t ratingIndex(const RatingBand* table, uint8_t value) {
    uint8_t i = 0;
    while (table[i].bound != 0 && table[i].bound < value) ++i;
    return i;
}

const char* ratingWord(const RatingBand* table, uint8_t value) { return getString(table[ratingIndex(table, value)].text); }

const char* orderTypeWord(int8_t type) {
    // The words run to type 9; anything else, from wherever it came, reads as 9.
    return getString(int16_t(texts::OrderWord + (type >= 0 && type <= 9 ? type : 9)));
}

const char* orderTypeWordOf(const BattleOrder& order) { return orderTypeWord(order.type); }

const char* orderWord(const OrderRecord& order) {
    // Transport 1 to 3 picks one of three journey texts, with 1 giving the first. Any other
    // nonzero transport reads as the type-9 word, and 0 leaves the order type to decide.
    if (order.transport >= 1 && order.transport <= 3) return getString(int16_t(texts::Journey + order.transport - 1));
    if (order.transport != 0) return orderTypeWord(9);
    return orderTypeWord(order.type);
}
