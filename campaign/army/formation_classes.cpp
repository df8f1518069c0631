#include "campaign/army/formation_classes.h"

#include <algorithm>

#include "campaign/army/side_list.h"
#include "campaign/army/strength_summary.h"
#include "framework/files/language.h"
#include "data/texts/names.h"

namespace {

constexpr const char* NoCommanderName = "Nobody";
constexpr const char* UnnamedRegiment = "Un-named Regiment";

// Construction of a new child by createChild: at the point, both orders holding there.
template <class Child>
Child* newChildAt(Formation* parent, MapPoint point) {
    auto* child = new Child;
    child->position = point;
    child->waypoint = point;
    child->currentOrder.set(OrderHold, TransportRoad, point);
    child->destinationOrder.set(OrderHold, TransportRoad, point);
    parent->appendChild(child);
    return child;
}

const char* nameOfCommander(const Formation* f) {
    return f->commander && !f->commander->name.empty() ? f->commander->name.c_str() : NoCommanderName;
}

// The short name, with ", " and the parent's short name after it when asked and there is one.
const char* withParentName(const Formation* f, const char* shortName, bool addParent) {
    const char* parentName = addParent && f->parent ? f->parent->name(false) : nullptr;
    return parentName ? generatedName("%s, %s", shortName, parentName) : generatedName("%s", shortName);
}

// The kind of troops of a regiment type; a class beyond the arm's texts takes the last one.
const char* classText(uint8_t type) {
    uint8_t kind = uint8_t((type & RegimentClassMask) >> RegimentClassShift);
    switch (armIndex(type)) {
    case ArmCavalry: return getString(int16_t(texts::CavalryClass + std::min<int>(kind, texts::CavalryClassCount - 1)));
    case ArmArtillery: return getString(int16_t(texts::ArtilleryClass + std::min<int>(kind, texts::ArtilleryClassCount - 1)));
    default: return getString(int16_t(texts::InfantryClass + std::min<int>(kind, texts::InfantryClassCount - 1)));
    }
}

} // namespace

// --- SideRoot -------------------------------------------------------------------------------

SideRoot::SideRoot() : Formation(LevelSide) {}

SideRoot::~SideRoot() { SideList::deleteTree(firstUnassigned); }

Formation* SideRoot::createChild(MapPoint point, const char* name) {
    Army* army = newChildAt<Army>(this, point);
    if (name) army->givenName = name;
    return army;
}

void SideRoot::addUnassignedGeneral(std::unique_ptr<General> general) {
    if (general) unassignedGenerals.push_back(std::move(general));
}

std::unique_ptr<General> SideRoot::removeUnassignedGeneral(const General* general) {
    for (auto it = unassignedGenerals.begin(); it != unassignedGenerals.end(); ++it) {
        if (it->get() != general) continue;
        std::unique_ptr<General> taken = std::move(*it);
        unassignedGenerals.erase(it);
        return taken;
    }
    return nullptr;
}

int SideRoot::unassignedGeneralIndex(const General* general) const {
    for (size_t i = 0; i < unassignedGenerals.size(); ++i)
        if (unassignedGenerals[i].get() == general) return int(i);
    return -1;
}

void SideRoot::addUnassignedUnit(Formation* unit) { appendToChain(firstUnassigned, unit); }

bool SideRoot::removeUnassignedUnit(Formation* unit) {
    Formation** link = &firstUnassigned;
    while (*link && *link != unit) link = &(*link)->nextSibling;
    if (!*link) return false;
    *link = unit->nextSibling;
    unit->nextSibling = nullptr;
    unit->flags &= uint8_t(~FormationSeparated);
    return true;
}

int SideRoot::unassignedUnitCount() const {
    int n = 0;
    for (const Formation* u = firstUnassigned; u; u = u->nextSibling) ++n;
    return n;
}

int SideRoot::unassignedUnitIndex(const Formation* unit) const { return chainIndex(firstUnassigned, unit); }

Formation* SideRoot::unassignedUnitAt(int index) const { return chainAt(firstUnassigned, index); }

