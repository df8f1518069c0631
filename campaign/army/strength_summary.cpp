/*
 * Works out what formations report of their own strength. A regiment fills its summary from its
 * own fields. Any other formation walks its children: regiments are summed inline, deeper
 * formations recurse, and men-weighted sums are divided once at the end. Speed is the lowest speed
 * among the counted children, each starting from the arm-and-class table and cut by fatigue and by
 * absent men. merge and add combine finished summaries, with plain and men-weighted means
 * respectively; a lighter walk serves the march, and a depth-first search finds a merge partner
 * under 1000 men.
 */
#include "campaign/army/strength_summary.h"

#include <algorithm>

#include "framework/files/language.h"
#include "shell/options/game_options.h"
#include "data/texts/names.h"

// armIndex and classIndex index the speed table directly, so it must have exactly one row per arm
// and one column per class.
static_assert(MarchArms == ArmCount && MarchGrades == ClassesPerArm, "march speeds by arm and class");

int armIndex(uint8_t type) {
    int arm = type & RegimentArmMask;
    // Arm bits past the table fall back to infantry, so no lookup can run past the rows.
    return arm < ArmCount ? arm : ArmInfantry;
}

int classIndex(uint8_t type) {
    int kind = (type & RegimentClassMask) >> RegimentClassShift;
    // A class at or beyond ClassesPerArm reads the last column instead of running past it.
    return std::min(kind, ClassesPerArm - 1);
}

void StrengthSummary::clear() {
    // clear runs inside every strengthSummary, after the caller has set the filters; saving and
    // restoring them keeps the caller's exclusions in force.
    uint8_t keep1 = filterIndependent, keep2 = filterIndependentInBattle;
    *this = StrengthSummary();
    setFilter(keep1, keep2);
}

namespace {

template <class Table>
void addTable(Table& to, const Table& from) {
    for (int a = 0; a < ArmCount; ++a)
        for (int c = 0; c < ClassesPerArm; ++c) to[a][c] += from[a][c];
}

// Fatigue cuts the table speed in proportion, so fatigue 255 leaves 0. Absent men then slow it:
// with table speed 100, 300 present and 100 absent give 100 - 100*100/600 = 84; 100 present and
// 300 absent give 100*100/600 = 16. At equal numbers both formulas give 50, so the two branches
// meet.
int32_t regimentSpeed(const Regiment& r, bool fatigueSlows) {
    int32_t speed = regimentSpeeds[armIndex(r.type)][classIndex(r.type)];
    if (fatigueSlows) speed -= r.fatigue * speed / 255;
    const int32_t men = r.menPresent, away = r.menAbsent;
    if (men == 0) return 0;
    if (away == 0) return speed;
    return men > away ? speed - away * speed / (2 * men) : men * speed / (2 * away);
}

// Products are taken in 64 bits so large musters cannot overflow; the caller must ensure the men
// do not both equal zero. For example, 100 with 300 men and 200 with 100 men give (30000 + 20000)
// / 400 = 125.
uint8_t weightedMean(uint8_t a, uint32_t menA, uint8_t b, uint32_t menB) {
    uint64_t men = uint64_t(menA) + menB;
    return uint8_t((uint64_t(a) * menA + uint64_t(b) * menB) / men);
}

} // namespace

void StrengthSummary::merge(const StrengthSummary& other) {
    men += other.men;
    absent += other.absent;
    killed += other.killed;
    // These means ignore the men behind each side: 10 men at fatigue 200 merged with 900 at
    // fatigue 0 come out at 100.
    fatigue = uint8_t((fatigue + other.fatigue) / 2);
    morale = uint8_t((morale + other.morale) / 2);
    supply = uint8_t((supply + other.supply) / 2);
    quality = uint8_t((quality + other.quality) / 2);
    speed = std::min(speed, other.speed);
    addTable(menByClass, other.menByClass);
}

