#include "campaign/rules/rating_words.h"

#include "campaign/army/numbers.h"
#include "campaign/army/orders.h"
#include "framework/files/language.h"

const RatingBand fatigueWords[] = {{TextFatigueWords, 75}, {TextFatigueWords + 1, 125}, {TextFatigueWords + 2, 200},
                                   {TextFatigueWords + 3, 0}};
const RatingBand qualityWords[] = {{TextQualityWords, 50},      {TextQualityWords + 1, 100}, {TextQualityWords + 2, 140},
                                   {TextQualityWords + 3, 200}, {TextQualityWords + 4, 0}};
const RatingBand moraleWords[] = {{TextMoraleWords, 1},       {TextMoraleWords + 1, 50},  {TextMoraleWords + 2, 100},
                                  {TextMoraleWords + 3, 140}, {TextMoraleWords + 4, 200}, {TextMoraleWords + 5, 0}};
const RatingBand rating1Words[] = {{TextRating1Words, 50},      {TextRating1Words + 1, 100}, {TextRating1Words + 2, 140},
                                   {TextRating1Words + 3, 200}, {TextRating1Words + 4, 0}};
const RatingBand rating2Words[] = {{TextRating2Words, 50},      {TextRating2Words + 1, 100}, {TextRating2Words + 2, 140},
                                   {TextRating2Words + 3, 200}, {TextRating2Words + 4, 0}};
const RatingBand rating3Words[] = {{TextRating3Words, 50},      {TextRating3Words + 1, 100}, {TextRating3Words + 2, 140},
                                   {TextRating3Words + 3, 200}, {TextRating3Words + 4, 0}};
const RatingBand supplyWords[] = {{TextSupplyWords, 1}, {TextSupplyWords + 1, 75}, {TextSupplyWords + 2, 200},
                                  {TextSupplyWords + 3, 0}};

uint8_t ratingIndex(const RatingBand* table, uint8_t value) {
    uint8_t i = 0;
    while (table[i].bound != 0 && table[i].bound < value) ++i;
    return i;
}

const char* ratingWord(const RatingBand* table, uint8_t value) { return getString(table[ratingIndex(table, value)].text); }

const char* orderTypeWord(int8_t type) {
    // The words run to type 9; anything else, from wherever it came, reads as 9.
    return getString(int16_t(TextOrderTypes + (type >= 0 && type <= 9 ? type : 9)));
}

const char* orderTypeWordOf(const BattleOrder& order) { return orderTypeWord(order.type); }

const char* orderWord(const OrderRecord& order) {
    if (order.transport >= 1 && order.transport <= 3) return getString(int16_t(TextByRail + order.transport - 1));
    if (order.transport != 0) return orderTypeWord(9);
    return orderTypeWord(order.type);
}
