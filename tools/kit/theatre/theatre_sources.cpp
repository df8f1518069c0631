#include "tools/kit/theatre/theatre_sources.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "tools/kit/theatre/source_table.h"

namespace kit {

using theatre_text::SourceError;
using theatre_text::SourceLine;
using theatre_text::parseDegrees;
using theatre_text::parseInteger;
using theatre_text::parseOwner;
using theatre_text::readSourceLines;

namespace {

constexpr double EarthRadiusKm = 6371.0;

template <class T>
int indexByName(const std::vector<T>& items, const std::string& name) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return int(i);
    return NoIndex;
}

template <class T>
void requireUnique(const SourceLine& line, const std::vector<T>& items, const std::string& name, const char* what) {
    if (indexByName(items, name) != NoIndex) line.fail(std::string(what) + " \"" + name + "\" is listed twice");
}

// "-" (at the state's position) or "LATITUDE LONGITUDE".
StateSource::LabelPoint parseLabelPoint(const SourceLine& line, const std::string& text, bool onMap) {
    StateSource::LabelPoint point;
    if (text == "-") return point;
    if (!onMap) line.fail("a state outside the theatre has no label");
    std::istringstream words(text);
    std::string latitude, longitude, more;
    if (!(words >> latitude >> longitude) || (words >> more)) line.fail("a label is - or LATITUDE LONGITUDE, not \"" + text + "\"");
    point.given = true;
    point.latitude = parseDegrees(line, latitude, 90, "label latitude");
    point.longitude = parseDegrees(line, longitude, 180, "label longitude");
    return point;
}

std::vector<StateSource> parseStates(const std::string& path) {
    std::vector<StateSource> states;
    for (const SourceLine& line : readSourceLines(path)) {
        line.expectFields(7, 9, "NAME | SHORT | OWNER | LATITUDE | LONGITUDE | MAP | CAPITAL [| LABEL [| WHOLE-MAP LABEL]]");
        StateSource state;
        state.name = line.field(0, "name");
        requireUnique(line, states, state.name, "state");
        const std::string& shortName = line.field(1, "short name");
        if (shortName != "-") state.shortName = shortName;
        state.owner = parseOwner(line, line.field(2, "owner"));
        state.latitude = parseDegrees(line, line.field(3, "latitude"), 90, "latitude");
        state.longitude = parseDegrees(line, line.field(4, "longitude"), 180, "longitude");
        const std::string& map = line.field(5, "map");
        if (map != "on" && map != "off") line.fail("map must be on or off");
        state.onMap = map == "on";
        const std::string& capital = line.field(6, "capital");
        if (capital != "-") state.capitalName = capital;
        if (!state.onMap && !state.capitalName.empty()) line.fail("a state outside the theatre has no capital in it");
        if (line.fields.size() > 7) state.label = parseLabelPoint(line, line.fields[7], state.onMap);
        if (line.fields.size() > 8) state.wholeMapLabel = parseLabelPoint(line, line.fields[8], state.onMap);
        if (state.name.size() > 255 || state.shortName.size() > 255) line.fail("a name longer than 255 bytes");
        states.push_back(state);
        if (states.size() > MaxStates) line.fail("more states than a place's state byte can name");
    }
    return states;
}

PlaceKind parseKind(const SourceLine& line, const std::string& text) {
    static const std::map<std::string, PlaceKind> kinds = {
        {"capital", PlaceKind::Capital}, {"city", PlaceKind::City},         {"town", PlaceKind::Town},
        {"fort", PlaceKind::Fort},       {"junction", PlaceKind::Junction}, {"landing", PlaceKind::Landing},
        {"camp", PlaceKind::Camp}};
    auto found = kinds.find(text);
    if (found == kinds.end()) line.fail("kind must be capital, city, town, fort, junction, landing or camp");
    return found->second;
}

uint16_t parseWorks(const SourceLine& line, const std::string& text) {
    if (text == "-") return 0;
    static const std::map<std::string, uint16_t> works = {{"camp", WorksCamp},
                                                          {"workshops", WorksWorkshops},
                                                          {"factory", WorksFactory},
                                                          {"hospital", WorksHospital},
                                                          {"arsenal", WorksArsenal}};
    uint16_t flags = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t space = text.find(' ', start);
        std::string word = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
        start = space == std::string::npos ? text.size() : space + 1;
        if (word.empty()) continue;
        auto found = works.find(word);
        if (found == works.end()) line.fail("works are camp, workshops, factory, hospital or arsenal, not \"" + word + "\"");
        flags |= found->second;
    }
    return flags;
}

