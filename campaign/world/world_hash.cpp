// The digest of a whole world, for comparing two machines, a save with its load, or two runs.
#include "campaign/digest.h"
#include "campaign/world/campaign_world.h"

namespace {

void hashPlaceLinks(Digest& d, const CampaignWorld& world, const Formation* f) {
    for (; f; f = f->nextSibling) {
        d.u32(uint32_t(world.places.indexOf(f->place)) | uint32_t(f->savedPlace) << 16);
        if (f->aiState)
            d.u32(uint32_t(world.places.indexOf(f->aiState->target)) | uint32_t(f->aiState->savedTarget) << 16);
        hashPlaceLinks(d, world, f->firstChild);
    }
}

void hashPlace(Digest& d, const CampaignWorld& world, const Facility& p) {
    // The highlight under a player's pointer is no part of the world: linked machines differ there.
    d.u32(uint32_t(p.flags & ~MapItemSelected) | uint32_t(p.typeFlags) << 8 | uint32_t(p.stateId) << 24);
    d.point(p.position);
    d.text(p.placeName);
    d.u32(uint32_t(p.supplierId) | uint32_t(p.ownerByte) << 16 | uint32_t(p.reserve) << 24);
    d.u32(encodeUnitRef(world.sides, p.garrison));
    d.u32(encodeUnitRef(world.sides, p.besieger));
    d.u32(uint32_t(p.railStation) | uint32_t(p.trainsAvailable) << 8 | uint32_t(p.railLinkCount) << 16);
    d.u32(uint32_t(p.firstRailLink) | uint32_t(p.landing) << 16 | uint32_t(p.landingExtra) << 24);
    d.u32(uint32_t(p.productionBonus) | uint32_t(p.waterNode) << 8 | uint32_t(p.objectiveValue) << 24);
    if (const auto* city = dynamic_cast<const City*>(&p)) {
        for (uint16_t a : city->cityStores.amount) d.u32(a);
        d.u32(city->production);
    }
}

} // namespace

uint64_t worldHash(const CampaignWorld& world) {
    Digest d;
    d.u64(sideListHash(world.sides));
    for (const Formation* root = world.sides.first; root; root = root->nextSibling)
        hashPlaceLinks(d, world, root->firstChild);

    d.u32(world.places.count());
    for (const auto& place : world.places) {
        d.u32(place ? 1 : 0);
        if (place) hashPlace(d, world, *place);
    }
    d.u32(uint32_t(world.railLinks.size()));
    for (uint16_t id : world.railLinks) d.u32(id);
    d.u32(world.states.count());
    for (const auto& state : world.states) {
        d.u32(state ? 1 : 0);
        if (!state) continue;
        d.text(state->name);
        d.text(state->shortName);
        d.point(state->position);
        d.u32(uint32_t(state->recordByte) | uint32_t(state->nextRegimentNumber) << 8);
    }

    d.u32(uint32_t(world.terrain.width()) | uint32_t(world.terrain.height()) << 16);
    d.bytes(world.terrain.codedData().data(), world.terrain.codedData().size());

    for (const BuildOrder* o = world.buildQueue.first(); o; o = o->next.get()) {
        d.u32(uint32_t(o->kind) | uint32_t(o->daysLeft) << 8 | uint32_t(o->amount) << 16);
        d.u32(world.places.indexOf(o->place));
    }
    d.u32(0xFFFFFFFF);

    const WaterNetwork& water = world.waterNetwork;
    d.u32(water.nodeCount());
    for (const auto& node : water.nodes) {
        if (!node) continue;
        d.point(node->position);
        d.bytes(node->ships.ships, sizeof node->ships.ships);
        d.u32(uint32_t(node->owner) | uint32_t(node->waterType) << 8 | uint32_t(node->flags) << 16);
        d.u32(uint32_t(node->linkCount) | uint32_t(node->firstLink) << 8);
        d.u32(uint32_t(node->portCount) | uint32_t(node->firstPort) << 8);
        d.u32(uint32_t(node->fleets.size()));
        for (const auto& fleet : node->fleets) {
            d.bytes(fleet->ships.ships, sizeof fleet->ships.ships);
            d.u32(uint32_t(fleet->side) | uint32_t(fleet->to) << 8);
            d.u32(uint32_t(fleet->from) | uint32_t(fleet->hop) << 16);
            d.u32(uint32_t(fleet->due.day) | uint32_t(fleet->due.timeOfDay) << 16);
        }
    }
    for (uint16_t id : water.links) d.u32(id);
    for (uint16_t id : water.ports) d.u32(id);
    for (const auto& t : water.transports) {
        d.u32(uint32_t(t->atNode) | uint32_t(t->nextNode) << 16);
        d.u32(uint32_t(t->destination) | uint32_t(t->side) << 16 | uint32_t(t->landing) << 24);
        d.u32(uint32_t(t->due.day) | uint32_t(t->due.timeOfDay) << 16);
        d.u32(t->due.timeOfDay);
    }
    for (const auto& t : world.railNetwork.trains) {
        d.u32(uint32_t(t->home) | uint32_t(t->from) << 16);
        d.u32(uint32_t(t->to) | uint32_t(t->side) << 16 | uint32_t(t->moving) << 24);
        d.u32(uint32_t(t->room));
        d.u32(uint32_t(t->due.day) | uint32_t(t->units.size()) << 16);
        d.u32(t->due.timeOfDay);
    }
    for (const auto& r : world.railNetwork.requests) d.u32(uint32_t(r->from) | uint32_t(r->hop) << 16);

    for (const Encounter* e = world.encounters.first(); e; e = e->next.get()) {
        d.point(e->point);
        d.u32(uint32_t(e->when.day) | uint32_t(e->kind) << 16);
        d.u32(e->when.timeOfDay);
        for (const EncounterParticipant* p = e->firstParticipant.get(); p; p = p->next.get()) {
            d.u32(encodeUnitRef(world.sides, p->formation));
            d.u32(uint32_t(p->joined.day));
            d.u32(p->joined.timeOfDay);
        }
        d.u32(0xFFFFFFFF);
    }
    return d.value;
}