void StrengthSummary::add(const StrengthSummary& other) {
    // When neither side has men the qualities are left as they are, which also avoids dividing by
    // zero.
    if (men || other.men) {
        fatigue = weightedMean(fatigue, men, other.fatigue, other.men);
        morale = weightedMean(morale, men, other.morale, other.men);
        supply = weightedMean(supply, men, other.supply, other.men);
        quality = weightedMean(quality, men, other.quality, other.men);
    }
    // A summary without regiments still holds the speed 0 from clear, which std::min would keep
    // for good, so it takes the other's speed; an other without regiments cannot lower it.
    if (regimentCount == 0)
        speed = other.speed;
    else if (other.regimentCount != 0)
        speed = std::min(speed, other.speed);
    men += other.men;
    absent += other.absent;
    killed += other.killed;
    for (int a = 0; a < ArmCount; ++a) armMen[a] += other.armMen[a];
    addTable(menByClass, other.menByClass);
    addTable(regimentsByClass, other.regimentsByClass);
    regimentCount += other.regimentCount;
}

int16_t StrengthSummary::armTextNumber() const {
    int arms = 0, which = 0;
    for (int a = 0; a < ArmCount; ++a)
        if (armMen[a]) {
            ++arms;
            which = a;
        }
    // The text numbers follow ArmWord: one offset per arm, then 3 for no men at all and 4 for men
    // in more than one arm.
    if (arms == 0) return int16_t(texts::ArmWord + 3);
    if (arms > 1) return int16_t(texts::ArmWord + 4);
    return int16_t(texts::ArmWord + which);
}

const char* StrengthSummary::armText() const { return getString(armTextNumber()); }

void Formation::strengthSummary(StrengthSummary& summary) const {
    summary.clear();
    // Qualities are summed as men times value and divided once at the end, so regiments and whole
    // sub-formations weigh by their men alike.
    uint64_t fatigueSum = 0, moraleSum = 0, supplySum = 0, qualitySum = 0;
    // The first counted child sets the speed and later ones can only lower it. With no counted
    // child the speed stays 0 and the qualities keep their cleared values.
    bool accepted = false;
    // Regiments, the most of any tree, are summed here as their own summaries would be, without
    // a whole summary made and cleared for each.
    const bool fatigueSlows = realismLevel(RealismFatigue) >= 2;
    // With attrition off, every regiment's supply counts as a full 255, matching
    // Regiment::strengthSummary.
    const bool fullSupply = realismLevel(RealismAttrition) == 0;
    for (const Formation* c = firstChild; c; c = c->nextSibling) {
        if (summary.filterIndependent && (c->flags & FormationIndependent)) continue;
        if (summary.filterIndependentInBattle && c->isIndependent()) continue;
        if (const Regiment* r = asRegiment(c)) {
            const uint32_t men = r->menPresent;
            fatigueSum += uint64_t(men) * r->fatigue;
            moraleSum += uint64_t(men) * r->morale;
            supplySum += uint64_t(men) * (fullSupply ? 255u : r->supply);
            qualitySum += uint64_t(men) * r->quality;
            const int32_t speed = regimentSpeed(*r, fatigueSlows);
            summary.speed = accepted ? std::min(summary.speed, speed) : speed;
            accepted = true;
            summary.men += men;
            summary.absent += r->menAbsent;
            summary.killed += r->menKilled;
            const int a = armIndex(r->type), k = classIndex(r->type);
            summary.armMen[a] += men;
            summary.menByClass[a][k] += men;
            summary.regimentsByClass[a][k] += 1;
            summary.regimentCount += 1;
            continue;
        }
        StrengthSummary part;
        // Passing the caller's filters down keeps independent children out at every depth, not
        // only directly below.
        part.setFilter(summary.filterIndependent, summary.filterIndependentInBattle);
        c->strengthSummary(part);
        // A child without men adds nothing to the weighted sums, since its means would weigh zero
        // anyway.
        if (part.men) {
            fatigueSum += uint64_t(part.men) * part.fatigue;
            moraleSum += uint64_t(part.men) * part.morale;
            supplySum += uint64_t(part.men) * part.supply;
            qualitySum += uint64_t(part.men) * part.quality;
        }
        summary.speed = accepted ? std::min(summary.speed, part.speed) : part.speed;
        accepted = true;
        summary.men += part.men;
        summary.absent += part.absent;
        summary.killed += part.killed;
        for (int a = 0; a < ArmCount; ++a) summary.armMen[a] += part.armMen[a];
        addTable(summary.menByClass, part.menByClass);
        addTable(summary.regimentsByClass, part.regimentsByClass);
        summary.regimentCount += part.regimentCount;
    }
    // For example, a regiment of 300 at fatigue 100 and a brigade of 100 at fatigue 200 give
    // (30000 + 20000) / 400 = 125.
    if (accepted && summary.men) {
        summary.fatigue = uint8_t(fatigueSum / summary.men);
        summary.morale = uint8_t(moraleSum / summary.men);
        summary.supply = uint8_t(supplySum / summary.men);
        summary.quality = uint8_t(qualitySum / summary.men);
    }
}