void SideRoot::clearSeparatedMarks() {
    for (Formation* u = firstUnassigned; u; u = u->nextSibling) u->flags &= uint8_t(~FormationSeparated);
    for (auto& g : unassignedGenerals) g->flags &= uint8_t(~GeneralUnassignedToday);
}

// --- Army, Corps, Division, Brigade ------------------------------------------------------------

Army::Army() : Formation(LevelArmy) {}

Formation* Army::createChild(MapPoint point, const char*) { return newChildAt<Corps>(this, point); }

const char* Army::name(bool) const {
    if (!givenName.empty()) return givenName.c_str();
    int n = siblingIndex() + 1;
    if (side() == 1) return generatedName("%s Army", numberText(n));
    return generatedName("%d%s Army", n, ordinalSuffix(n));
}

Corps::Corps() : Formation(LevelCorps) {}

Formation* Corps::createChild(MapPoint point, const char*) { return newChildAt<Division>(this, point); }

const char* Corps::name(bool longForm) const {
    int n = siblingIndex() + 1;
    char shortName[80];
    if (side() == 1)
        std::snprintf(shortName, sizeof shortName, "%s Corps", numberText(n));
    else
        std::snprintf(shortName, sizeof shortName, "%d%s Corps", n, ordinalSuffix(n));
    return withParentName(this, shortName, longForm);
}

Division::Division() : Formation(LevelDivision) {}

Formation* Division::createChild(MapPoint point, const char*) { return newChildAt<Brigade>(this, point); }

const char* Division::name(bool longForm) const {
    if (side() != 1) return generatedName("%s's Division", nameOfCommander(this));
    int n = siblingIndex() + 1;
    char shortName[80];
    std::snprintf(shortName, sizeof shortName, "%d%s Division", n, ordinalSuffix(n));
    return withParentName(this, shortName, longForm);
}

Brigade::Brigade() : Formation(LevelBrigade) {}

Formation* Brigade::createChild(MapPoint point, const char* name) {
    auto* regiment = new Regiment;
    regiment->position = point;
    regiment->regimentName = name ? name : UnnamedRegiment;
    appendChild(regiment);
    return regiment;
}

const char* Brigade::name(bool longForm) const {
    char shortName[80];
    if (side() == 1) {
        int n = siblingIndex() + 1;
        std::snprintf(shortName, sizeof shortName, "%d%s Brigade", n, ordinalSuffix(n));
    } else {
        std::snprintf(shortName, sizeof shortName, "%s's Brigade", nameOfCommander(this));
    }
    return withParentName(this, shortName, longForm);
}

// --- Regiment ---------------------------------------------------------------------------------

Regiment::Regiment() : Formation(LevelRegiment) {}

std::unique_ptr<Regiment> Regiment::constructAt(MapPoint point, const char* name, uint8_t type) {
    auto regiment = std::make_unique<Regiment>();
    regiment->position = point;
    regiment->waypoint = point;
    regiment->currentOrder.set(OrderHold, TransportRoad, point);
    regiment->destinationOrder.set(OrderHold, TransportRoad, point);
    if (name) regiment->regimentName = name;
    regiment->type = type;
    return regiment;
}

const char* Regiment::name(bool longForm) const {
    const char* own = regimentName.empty() ? UnnamedRegiment : regimentName.c_str();
    if (!longForm) return own;
    return generatedName("%s %s Regiment", own, classText(type));
}

void Regiment::setStrength(const StrengthSummary& summary) {
    menPresent = uint16_t(std::min<uint32_t>(summary.men, 0xFFFF));
    menAbsent = uint16_t(std::min<uint32_t>(summary.absent, 0xFFFF));
    menKilled = uint16_t(std::min<uint32_t>(summary.killed, 0xFFFF));
    fatigue = summary.fatigue;
    morale = summary.morale;
    supply = summary.supply;
    quality = summary.quality;
}

bool Regiment::battleUnitKind(BattleUnitKind& kind) const {
    switch (arm()) {
    case ArmInfantry:
    case ArmCavalry: kind = BattleUnitKind::Troop; return true;
    case ArmArtillery:
        kind = BattleUnitKind::Battery;
        return this->kind() != 3;
    default: return false;
    }
}
