#include "tools/scenario/theatre_world.h"

#include <exception>

#include "campaign/army/formation_classes.h"
#include "campaign/files/world_chunks.h"
#include "campaign/world/campaign_world.h"
#include "framework/core/error.h"
#include "framework/files/chunk_file.h"
#include "shell/options/game_options.h"
#include "tools/kit/geo/map_projection.h"
#include "tools/kit/theatre/theatre_statics.h"

namespace kit {

std::unique_ptr<General> generalOf(const GeneralSource& source, uint8_t side, uint8_t rank) {
    auto general = General::constructNamed(source.name.c_str(), side);
    general->setRank(rank);
    for (int i = 0; i < 4; ++i) general->ratings[i] = source.ratings[size_t(i)];
    return general;
}

void fillRegiment(Regiment& regiment, const FormationSource& source) {
    regiment.type = regimentType(source.arm, source.grade);
    regiment.menPresent = source.men;
    regiment.morale = source.morale;
    regiment.quality = source.experience;
}

namespace {

void addFormation(const FormationSource& source, Formation* parent, const CampaignWorld& world, uint8_t side) {
    const MapPoint at = world.places.at(uint16_t(source.place))->position;
    if (source.level == LevelRegiment) {
        fillRegiment(*static_cast<Regiment*>(parent->createChild(at, source.name.c_str())), source);
        return;
    }
    Formation* formation = parent->createChild(at, source.level == LevelArmy && !source.name.empty()
                                                       ? source.name.c_str()
                                                       : nullptr);
    if (source.hasCommander) {
        std::unique_ptr<General> general = generalOf(source.commander, side, source.level);
        general->unit = formation;
        formation->commander = std::move(general);
    }
    // A formation away from its parent holds where it stands on orders of its own; one with its
    // parent moves with it.
    if (parent->level != LevelSide && !(parent->position == at)) {
        formation->setOwnOrders(true);
        formation->setIndependent(true);
    }
    for (const FormationSource& child : source.children) addFormation(child, formation, world, side);
}

// Depth first, parents before children.
template <class Visit>
void walk(Formation* formation, Visit& visit) {
    for (Formation* f = formation; f; f = f->nextSibling) {
        visit(f);
        if (f->level < LevelBrigade) walk(f->firstChild, visit);
    }
}

} // namespace

void loadTheatreStatics(const ScenarioStatics& statics, CampaignWorld& world) {
    decodeStates(encodeStatesChunk(statics.states), world);
    decodePlaces(encodePlacesChunk(statics.places), world);
    decodeRailLinks(encodeRailChunk(statics.railLinks), world);
    decodeWaterStatics(encodeWaterChunk(statics), world);
    checkFixedLinks(world);
    world.linkPortsToWaterNodes();
}

void addOrderOfBattle(const OrderOfBattleSource& source, const CampaignWorld& world, SideList& sides) {
    auto* root = new SideRoot;
    root->sideNumber = source.side;
    sides.append(root);
    for (const FormationSource& army : source.armies) addFormation(army, root, world, source.side);
    for (const GeneralSource& general : source.unassigned)
        root->addUnassignedGeneral(generalOf(general, source.side, LevelBrigade));
}

void garrisonOwnPlaces(CampaignWorld& world) {
    std::vector<Formation*> holders(world.places.count(), nullptr);
    auto visit = [&](Formation* f) {
        if (!f->isIndependent()) return;
        for (uint16_t id = 0; id < world.places.count(); ++id) {
            Facility* place = world.places.at(id);
            if (!(place->position == f->position) || place->owner() != f->side()) continue;
            Formation*& holder = holders[id];
            if (!holder || f->level < holder->level) holder = f;
        }
    };
    for (SideRoot* root = world.sides.first ? static_cast<SideRoot*>(world.sides.first) : nullptr; root;
         root = static_cast<SideRoot*>(root->nextSibling))
        walk(root->firstChild, visit);
    for (uint16_t id = 0; id < world.places.count(); ++id)
        if (holders[id]) attachToPlace(world.places.at(id), holders[id], AttachedGarrison);
}

void buildTheatreWorld(const TheatreSources& sources, const ScenarioStatics& statics, CampaignWorld& world) {
    loadTheatreStatics(statics, world);
    addOrderOfBattle(sources.union1861, world, world.sides);
    addOrderOfBattle(sources.confederacy1861, world, world.sides);
    garrisonOwnPlaces(world);
}

bool makeTheatreScenario(const std::string& campaignFolder, const std::string& projectionFile,
                         const std::string& path, std::string& error) {
    error.clear();
    geo::MapProjection projection;
    if (!geo::readProjection(projectionFile, projection, error)) return false;
    const TheatreSources sources = readTheatreSources(campaignFolder, error);
    if (!error.empty()) return false;
    const ScenarioStatics statics = theatreStatics(sources, projection);
    // The scenario carries no computer-opponent records: a one-player campaign makes its own.
    GameOptions twoPlayers;
    twoPlayers.players = 2;
    GameOptions* const previous = gameOptions;
    gameOptions = &twoPlayers;
    try {
        CampaignWorld world;
        buildTheatreWorld(sources, statics, world);
        ChunkWriter writer(path.c_str(), CampaignScenarioFile, ScenarioDescription, 0, ScenarioCapacity);
        writeScenarioStatics(writer, statics);
        writeScenarioWorldChunks(writer, world);
        writer.close();
    } catch (const Error& e) {
        error = path + ": " + (e.message() ? e.message() : "cannot be written");
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
    }
    gameOptions = previous;
    return error.empty();
}

} // namespace kit
