// The text and sprite numbers the order of battle, its panel and the rating words use, named
// once here. To be folded into the game's catalogues of text and sprite numbers.
#pragma once
#include <cstdint>

// --- Texts of the language file -------------------------------------------------------------
// Kinds of troops within an arm: infantry 0-4, cavalry 0-4, artillery 0-3.
constexpr int16_t TextInfantryClasses = 214;
constexpr int16_t TextCavalryClasses = 219;
constexpr int16_t TextArtilleryClasses = 224;
constexpr int16_t TextInfantryClassLast = 218;
constexpr int16_t TextCavalryClassLast = 223;
constexpr int16_t TextArtilleryClassLast = 227;

// The first word of each rating band table.
constexpr int16_t TextFatigueWords = 228;   // 228-231
constexpr int16_t TextQualityWords = 232;   // 232-236
constexpr int16_t TextMoraleWords = 237;    // 237-242
constexpr int16_t TextRating1Words = 243;   // 243-247
constexpr int16_t TextRating2Words = 248;   // 248-252
constexpr int16_t TextRating3Words = 253;   // 253-257
constexpr int16_t TextSupplyWords = 258;    // 258-261

// Order words: 262 + type (types above 9 count as 9); 272 after them; then the journeys.
constexpr int16_t TextOrderTypes = 262;
constexpr int16_t TextByRail = 273;         // 273 + transport - 1 for transports 1 to 3

constexpr int16_t TextCommandedBy = 335;
constexpr int16_t TextNoCommander = 336;
constexpr int16_t TextArmWords = 360;       // infantry, cavalry, artillery, none, mixed
constexpr int16_t TextLevelWords = 382;     // side .. regiment

// --- Sprites of "art\game" ------------------------------------------------------------------
constexpr int32_t SpriteNoBattleUnit = 62;
constexpr int32_t SpriteRailJourney = 63;
constexpr int32_t SpriteWaterJourney = 64;
constexpr int32_t SpriteOrderTypes = 112;   // 112 + order type 0 to 8
constexpr int32_t SpriteUnitPanel = 188;
