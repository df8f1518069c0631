// What a formation reports of itself: men present, absent and killed, the men-weighted means
// of fatigue, morale, supply and the fourth quality, its march speed, and its men and
// regiments by arm and class. Regiments describe themselves; every other formation sums its
// children, leaving out the independent ones when the caller's filters say so.
#pragma once
#include <cstdint>

#include "campaign/army/formation_classes.h"
#include "campaign/rules/campaign_rules.h"

// The row and column of a regiment's type in the tables by arm and class. Classes beyond the
// table count as its last column; an arm beyond the three as infantry.
int armIndex(uint8_t type);
int classIndex(uint8_t type);

struct StrengthSummary {
    // Stores the filters; callers set them before every strengthSummary.
    void setFilter(uint8_t independent, uint8_t independentInBattle) {
        filterIndependent = independent;
        filterIndependentInBattle = independentInBattle;
    }
    // Every count, mean and the speed 0, morale 5; the filters stay.
    void clear();
    // Merging regiments: counts summed, the four qualities the plain mean of the two, the
    // slower speed, the men by arm and class summed; the men by arm and the regiments stay.
    void merge(const StrengthSummary& other);
    // Summing formations: every count summed, the qualities weighted by men, the slower speed
    // (a summary without regiments takes the other's).
    void add(const StrengthSummary& other);
    // The language text naming the arm of the men: one arm, none or mixed.
    const char* armText() const;
    int16_t armTextNumber() const;

    uint8_t filterIndependent = 0;          // leave out children whose campaign flag is set
    uint8_t filterIndependentInBattle = 0;  // leave out children that are independent now
    uint32_t men = 0;
    uint32_t absent = 0;
    uint32_t killed = 0;
    uint8_t fatigue = 0;
    uint8_t morale = 5;
    int32_t speed = 0;
    uint8_t supply = 0;
    uint8_t quality = 0;
    uint32_t armMen[ArmCount] = {};
    uint32_t menByClass[ArmCount][ClassesPerArm] = {};
    uint32_t regimentsByClass[ArmCount][ClassesPerArm] = {};
    uint32_t regimentCount = 0;
};

// The men present and absent, fatigue and speed of the formation's summary with both filters
// set, reckoned as that summary reckons them but without its tables by arm and class: what the
// march asks of every brigade every hour.
struct MarchingStrength {
    uint32_t men = 0;
    uint32_t absent = 0;
    uint8_t fatigue = 0;
    int32_t speed = 0;
};
MarchingStrength marchingStrength(const Formation& formation);
