#include "campaign/rules/battle_outcome.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "campaign/army/formation_classes.h"
#include "campaign/army/strength_summary.h"
#include "campaign/places/facility.h"
#include "campaign/places/us_state.h"
#include "campaign/world/campaign_war.h"
#include "campaign/world/campaign_world.h"
#include "campaign/world/encounter.h"
#include "data/texts/names.h"
#include "framework/core/fixed_trig.h"
#include "framework/files/language.h"
#include "shell/options/game_options.h"

namespace {

// result x 9 columns by odds class: 0 held, 1 undecided, 2 bombardment test, 3 taken.
constexpr uint8_t assaultOutcomeTable[12][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 1, 1, 2}, {0, 0, 0, 1, 1, 2, 2, 3, 3},
    {0, 0, 1, 1, 2, 2, 3, 3, 3}, {0, 0, 1, 2, 2, 3, 3, 3, 3}, {0, 1, 2, 2, 3, 3, 3, 3, 3},
    {0, 1, 2, 3, 3, 3, 3, 3, 3}, {0, 1, 3, 3, 3, 3, 3, 3, 3}, {0, 2, 3, 3, 3, 3, 3, 3, 3},
    {1, 2, 3, 3, 3, 3, 3, 3, 3}, {2, 3, 3, 3, 3, 3, 3, 3, 3}, {3, 3, 3, 3, 3, 3, 3, 3, 3},
};
constexpr uint8_t AssaultHeld = 0, AssaultUndecided = 1, AssaultBombardment = 2;
constexpr int HeavyArtilleryClass = 3;

uint8_t ownSide() { return gameOptions ? gameOptions->ownSide : 1; }

StrengthSummary summaryOf(const Formation* f) {
    StrengthSummary s;
    s.setFilter(1, 0);
    f->strengthSummary(s);
    return s;
}

// Appends within the report's limit.
void append(std::string& out, const char* text) {
    if (out.size() >= BattleReportLimit) return;
    out.append(text, std::min(std::strlen(text), BattleReportLimit - out.size()));
}

void appendName(std::string& out, int16_t number, const char* fallback, const char* name) {
    char line[BattleReportLimit + 1];
    std::snprintf(line, sizeof line, checkedFormat(number, "%s", fallback), name);
    append(out, line);
}

void appendCount(std::string& out, int16_t number, const char* fallback, int64_t count) {
    char line[BattleReportLimit + 1];
    std::snprintf(line, sizeof line, checkedFormat(number, "%ld", fallback), long(count));
    append(out, line);
}

// A side's losses line: the count text above one, the one-man text, or the none text.
void appendLosses(std::string& out, int16_t manyText, int64_t losses) {
    if (losses > 1)
        appendCount(out, manyText, "%ld", losses);
    else
        append(out, getString(int16_t(manyText + (losses == 1 ? 1 : 2))));
}

void appendVersus(std::string& out) {
    append(out, "\r");
    append(out, getString(texts::Versus));
    append(out, "\r");
}

// The killed of each side's participants (side 2 apart, any other side as 1).
void killedBySide(const Encounter* encounter, int64_t& side1, int64_t& side2) {
    side1 = side2 = 0;
    for (const EncounterParticipant* p = encounter->firstParticipant.get(); p; p = p->next.get()) {
        if (!p->formation) continue;
        (p->formation->side() == 2 ? side2 : side1) += summaryOf(p->formation).killed;
    }
}

uint8_t viewpointByInitiative(const ResolutionContext& context) {
    const int32_t side1 = initiativeValue(context, 1);
    return initiativeValue(context, 2) > side1 ? 2 : 1;
}

// The participant of the side with the lowest level below regiments, the first among equals.
Formation* topParticipant(const Encounter* encounter, uint8_t side) {
    Formation* top = nullptr;
    for (const EncounterParticipant* p = encounter->firstParticipant.get(); p; p = p->next.get()) {
        Formation* f = p->formation;
        if (f && f->side() == side && f->level < LevelRegiment && (!top || f->level < top->level)) top = f;
    }
    return top;
}

} // namespace

