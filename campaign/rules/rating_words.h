// Ratings and qualities (0 to 255) in words: band tables of language texts, and the words of
// orders. The screens and panels give every bar its word from here.
#pragma once
#include <cstdint>

struct BattleOrder;
struct OrderRecord;

// One row of a band table: the word of every value up to the bound. A table ends with a row
// whose bound is 0, the word of every value above the bounds before it.
struct RatingBand {
    int16_t text;
    uint8_t bound;
};

extern const RatingBand fatigueWords[];     // A: fatigue
extern const RatingBand qualityWords[];     // B: the fourth quality, a general's fourth rating
extern const RatingBand moraleWords[];      // C: morale
extern const RatingBand rating1Words[];     // D: a general's first rating
extern const RatingBand rating2Words[];     // E: a general's second rating
extern const RatingBand rating3Words[];     // F: a general's third rating
extern const RatingBand supplyWords[];      // G: supply

// The number of rows before the one whose bound is 0 or not below the value.
uint8_t ratingIndex(const RatingBand* table, uint8_t value);
// The language text of that row.
const char* ratingWord(const RatingBand* table, uint8_t value);

// The way an order travels when it is not on the road, else the word of its type.
const char* orderWord(const OrderRecord& order);
// The word of the order's type (types outside 0 to 9 count as 9).
const char* orderTypeWordOf(const BattleOrder& order);
const char* orderTypeWord(int8_t type);