void parseProduction(const SourceLine& line, const std::string& text, PlaceSource& place) {
    if (!isCityKind(place.kind)) {
        if (text != "-") line.fail("only a capital, city or town produces");
        return;
    }
    static const char* kinds[] = {"trade", "farm", "industry", "mixed"};
    size_t space = text.find(' ');
    std::string kind = text.substr(0, space);
    for (uint8_t k = 0; k < 4; ++k) {
        if (kind != kinds[k]) continue;
        if (space == std::string::npos) line.fail("production needs a level");
        place.productionKind = k;
        place.productionLevel = uint8_t(parseInteger(line, text.substr(space + 1), 0, MaxProductionLevelValue,
                                                     "the production level"));
        return;
    }
    line.fail("production must be trade, farm, industry or mixed and a level");
}

std::vector<PlaceSource> parsePlaces(const std::string& path, const std::vector<StateSource>& states,
                                     std::vector<std::string>& waterNames) {
    std::vector<PlaceSource> places;
    for (const SourceLine& line : readSourceLines(path)) {
        line.expectFields(12, 12,
                          "NAME | STATE | LATITUDE | LONGITUDE | KIND | OWNER | FORT | PRODUCTION | STATION | "
                          "VALUE | WATER | WORKS");
        PlaceSource place;
        place.name = line.field(0, "name");
        if (place.name.size() > 255) line.fail("a name longer than 255 bytes");
        requireUnique(line, places, place.name, "place");
        place.state = indexByName(states, line.field(1, "state"));
        if (place.state == NoIndex) line.fail("no state \"" + line.fields[1] + "\" in the states");
        if (!states[size_t(place.state)].onMap) line.fail("a place in a state outside the theatre");
        place.latitude = parseDegrees(line, line.field(2, "latitude"), 90, "latitude");
        place.longitude = parseDegrees(line, line.field(3, "longitude"), 180, "longitude");
        place.kind = parseKind(line, line.field(4, "kind"));
        const std::string& owner = line.field(5, "owner");
        place.owner = owner == "-" ? states[size_t(place.state)].owner : parseOwner(line, owner);
        place.fortification = uint8_t(parseInteger(line, line.field(6, "fortification"), 0, MaxFortificationLevel,
                                                   "the fortification level"));
        parseProduction(line, line.field(7, "production"), place);
        place.station = uint8_t(parseInteger(line, line.field(8, "station"), 0, MaxStationNumber, "the station"));
        place.objectiveValue = uint8_t(parseInteger(line, line.field(9, "value"), 0, 255, "the objective value"));
        const std::string& water = line.field(10, "water");
        waterNames.push_back(water == "-" ? std::string() : water);
        place.works = parseWorks(line, line.field(11, "works"));
        places.push_back(place);
        if (places.size() > MaxPlaces) line.fail("more places than a place id can name");
    }
    return places;
}

std::vector<RailLine> parseRailways(const std::string& path, const std::vector<PlaceSource>& places) {
    std::vector<RailLine> lines;
    for (const SourceLine& line : readSourceLines(path)) {
        if (line.fields.size() < 3) line.fail("expected COMPANY | PLACE | PLACE ...");
        RailLine rail;
        rail.company = line.field(0, "company");
        for (size_t i = 1; i < line.fields.size(); ++i) {
            const std::string& name = line.field(i, "place");
            int place = indexByName(places, name);
            if (place == NoIndex) line.fail("no place \"" + name + "\" in the places");
            if (!rail.places.empty() && rail.places.back() == place) line.fail("\"" + name + "\" twice in a row");
            rail.places.push_back(place);
        }
        lines.push_back(rail);
    }
    return lines;
}

uint8_t parseWater(const SourceLine& line, const std::string& text) {
    if (text == "harbour") return WaterHarbour;
    if (text == "sea") return WaterSea;
    if (text == "river") return WaterRiver;
    line.fail("water must be sea, river or harbour");
}