const char* leaderName(const Formation* formation) {
    const char* name = formation ? formation->commanderName() : nullptr;
    if (name && *name) return name;
    const char* fallback = getString(texts::UnknownLeader);
    return *fallback ? fallback : "?";
}

void BattleTotals::collect(const Encounter* encounter) {
    int64_t sums[6] = {};
    for (const EncounterParticipant* p = encounter ? encounter->firstParticipant.get() : nullptr; p;
         p = p->next.get()) {
        if (!p->formation) continue;
        const StrengthSummary s = summaryOf(p->formation);
        const int at = p->formation->side() == 2 ? 0 : 1;
        sums[at] += s.men;
        sums[2 + at] += s.absent;
        sums[4 + at] += s.killed;
    }
    presentSide2 = clampToInt32(sums[0]);
    presentSide1 = clampToInt32(sums[1]);
    absentSide2 = clampToInt32(sums[2]);
    absentSide1 = clampToInt32(sums[3]);
    killedSide2 = clampToInt32(sums[4]);
    killedSide1 = clampToInt32(sums[5]);
}

void oddsClass(ResolutionContext& c) {
    c.valueSide1 = sideCombatValue(c, 1);
    c.valueSide2 = sideCombatValue(c, 2);
    const uint32_t v1 = uint32_t(std::max(0, c.valueSide1)), v2 = uint32_t(std::max(0, c.valueSide2));
    const uint8_t s = c.viewpointSide;
    if (v1 == 0 && v2 == 0) {
        c.odds = 3;
    } else if (v1 == 0 || v2 == 0) {
        c.odds = (s == 1 ? v1 : v2) != 0 ? 11 : 0;
    } else {
        const uint8_t favoured = v1 > v2 ? 1 : 2;
        const uint32_t r = std::max(v1, v2) / std::min(v1, v2);
        if (favoured == s)
            c.odds = r > 8 ? 11 : uint8_t(r + 2);
        else
            c.odds = r > 3 ? 0 : uint8_t(4 - r);
    }
}

int32_t BattleOutcome::compute(Encounter* encounter, const BattleTotals* before, bool randomLosses, CampaignWar* war) {
    topSide1 = topParticipant(encounter, 1);
    topSide2 = topParticipant(encounter, 2);
    ResolutionContext context;
    context.encounter = encounter;
    context.viewpointSide = viewpointByInitiative(context);
    oddsClass(context);
    viewpointSide = context.viewpointSide;

    BattleTotals taken;
    if (!before) {
        taken.collect(encounter);
        before = &taken;
        randomLosses = true;
    }
    if (randomLosses) inflictRandomLosses(context);
    BattleTotals after;
    after.collect(encounter);
    absentSide2 = after.absentSide2 - before->absentSide2;
    absentSide1 = after.absentSide1 - before->absentSide1;
    killedSide2 = after.killedSide2 - before->killedSide2;
    killedSide1 = after.killedSide1 - before->killedSide1;

    // Losses per 255 men present; a side that had nobody lost nothing.
    auto relative = [](int64_t losses, int32_t present) -> int64_t {
        return present > 0 ? std::max<int64_t>(losses, 0) * 255 / present : 0;
    };
    const int64_t rel1 = relative(lossesSide1(), before->presentSide1);
    const int64_t rel2 = relative(lossesSide2(), before->presentSide2);
    // By the losses alone, whoever left the field.
    result = std::llabs(rel1 - rel2) < 5 ? ResultDraw : rel1 < rel2 ? 1 : 2;
    contested = context.odds != 0 && context.odds != 11;

    if (!war) return 0;
    applyBattleResult(encounter, result, war);
    const int32_t moved = int32_t((int64_t(killedSide1) - killedSide2) / 100);
    war->points.csa += moved;
    war->points.usa -= moved;
    return moved;
}

