// The numbers that decide a battle the campaign resolves without fighting it: the combat value
// of a formation and of each side of an encounter with its modifiers, the defence of a
// fortified place, the initiative of a side, and the losses the sides inflict on each other,
// spread over their regiments. Every draw comes from the first shared generator, in a fixed
// order, so two linked machines reach the same result.
#pragma once
#include <cstdint>

class BattleUnit;
class Encounter;
class Facility;
class Formation;
class Regiment;

// The working record of one resolution, on its caller's stack.
struct ResolutionContext {
    Facility* place = nullptr;        // the place fought over; null in the open
    Encounter* encounter = nullptr;
    uint8_t viewpointSide = 0;        // the side the odds class speaks for (1 USA, 2 CSA)
    int32_t valueSide2 = 0;
    int32_t valueSide1 = 0;
    uint8_t odds = 3;
};

// What a running tactical battle tells the combat rules of a battle unit's ground. The battle
// fills it; while no battle runs it answers NoBattle and the campaign's own rule holds. On the
// field the modifier is the unit's cover and height (cover 5 or 0, plus height / 10 - 10); off
// the field, destroyed or routed the unit counts OffField.
enum class BattleGround : uint8_t { NoBattle, OnField, OffField };
struct BattleGroundServices {
    BattleGround (*groundModifier)(const BattleUnit& unit, int32_t& modifier) = nullptr;
};
extern BattleGroundServices battleGroundServices;

constexpr int MaxFortificationLevel = 4;

// The next number of the first shared generator; 0 without game options.
uint32_t sharedDraw();
// The value held within the signed 32-bit range.
int32_t clampToInt32(int64_t value);

// Combat weight per man in hundredths, by arm and class.
extern const uint16_t combatWeights[3][4];
// By order type 0 to 8: the percent a formation's value changes by, and its initiative bonus.
extern const int8_t orderCombatModifier[9];
extern const uint8_t orderInitiativeBonus[9];
extern const int32_t fortificationBase[MaxFortificationLevel + 1];

// The weighted men of the formation's dependent part; 0 for none.
uint32_t combatValue(const Formation* formation);
// The defence a place adds to its owner's side.
int32_t fortificationValue(const Facility* place);
// A brigade's or regiment's value with the modifiers of its regiments' state, its commander,
// its ground in a running battle and its orders.
int32_t modifiedValue(const Formation* formation);
// The same as it would stand under an order of the given type (outside a running battle).
int32_t modifiedValue(const Formation* formation, int8_t ordered);
// The value a side brings to the encounter, with the place's defence when the side holds it.
int32_t sideCombatValue(const ResolutionContext& context, uint8_t side);
int32_t subFormationValue(const ResolutionContext& context, const Formation* formation);
// subFormationValue with every brigade under an order of the given type: the value it would
// bring to an assault it is sent to, whatever it was ordered last.
int32_t valueUnderOrder(const Formation* formation, int8_t ordered);
int32_t initiativeValue(const ResolutionContext& context, uint8_t side);

// Regiments reachable for losses, and the k-th of them (k counts down across calls).
uint32_t regimentCount(const Formation* formation);
Regiment* nthRegiment(Formation* formation, int32_t& k);
// Spreads a loss count over the regiments of the side's participants.
void distributeLosses(uint8_t side, uint32_t losses, Encounter* encounter);
// Each side loses what the other side's value, varied by up to 19 percent either way, comes to.
void inflictRandomLosses(const ResolutionContext& context);