void parseWaters(const std::string& path, TheatreSources& sources) {
    std::vector<std::pair<SourceLine, std::vector<std::string>>> runs;
    for (const SourceLine& line : readSourceLines(path)) {
        const std::string& what = line.field(0, "node or link");
        if (what == "node") {
            line.expectFields(7, 7, "node | NAME | LATITUDE | LONGITUDE | WATER | OWNER | SHIPS");
            WaterNodeSource node;
            node.name = line.field(1, "name");
            requireUnique(line, sources.waterNodes, node.name, "water node");
            const std::string& latitude = line.field(2, "latitude");
            const std::string& longitude = line.field(3, "longitude");
            if (latitude == "-" || longitude == "-") {
                if (latitude != longitude) line.fail("both latitude and longitude, or \"-\" for both");
                int place = sources.placeIndex(node.name);
                if (place == NoIndex) line.fail("\"-\" places a node at a place, and there is no place \"" + node.name + "\"");
                node.latitude = sources.places[size_t(place)].latitude;
                node.longitude = sources.places[size_t(place)].longitude;
            } else {
                node.latitude = parseDegrees(line, latitude, 90, "latitude");
                node.longitude = parseDegrees(line, longitude, 180, "longitude");
            }
            node.water = parseWater(line, line.field(4, "water"));
            node.owner = parseOwner(line, line.field(5, "owner"));
            const std::string& ships = line.field(6, "ships");
            if (ships != "-") {
                unsigned char counts[4];
                theatre_text::parseRatings(line, ships, counts);
                for (int k = 0; k < 4; ++k) node.ships[size_t(k)] = counts[k];
            }
            sources.waterNodes.push_back(node);
            if (sources.waterNodes.size() > MaxWaterNodes) line.fail("more water nodes than a node index can name");
        } else if (what == "link") {
            if (line.fields.size() < 3) line.fail("expected link | NODE | NODE ...");
            runs.push_back({line, {line.fields.begin() + 1, line.fields.end()}});
        } else {
            line.fail("a line is a node or a link");
        }
    }
    std::set<std::pair<int, int>> seen;
    for (const auto& [line, names] : runs) {
        int previous = NoIndex;
        for (const std::string& name : names) {
            if (name.empty()) line.fail("missing node");
            int node = sources.waterNodeIndex(name);
            if (node == NoIndex) line.fail("no water node \"" + name + "\"");
            if (previous != NoIndex) {
                if (previous == node) line.fail("\"" + name + "\" twice in a row");
                if (!seen.insert({std::min(previous, node), std::max(previous, node)}).second)
                    line.fail("the link " + sources.waterNodes[size_t(previous)].name + " - " + name + " is listed twice");
                sources.waterLinks.push_back({previous, node});
            }
            previous = node;
        }
    }
}

std::vector<CensusCity> parseCensus(const std::string& path, const std::vector<StateSource>& states) {
    std::vector<CensusCity> census;
    for (const SourceLine& line : readSourceLines(path)) {
        line.expectFields(5, 5, "NAME | STATE | POPULATION | LATITUDE | LONGITUDE");
        CensusCity city;
        city.name = line.field(0, "name");
        city.state = line.field(1, "state");
        if (indexByName(states, city.state) == NoIndex) line.fail("no state \"" + city.state + "\" in the states");
        city.population = int(parseInteger(line, line.field(2, "population"), 10000, 10000000, "the population"));
        city.latitude = parseDegrees(line, line.field(3, "latitude"), 90, "latitude");
        city.longitude = parseDegrees(line, line.field(4, "longitude"), 180, "longitude");
        census.push_back(city);
    }
    return census;
}

int highestNumber(const FormationSource& formation, int state) {
    int best = formation.state == state ? formation.number : 0;
    for (const FormationSource& child : formation.children) best = std::max(best, highestNumber(child, state));
    return best;
}

void fillNextRegiments(TheatreSources& sources) {
    for (size_t s = 0; s < sources.states.size(); ++s) {
        int best = 0;
        for (const OrderOfBattleSource* side : {&sources.union1861, &sources.confederacy1861})
            for (const FormationSource& army : side->armies) best = std::max(best, highestNumber(army, int(s)));
        sources.states[s].nextRegiment = uint8_t(best + 1);
    }
}

template <class Read>
auto guarded(std::string& error, Read read) -> decltype(read()) {
    error.clear();
    try {
        return read();
    } catch (const SourceError& failure) {
        error = failure.what();
        return {};
    }
}

} // namespace

bool isCityKind(PlaceKind kind) {
    return kind == PlaceKind::Capital || kind == PlaceKind::City || kind == PlaceKind::Town;
}

int TheatreSources::stateIndex(const std::string& name) const { return indexByName(states, name); }
int TheatreSources::placeIndex(const std::string& name) const { return indexByName(places, name); }
int TheatreSources::waterNodeIndex(const std::string& name) const { return indexByName(waterNodes, name); }

std::vector<StateSource> readStateList(const std::string& path) { return parseStates(path); }