void orderWithdrawal(Formation* formation, MapPoint from, int32_t distance) {
    const MapPoint at = formation->position;
    uint16_t bearing;
    if (from.x == at.x && from.y == at.y)
        bearing = uint16_t(sharedDraw());
    else
        bearing = uint16_t(fixedAtan2(from.x - at.x, from.y - at.y));
    OrderRecord order;
    order.set(OrderWithdrawShort, TransportRoad, {at.x + fixedSin(distance, bearing), at.y + fixedCos(distance, bearing)});
    formation->giveOrder(order);
}

void applyBattleResult(Encounter* encounter, uint8_t result, CampaignWar* war) {
    if (!encounter) return;
    for (const EncounterParticipant* p = encounter->firstParticipant.get(); p; p = p->next.get()) {
        if (!p->formation || !p->formation->parent) continue;
        Formation* group = p->formation->independentAncestor();
        const bool won = result != ResultDraw && group->side() == result;
        if (result == ResultDraw || won) {
            OrderRecord hold;
            hold.set(OrderHold, TransportRoad, group->position);
            group->setOrdersDown(hold);
        } else {
            orderWithdrawal(group, encounter->point, WithdrawalDistance);
        }
        if (!war) continue;
        war->releaseComputerUnit(group, !won);
        // Winners over a force of the computer stand again for what they hold.
        if (won) war->computerBeatenBy(group);
        // A force of the computer's held off at an enemy place is not sent there again at once.
        else war->computerHeldOff(group, *encounter);
    }
}

std::string BattleOutcome::describeCommanders() const {
    std::string out;
    const Formation* first = viewpointSide == 2 ? topSide2 : topSide1;
    const Formation* second = viewpointSide == 2 ? topSide1 : topSide2;
    const int16_t firstText = viewpointSide == 2 ? texts::ConfederateForces : texts::UnionForces;
    const int16_t secondText = viewpointSide == 2 ? texts::UnionForces : texts::ConfederateForces;
    appendName(out, firstText, "%s", leaderName(first));
    appendVersus(out);
    appendName(out, secondText, "%s", leaderName(second));
    return out;
}

std::string BattleOutcome::describeResult() const {
    std::string out;
    const bool side2 = viewpointSide == 2;
    int16_t number;
    if (result == ResultDraw)
        number = side2 ? texts::CsaViewDraw : texts::UsaViewDraw;
    else if (!contested)
        number = result == viewpointSide ? (side2 ? texts::CsaViewUnevenWon : texts::UsaViewUnevenWon)
                                         : (side2 ? texts::CsaViewUnevenLost : texts::UsaViewUnevenLost);
    else
        number = result == viewpointSide ? (side2 ? texts::CsaViewWon : texts::UsaViewWon)
                                         : (side2 ? texts::CsaViewLost : texts::UsaViewLost);
    append(out, getString(number));
    if ((result == 2 && !contested && lossesSide1() == 0) || (result == 1 && lossesSide2() == 0)) {
        append(out, " ");
        append(out, getString(texts::BeatenSideUnhurt));
    }
    return out;
}

std::string BattleOutcome::describeLosses() const {
    std::string out;
    const int64_t a = lossesSide1(), b = lossesSide2();
    if (a == 0 && b == 0) {
        append(out, getString(texts::NoLossesEitherSide));
        return out;
    }
    const bool own1 = ownSide() != 2;
    appendLosses(out, texts::OwnLosses, own1 ? a : b);
    append(out, "\r");
    appendLosses(out, own1 ? texts::RebelLosses : texts::YankeeLosses, own1 ? b : a);
    return out;
}

std::string BattleOutcome::reportCaption() const {
    if (result == ResultDraw) return getString(texts::Ok);
    return getString(result == ownSide() ? texts::Hurrah : texts::Alas);
}

