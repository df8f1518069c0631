#include "campaign/places/facility.h"

#include "campaign/army/formation.h"
#include "campaign/places/us_state.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/world/id_array.h"
#include "data/texts/names.h"
#include "framework/core/error.h"
#include "framework/files/language.h"
#include "shell/options/game_options.h"

namespace {

// Every day a supplied port loses a point of its bonus with this chance in a hundred.
constexpr uint32_t BonusDecayPercent = 2;

bool opposed(uint8_t a, uint8_t b) { return (a == 1 && b == 2) || (a == 2 && b == 1); }

} // namespace

uint8_t sideColour(uint8_t owner) {
    switch (owner) {
    case 1: return Side1Colour;
    case 2: return Side2Colour;
    default: return NoSideColour;
    }
}

// --- Facility ----------------------------------------------------------------------------------

Facility::~Facility() {
    // Neither the garrison nor the besieger may keep a pointer to a place that is gone.
    if (garrison && garrison->place == this) forgetPlace(garrison);
    if (besieger && besieger->place == this) forgetPlace(besieger);
}

Facility* Facility::supplier(const IdArray<Facility>& places) const {
    if (supplierId == NoPlaceId) return nullptr;
    Facility* s = places.at(supplierId);
    if (!s || opposed(owner(), s->owner())) return nullptr;
    return s;
}

StoresVector* Facility::supplierStores(const IdArray<Facility>& places) const {
    Facility* s = supplier(places);
    return s ? s->stores() : nullptr;
}

const char* Facility::name() const { return hasName() ? placeName.c_str() : getString(texts::UnnamedPlace); }

uint8_t Facility::reserveByte() const { return realismLevel(RealismAttrition) != 0 ? reserve : NoReserve; }

uint8_t Facility::takeRegimentNumber(IdArray<UsState>& states) {
    if (stateId == NoStateId) return 1;
    UsState* state = states.at(stateId);
    if (!state) return 1;
    return state->nextRegimentNumber++;
}

void Facility::changeOwner(uint8_t side, VictoryPoints& points) {
    if (side > 2 || owner() == side) return;
    const int32_t value = int32_t(objectiveValue) * VictoryPointsPerObjective;
    if (side == 2) {
        points.csa += value;
        points.usa -= value;
    } else {
        points.usa += value;
        points.csa -= value;
    }
    setOwner(side);
}

void Facility::setFortification(uint8_t level) {
    if (level > MaxFortification) level = MaxFortification;
    ownerByte = uint8_t((ownerByte & ~FortificationMask) | (level << FortificationShift));
}

// --- City --------------------------------------------------------------------------------------

City::City() {
    typeFlags = PlaceCity;
    cityStores.clear();
}

void City::dailyUpdate(const IdArray<Facility>& places) {
    const uint8_t level = productionLevel();
    if (level == 0) return;
    StoresVector made = cityProductionProfiles[productionKind()];
    int32_t n = level + 1;
    if (waterNode != NoPlaceId) n += 4 * productionBonus;
    if (n > MaxProductionScale) n = MaxProductionScale;
    made.scale(n, ProductionScaleDivisor);
    if (Facility* s = supplier(places)) {
        if (StoresVector* theirs = s->stores()) theirs->transferShare(made, (productionBonus + 1) / 2 + 10);
        if (productionBonus != 0 && gameOptions && gameOptions->random1.next() % 100 < BonusDecayPercent)
            --productionBonus;
    }
    cityStores.addCapped(made);
}

// --- the place table -----------------------------------------------------------------------------

void updateAllFacilities(const IdArray<Facility>& places) {
    for (const auto& place : places)
        if (place) place->dailyUpdate(places);
}

Facility* nearestFacility(const IdArray<Facility>& places, const MapPoint& point, int32_t limit) {
    Facility* best = nullptr;
    int32_t bestDistance = 0;
    for (const auto& place : places) {
        if (!place) continue;
        const int32_t d = campaignDistance(point, place->position);
        if (d < limit && (!best || d < bestDistance)) {
            best = place.get();
            bestDistance = d;
        }
    }
    return best;
}

// --- attachment ----------------------------------------------------------------------------------
void setAttachment(Formation* formation, Facility* place, uint8_t mode, bool release) {
    if (formation->attachment == mode && formation->place == place) return;
    Facility* old = formation->place;
    if (old && formation->attachment == AttachedGarrison && old->garrison == formation) old->garrison = nullptr;
    // Nor may a besieger that goes elsewhere stay named by the place (it may be disbanded).
    if (old && formation->attachment == AttachedBesieging && old->besieger == formation) old->besieger = nullptr;
    formation->place = place;
    formation->attachment = mode;
    if (release)
        formation->flags2 &= uint8_t(~FormationCityMark);
    else
        formation->flags2 |= FormationCityMark;
    if (!place) return;
    if (mode == AttachedGarrison) formation->position = place->position;
    formation->currentOrder.point = place->position;
    formation->destinationOrder.point = place->position;
    formation->waypoint = place->position;
}

void attachToPlace(Facility* place, Formation* unit, uint8_t mode) {
    if (!unit || unit->level == LevelRegiment) return;
    Formation* group = unit->independentAncestor();
    if (group->attachment == mode && group->place == place) return;
    if (Facility* old = group->place) {
        if (group->attachment == AttachedGarrison && old->garrison == group) old->garrison = nullptr;
        if (group->attachment == AttachedBesieging && old->besieger == group) old->besieger = nullptr;
    }
    if (mode == AttachedNone || !place) {
        setAttachment(group, nullptr, AttachedNone, true);
        return;
    }
    if (mode == AttachedGarrison) place->garrison = group;
    if (mode == AttachedBesieging) place->besieger = group;
    setAttachment(group, place, mode, false);
}

void forgetPlace(Formation* formation) {
    if (Facility* place = formation->place) {
        if (place->garrison == formation) place->garrison = nullptr;
        if (place->besieger == formation) place->besieger = nullptr;
    }
    formation->place = nullptr;
    formation->attachment = AttachedNone;
}