void Regiment::strengthSummary(StrengthSummary& summary) const {
    summary.clear();
    summary.regimentCount = 1;
    summary.men = menPresent;
    summary.absent = menAbsent;
    summary.killed = menKilled;
    summary.fatigue = fatigue;
    summary.morale = morale;
    const int a = armIndex(type), c = classIndex(type);
    int32_t speed = regimentSpeeds[a][c];
    // The speed is reckoned as regimentSpeed reckons it, so a regiment alone and a regiment
    // counted inside its parent report the same value.
    if (realismLevel(RealismFatigue) >= 2) speed -= fatigue * speed / 255;
    const int32_t men = menPresent, away = menAbsent;
    if (men == 0)
        speed = 0;
    else if (away != 0)
        speed = men > away ? speed - away * speed / (2 * men) : men * speed / (2 * away);
    summary.speed = speed;
    summary.supply = realismLevel(RealismAttrition) == 0 ? 255 : supply;
    summary.quality = quality;
    summary.menByClass[a][c] = menPresent;
    summary.regimentsByClass[a][c] = 1;
    summary.armMen[a] = menPresent;
}

namespace {

MarchingStrength marchingStrengthOf(const Formation& f, bool fatigueSlows) {
    MarchingStrength s;
    if (const Regiment* r = asRegiment(&f)) {
        s.men = r->menPresent;
        s.absent = r->menAbsent;
        s.fatigue = r->fatigue;
        s.speed = regimentSpeed(*r, fatigueSlows);
        return s;
    }
    uint64_t fatigueSum = 0;
    bool accepted = false;
    for (const Formation* c = f.firstChild; c; c = c->nextSibling) {
        // Children are skipped under either test, as a summary with both filters set would skip
        // them.
        if ((c->flags & FormationIndependent) || c->isIndependent()) continue;
        MarchingStrength part;
        if (const Regiment* r = asRegiment(c))
            part = {r->menPresent, r->menAbsent, r->fatigue, regimentSpeed(*r, fatigueSlows)};
        else
            part = marchingStrengthOf(*c, fatigueSlows);
        fatigueSum += uint64_t(part.men) * part.fatigue;
        s.speed = accepted ? std::min(s.speed, part.speed) : part.speed;
        accepted = true;
        s.men += part.men;
        s.absent += part.absent;
    }
    // A formation with no counted child, or none with men, keeps fatigue 0 and speed 0.
    if (accepted && s.men) s.fatigue = uint8_t(fatigueSum / s.men);
    return s;
}

// Every regiment anywhere below f is a candidate except the regiment itself, regiments with no men
// present, and any whose present-plus-absent total with the regiment's would reach 1000. For an
// own total of 400, a candidate of 500 fits (900) and one of 700 does not (1100). The smallest
// candidate wins; strict < keeps the first found on a tie.
void searchPartner(Formation* f, const Regiment* regiment, Regiment*& best, uint32_t& bestSize) {
    const uint32_t own = uint32_t(regiment->menPresent) + regiment->menAbsent;
    for (Formation* c = f->firstChild; c; c = c->nextSibling) {
        Regiment* r = asRegiment(c);
        if (!r) {
            searchPartner(c, regiment, best, bestSize);
            continue;
        }
        const uint32_t size = uint32_t(r->menPresent) + r->menAbsent;
        if (r == regiment || r->menPresent == 0 || size + own >= 1000) continue;
        if (!best || size < bestSize) {
            best = r;
            bestSize = size;
        }
    }
}

} // namespace

MarchingStrength marchingStrength(const Formation& formation) {
    return marchingStrengthOf(formation, realismLevel(RealismFatigue) >= 2);
}

Regiment* Formation::findMergePartner(const Regiment* regiment) {
    Regiment* best = nullptr;
    uint32_t bestSize = 0;
    // A null regiment, or one with no fitting partner, gives null.
    if (regiment) searchPartner(this, regiment, best, bestSize);
    return best;
}