AssaultOutcome decideCityAssault(Encounter* encounter, Facility* place, const CampaignWorld* world, CampaignWar* war) {
    AssaultOutcome out;
    if (!encounter || !encounter->firstParticipant || !place) return out;
    const uint8_t owner = place->owner();
    ResolutionContext context;
    context.place = place;
    context.encounter = encounter;
    context.viewpointSide = owner != 0 ? owner ^ 3 : viewpointByInitiative(context);
    // A place of nobody's falls to the side with the initiative, never to a side 3.
    const uint8_t attacker = context.viewpointSide;
    oddsClass(context);

    int64_t killed1, killed2, later1, later2;
    killedBySide(encounter, killed1, killed2);
    inflictRandomLosses(context);
    killedBySide(encounter, later1, later2);
    const int64_t k1 = later1 - killed1, k2 = later2 - killed2;

    const uint32_t column = sharedDraw() % 9;
    const uint8_t entry = assaultOutcomeTable[std::min<uint8_t>(context.odds, 11)][column];
    uint8_t holder = attacker;
    if (entry == AssaultHeld) {
        holder = owner;
    } else if (entry == AssaultUndecided) {
        holder = 0;
    } else if (entry == AssaultBombardment) {
        bool heavyGuns = false;
        for (const EncounterParticipant* p = encounter->firstParticipant.get(); p && !heavyGuns; p = p->next.get())
            heavyGuns = p->formation && p->formation->side() != owner &&
                        summaryOf(p->formation).menByClass[ArmArtillery][HeavyArtilleryClass] > 0;
        if (heavyGuns && place->fortification() > 0) place->setFortification(uint8_t(place->fortification() - 1));
        holder = place->fortification() > 0 ? 0 : attacker;
    }
    applyBattleResult(encounter, holder, war);

    const Formation* leader = nullptr;
    for (const EncounterParticipant* p = encounter->firstParticipant.get(); p; p = p->next.get())
        if (p->formation && p->formation->side() != owner && (!leader || p->formation->level < leader->level))
            leader = p->formation;
    const char* stateName = "";
    if (world && place->stateId != NoStateId) {
        const UsState* state = world->states.at(place->stateId);
        if (state) stateName = state->name.c_str();
    }

    std::string& text = out.text;
    append(text, leaderName(leader));
    appendVersus(text);
    append(text, place->name());
    append(text, ", ");
    append(text, stateName);
    append(text, "\r\r");
    const bool taken = holder == attacker && holder != 0;
    int16_t line;
    if (owner == 2)
        line = holder == 0 ? texts::CsaAssaultUndecided : taken ? texts::UsaTookPlace : texts::CsaHeldPlace;
    else
        line = holder == 0 ? texts::UsaAssaultUndecided : taken ? texts::CsaTookPlace : texts::UsaHeldPlace;
    append(text, getString(line));
    append(text, "\r\r");
    const bool own1 = ownSide() != 2;
    if (k1 > 0) appendLosses(text, own1 ? texts::OwnLosses : texts::YankeeLosses, k1);
    if (k2 > 0) {
        if (k1 > 0) append(text, "\r");
        appendLosses(text, own1 ? texts::RebelLosses : texts::OwnLosses, k2);
    }
    out.caption = getString(holder == ownSide() ? texts::Hurrah : texts::Ok);
    out.holder = holder;
    out.placeKept = holder == owner || holder == 0;
    return out;
}

bool resolveCityAssault(Encounter* encounter, Facility* place, CampaignWar* war) {
    if (!encounter || !encounter->firstParticipant) return true;
    const AssaultOutcome outcome = decideCityAssault(encounter, place, war ? war->world.get() : nullptr, war);
    if (war) war->showBattleReport(outcome.text.c_str(), outcome.caption.c_str(), 0, place, nullptr, encounter);
    return outcome.placeKept;
}