TheatreSources readTheatreSources(const std::string& folder, std::string& error) {
    return guarded(error, [&] {
        TheatreSources sources;
        sources.states = parseStates(folder + "/states.txt");
        std::vector<std::string> waterNames;
        const std::string placesPath = folder + "/places.txt";
        sources.places = parsePlaces(placesPath, sources.states, waterNames);
        for (StateSource& state : sources.states) {
            if (state.capitalName.empty()) continue;
            state.capital = sources.placeIndex(state.capitalName);
            if (state.capital == NoIndex || sources.places[size_t(state.capital)].kind != PlaceKind::Capital ||
                sources.states[size_t(sources.places[size_t(state.capital)].state)].name != state.name)
                throw SourceError(folder + "/states.txt: " + state.name + "'s capital " + state.capitalName +
                                  " is no capital of it in the places");
        }
        for (size_t p = 0; p < sources.places.size(); ++p)
            if (sources.places[p].kind == PlaceKind::Capital &&
                sources.states[size_t(sources.places[p].state)].capital != int(p))
                throw SourceError(placesPath + ": " + sources.places[p].name + " is a capital its state does not name");
        sources.railLines = parseRailways(folder + "/railways.txt", sources.places);
        parseWaters(folder + "/waters.txt", sources);
        for (size_t p = 0; p < sources.places.size(); ++p) {
            if (waterNames[p].empty()) continue;
            int node = sources.waterNodeIndex(waterNames[p]);
            if (node == NoIndex)
                throw SourceError(placesPath + ": " + sources.places[p].name + ": no water node \"" + waterNames[p] + "\"");
            sources.places[p].waterNode = node;
        }
        const auto waterLinksOf = waterAdjacency(sources);
        for (size_t n = 0; n < waterLinksOf.size(); ++n)
            if (waterLinksOf[n].size() > MaxLinksOfOne)
                throw SourceError(folder + "/waters.txt: " + sources.waterNodes[n].name + " has too many links");
        for (const auto& links : railAdjacency(sources))
            if (links.size() > MaxLinksOfOne) throw SourceError(folder + "/railways.txt: a place with too many links");
        for (const auto& ports : portsByNode(sources))
            if (ports.size() > MaxLinksOfOne) throw SourceError(placesPath + ": a water node with too many ports");
        std::string sideError;
        sources.union1861 = readOrderOfBattleSource(folder + "/union_1861.txt", sources, sideError);
        if (!sideError.empty()) throw SourceError(sideError);
        sources.confederacy1861 = readOrderOfBattleSource(folder + "/confederate_1861.txt", sources, sideError);
        if (!sideError.empty()) throw SourceError(sideError);
        if (sources.union1861.side != OwnerUsa || sources.confederacy1861.side != OwnerCsa)
            throw SourceError(folder + ": union_1861.txt is side usa, confederate_1861.txt side csa");
        fillNextRegiments(sources);
        sources.census = parseCensus(folder + "/census_1860.txt", sources.states);
        return sources;
    });
}

std::vector<std::vector<int>> railAdjacency(const TheatreSources& sources) {
    std::vector<std::vector<int>> links(sources.places.size());
    auto join = [&](int a, int b) {
        auto& run = links[size_t(a)];
        if (std::find(run.begin(), run.end(), b) == run.end()) run.push_back(b);
    };
    for (const RailLine& line : sources.railLines)
        for (size_t i = 1; i < line.places.size(); ++i) {
            join(line.places[i - 1], line.places[i]);
            join(line.places[i], line.places[i - 1]);
        }
    return links;
}

std::vector<std::vector<int>> waterAdjacency(const TheatreSources& sources) {
    std::vector<std::vector<int>> links(sources.waterNodes.size());
    for (const auto& link : sources.waterLinks) {
        links[size_t(link[0])].push_back(link[1]);
        links[size_t(link[1])].push_back(link[0]);
    }
    return links;
}

std::vector<std::vector<int>> portsByNode(const TheatreSources& sources) {
    std::vector<std::vector<int>> ports(sources.waterNodes.size());
    for (size_t p = 0; p < sources.places.size(); ++p)
        if (sources.places[p].waterNode != NoIndex) ports[size_t(sources.places[p].waterNode)].push_back(int(p));
    return ports;
}

double greatCircleKm(double latitude1, double longitude1, double latitude2, double longitude2) {
    const double toRadians = M_PI / 180.0;
    double phi1 = latitude1 * toRadians, phi2 = latitude2 * toRadians;
    double dPhi = phi2 - phi1, dLambda = (longitude2 - longitude1) * toRadians;
    double a = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
               std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
    return 2 * EarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

void collectRegiments(const FormationSource& formation, std::vector<const FormationSource*>& out) {
    if (formation.level == LevelRegiment) out.push_back(&formation);
    for (const FormationSource& child : formation.children) collectRegiments(child, out);
}

} // namespace kit
