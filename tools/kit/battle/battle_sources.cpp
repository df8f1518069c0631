#include "tools/kit/battle/battle_sources.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "tools/kit/theatre/order_of_battle_lines.h"
#include "tools/kit/theatre/source_table.h"

namespace kit::battle {

using theatre_text::SourceError;
using theatre_text::SourceLine;
using theatre_text::parseInteger;
using theatre_text::readSourceLines;

const std::array<GroundKind, 15> groundKinds = {{
    {"woods", 65},   {"open woods", 66}, {"thicket", 67}, {"rocky woods", 68}, {"grass", 69},
    {"ploughed", 70}, {"wheat", 71},      {"meadow", 72},  {"pasture", 73},     {"orchard", 74},
    {"pond", 75},    {"marsh", 76},      {"rough", 77},   {"corn", 78},        {"stubble", 79},
}};

uint8_t groundCode(const std::string& word) {
    for (const GroundKind& k : groundKinds)
        if (word == k.word) return k.code;
    return 0;
}

const char* groundWord(uint8_t code) {
    for (const GroundKind& k : groundKinds)
        if (code == k.code) return k.word;
    return "yard";
}

const Landmark* BattleSource::landmark(const std::string& name) const {
    for (const Landmark& l : landmarks)
        if (l.name == name) return &l;
    return nullptr;
}

int parseClock(const std::string& text) {
    if (text.size() != 5 || text[2] != ':') return -1;
    for (size_t i : {0u, 1u, 3u, 4u})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    const int hours = std::atoi(text.substr(0, 2).c_str()), minutes = std::atoi(text.substr(3, 2).c_str());
    if (hours > 23 || minutes > 59) return -1;
    return hours * 60 + minutes;
}

int parseCompass(const std::string& text) {
    static const char* const points[16] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                           "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    for (int i = 0; i < 16; ++i)
        if (text == points[i]) return i * 45 / 2;
    if (text.empty() || text.size() > 3) return -1;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    const int degrees = std::atoi(text.c_str());
    return degrees < 360 ? degrees : -1;
}

namespace {

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t first = part.find_first_not_of(' '), last = part.find_last_not_of(' ');
        parts.push_back(first == std::string::npos ? std::string() : part.substr(first, last - first + 1));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

// The points of a line: its fields from the index on (a long line goes on in lines that start
// with "|"), each a run of points separated by commas.
std::string pointFields(const SourceLine& line, size_t first, const char* what) {
    std::string out;
    for (size_t i = first; i < line.fields.size(); ++i) {
        std::string part = line.fields[i];
        while (!part.empty() && (part.back() == ',' || part.back() == ' ')) part.pop_back();
        if (part.empty()) continue;
        if (!out.empty()) out += ", ";
        out += part;
    }
    if (out.empty()) line.fail(std::string("missing ") + what);
    return out;
}

int yards(const SourceLine& line, const std::string& text, const char* what) {
    return int(parseInteger(line, text, -FarthestYards, FarthestYards, what));
}

class Reader {
public:
    explicit Reader(BattleSource& battle) : b(battle) {}

    // "X Y", a landmark's name, or "NAME + X Y" (yards from the landmark).
    Spot spot(const SourceLine& line, const std::string& text) const {
        const std::vector<std::string> w = words(text);
        if (w.size() == 2 && looksNumeric(w[0]) && looksNumeric(w[1]))
            return {yards(line, w[0], "yards east"), yards(line, w[1], "yards south")};
        std::string name = text;
        Spot offset;
        const size_t plus = text.rfind(" + ");
        if (plus != std::string::npos) {
            const std::vector<std::string> o = words(text.substr(plus + 3));
            if (o.size() != 2) line.fail("an offset from a landmark is \"NAME + X Y\", not \"" + text + "\"");
            offset = {yards(line, o[0], "yards east"), yards(line, o[1], "yards south")};
            name = text.substr(0, plus);
        }
        const Landmark* l = b.landmark(name);
        if (!l) line.fail("no landmark \"" + name + "\" on the field");
        const Spot at{l->at.x + offset.x, l->at.z + offset.z};
        if (std::abs(at.x) > FarthestYards || std::abs(at.z) > FarthestYards) line.fail("\"" + text + "\" lies too far off the field");
        return at;
    }

    std::vector<Spot> spots(const SourceLine& line, const std::string& text, size_t least, const char* what) const {
        std::vector<Spot> out;
        for (const std::string& part : splitCommas(text)) {
            if (part.empty()) line.fail(std::string("an empty point in the ") + what);
            out.push_back(spot(line, part));
        }
        if (out.size() < least) line.fail(std::string("the ") + what + " needs at least " + std::to_string(least) + " points");
        return out;
    }

    std::vector<HeightSpot> heightSpots(const SourceLine& line, const std::string& text) const {
        std::vector<HeightSpot> out;
        for (const std::string& part : splitCommas(text)) {
            const std::vector<std::string> w = words(part);
            if (w.size() != 3) line.fail("a point of heights is \"X Y FEET\", not \"" + part + "\"");
            out.push_back({{yards(line, w[0], "yards east"), yards(line, w[1], "yards south")}, feet(line, w[2])});
        }
        if (out.size() < 2) line.fail("a line of heights needs at least 2 points");
        return out;
    }

    int feet(const SourceLine& line, const std::string& text) const {
        const int f = int(parseInteger(line, text, -100, 5000, "feet"));
        if (f < b.baseFeet) line.fail("a height of " + text + " feet lies below the field's step 0 (" + std::to_string(b.baseFeet) + ")");
        return f;
    }

    void name(const SourceLine& line, const std::string& text, std::set<std::string>& seen, const char* what) {
        if (text.size() > 60) line.fail("a name longer than 60 characters");
        if (!seen.insert(text).second) line.fail(std::string(what) + " \"" + text + "\" is named twice");
    }

    static bool looksNumeric(const std::string& w) {
        size_t i = (w[0] == '-' || w[0] == '+') ? 1 : 0;
        if (i == w.size()) return false;
        for (; i < w.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(w[i]))) return false;
        return true;
    }

    void landmarkLine(const SourceLine& line) {
        const std::string& what = line.fields[0];
        if (what == "landmark") {
            line.expectFields(3, 3, "landmark | NAME | X Y");
            const std::string& n = line.field(1, "name");
            name(line, n, landmarkNames, "a landmark");
            b.landmarks.push_back({n, spot(line, line.field(2, "place")), line.number});
        } else if (what == "building") {
            line.expectFields(5, 5, "building | KIND | NAME | X Y | FACING");
            static const std::map<std::string, BuildingKind> kinds = {
                {"farm", BuildingKind::Farm},   {"house", BuildingKind::House}, {"church", BuildingKind::Church},
                {"shed", BuildingKind::Shed},   {"cabin", BuildingKind::Cabin}, {"mill", BuildingKind::Mill}};
            const auto kind = kinds.find(line.field(1, "kind"));
            if (kind == kinds.end()) line.fail("a building is a farm, house, church, shed, cabin or mill");
            Building building;
            building.kind = kind->second;
            building.name = line.field(2, "name");
            name(line, building.name, landmarkNames, "a landmark");
            building.at = spot(line, line.field(3, "place"));
            inField(line, building.at, "a building");
            building.facing = parseCompass(line.field(4, "facing"));
            if (building.facing < 0) line.fail("a facing is a compass point (N, NNE ... NNW) or 0 to 359 degrees");
            b.buildings.push_back(building);
            b.landmarks.push_back({building.name, building.at, line.number});
        }
    }

    static void inField(const SourceLine& line, Spot at, const char* what) {
        if (std::abs(at.x) >= HalfFieldYards || std::abs(at.z) >= HalfFieldYards)
            line.fail(std::string(what) + " at " + std::to_string(at.x) + " " + std::to_string(at.z) +
                      " lies off the field (within " + std::to_string(HalfFieldYards) + " yards of its centre)");
    }

    void featureLine(const SourceLine& line) {
        const std::string& what = line.fields[0];
        if (what == "landmark" || what == "building") return;
        if (what == "hill") {
            line.expectFields(5, 6, "hill | NAME | X Y | SUMMIT FEET | RADIUS YARDS [| FOOT FEET]");
            Hill h;
            h.name = line.field(1, "name");
            name(line, h.name, featureNames, "a feature");
            h.at = spot(line, line.field(2, "place"));
            h.summitFeet = feet(line, line.field(3, "summit"));
            h.radiusYards = int(parseInteger(line, line.field(4, "radius"), 30, 3000, "the radius"));
            if (line.fields.size() == 6) {
                h.footFeet = feet(line, line.field(5, "foot"));
                if (h.footFeet > h.summitFeet) line.fail("a hill's foot lies above its summit");
            }
            b.hills.push_back(h);
        } else if (what == "ridge") {
            line.expectFields(3, 1000, "ridge | NAME | X Y FEET, X Y FEET ...");
            HeightLine h;
            h.name = line.field(1, "name");
            name(line, h.name, featureNames, "a feature");
            h.points = heightSpots(line, pointFields(line, 2, "points"));
            b.heightLines.push_back(h);
        } else if (what == "stream" || what == "run") {
            Stream s;
            s.water = what == "stream";
            if (s.water) {
                line.expectFields(4, 1000, "stream | NAME | WIDTH YARDS | X Y FEET, X Y FEET ...");
                s.widthYards = int(parseInteger(line, line.field(2, "width"), 1, 1000, "the width"));
            } else {
                line.expectFields(3, 1000, "run | NAME | X Y FEET, X Y FEET ...");
            }
            s.name = line.field(1, "name");
            name(line, s.name, featureNames, "a feature");
            s.points = heightSpots(line, pointFields(line, s.water ? 3 : 2, "points"));
            b.streams.push_back(s);
        } else if (what == "road" || what == "railway" || what == "wall" || what == "fence") {
            line.expectFields(3, 1000, "LINE | NAME | POINT, POINT ...");
            Polyline p;
            p.kind = what == "road" ? LineKind::Road : what == "railway" ? LineKind::Railway : what == "wall" ? LineKind::Wall : LineKind::Fence;
            p.name = line.field(1, "name");
            name(line, p.name, featureNames, "a feature");
            p.points = spots(line, pointFields(line, 2, "points"), 2, "line");
            b.lines.push_back(p);
        } else if (what == "area") {
            line.expectFields(4, 1000, "area | KIND | NAME | POINT, POINT ...");
            Area a;
            a.code = groundCode(line.field(1, "kind"));
            if (!a.code) {
                std::string known;
                for (const GroundKind& k : groundKinds) known += std::string(known.empty() ? "" : ", ") + k.word;
                line.fail("no ground \"" + line.fields[1] + "\" (" + known + ")");
            }
            a.name = line.field(2, "name");
            if (a.name != "-") name(line, a.name, featureNames, "a feature");
            a.polygon = spots(line, pointFields(line, 3, "outline"), 3, "outline");
            b.areas.push_back(a);
        } else if (what == "town") {
            line.expectFields(3, 1000, "town | NAME | POINT, POINT ...");
            Town t;
            t.name = line.field(1, "name");
            name(line, t.name, featureNames, "a feature");
            t.polygon = spots(line, pointFields(line, 2, "outline"), 3, "outline");
            b.towns.push_back(t);
        } else {
            line.fail("a line of the field is landmark, building, hill, ridge, stream, run, road, railway, wall, "
                      "fence, area or town");
        }
    }

    void battleLine(const SourceLine& line, std::set<std::string>& seen) {
        const std::string& what = line.field(0, "what");
        if (what != "total" && !seen.insert(what).second) line.fail(what + " is given twice");
        if (what == "name") {
            line.expectFields(2, 2, "name | NAME");
            b.name = line.field(1, "name");
            if (b.name.size() > 40) line.fail("a battle's name longer than 40 characters");
        } else if (what == "file") {
            line.expectFields(2, 2, "file | NAME (up to 8 capitals and digits)");
            b.fileName = line.field(1, "file");
            if (b.fileName.size() > 8) line.fail("a file name of more than 8 characters");
            for (char c : b.fileName)
                if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)))
                    line.fail("a file name of capitals and digits only");
        } else if (what == "date") {
            line.expectFields(2, 2, "date | YYYY-MM-DD");
            const std::string& d = line.field(1, "date");
            if (d.size() != 10 || d[4] != '-' || d[7] != '-') line.fail("a date is YYYY-MM-DD");
            b.year = int(parseInteger(line, d.substr(0, 4), 1861, 1865, "the year"));
            b.month = int(parseInteger(line, d.substr(5, 2), 1, 12, "the month"));
            b.day = int(parseInteger(line, d.substr(8, 2), 1, 31, "the day"));
        } else if (what == "start") {
            line.expectFields(2, 2, "start | HH:MM");
            b.startMinutes = parseClock(line.field(1, "time"));
            if (b.startMinutes < 0) line.fail("a time is HH:MM");
            if (b.startMinutes >= NightfallMinutes) line.fail("the battle starts at or after 20:00, when it ends");
        } else if (what == "heights") {
            line.expectFields(3, 3, "heights | BASE FEET | FEET A STEP");
            b.baseFeet = int(parseInteger(line, line.field(1, "base"), -100, 5000, "the base"));
            b.feetPerStep = int(parseInteger(line, line.field(2, "scale"), 1, 50, "feet a step"));
        } else if (what == "ground") {
            line.expectFields(2, 2, "ground | KIND");
            b.fill = groundCode(line.field(1, "kind"));
            if (!b.fill || b.fill == 75) line.fail("the field's ground is a kind of dry ground");
        } else if (what == "total") {
            line.expectFields(4, 4, "total | usa or csa | MEN | SOURCE");
            const uint8_t side = theatre_text::parseOwner(line, line.field(1, "side"));
            if (side == OwnerNone) line.fail("a total is of usa or csa");
            SideTotal& t = b.totals[side - 1];
            if (t.men) line.fail("that side's total is given twice");
            t.men = int(parseInteger(line, line.field(2, "men"), 1, 500000, "men"));
            t.source = line.field(3, "source");
        } else {
            line.fail("a line of the battle is name, file, date, start, heights, ground or total");
        }
    }

    // PLACE, FACING and ORDER of a formation line.
    void placement(const SourceLine& line, FormationSource& unit, const FormationSource* parent) {
        Placement p;
        p.line = line.number;
        const std::string& place = line.field(2, "place");
        if (place == "-") {
            if (!parent) line.fail("an army needs a place on the field");
        } else if (place.rfind("arrives ", 0) == 0) {
            const std::vector<std::string> w = words(place);
            if (w.size() < 4 || w[2] != "at") line.fail("an arrival is \"arrives HH:MM at POINT\"");
            p.place.kind = BattlePlace::Arrives;
            p.place.arrivalMinutes = parseClock(w[1]);
            if (p.place.arrivalMinutes < 0) line.fail("a time is HH:MM");
            if (p.place.arrivalMinutes <= b.startMinutes || p.place.arrivalMinutes >= NightfallMinutes)
                line.fail("an arrival falls after the start and before 20:00");
            p.place.at = spot(line, place.substr(place.find(" at ") + 4));
            const int edge = std::max(std::abs(p.place.at.x), std::abs(p.place.at.z));
            if (edge > HalfFieldYards + 100 || edge < HalfFieldYards - 300)
                line.fail("a formation arrives at the field's edge (300 yards inside it at most)");
            if (p.place.at == Spot{}) line.fail("a formation cannot arrive at the centre");
        } else {
            p.place.kind = BattlePlace::OnField;
            p.place.at = spot(line, place);
            inField(line, p.place.at, "a formation");
        }
        const std::string& facing = line.field(5, "facing");
        if (facing != "-") {
            p.facing = parseCompass(facing);
            if (p.facing < 0) line.fail("a facing is a compass point (N, NNE ... NNW) or 0 to 359 degrees");
            p.facingGiven = true;
        } else if (!parent) {
            line.fail("an army needs a facing");
        }
        const std::string& order = line.field(6, "order");
        if (order != "-") {
            p.orderGiven = true;
            static const std::map<std::string, FirstOrder> standing = {
                {"hold", FirstOrder::Hold}, {"defend", FirstOrder::Defend}, {"entrench", FirstOrder::Entrench}};
            const auto s = standing.find(order);
            if (s != standing.end()) {
                p.order = s->second;
            } else if (order.rfind("march to ", 0) == 0) {
                p.order = FirstOrder::March;
                p.target = spot(line, order.substr(9));
            } else if (order.rfind("advance to ", 0) == 0) {
                p.order = FirstOrder::Advance;
                p.target = spot(line, order.substr(11));
            } else if (order.rfind("attack ", 0) == 0) {
                p.order = FirstOrder::Attack;
                p.target = spot(line, order.substr(7));
            } else {
                line.fail("an order is hold, defend, entrench, march to POINT, advance to POINT or attack POINT");
            }
            if (p.order <= FirstOrder::Attack) inField(line, p.target, "an order's point");
        }
        unit.tag = int(b.placements.size());
        b.placements.push_back(p);
    }

    BattleSource& b;
    std::set<std::string> landmarkNames, featureNames;
};

} // namespace

std::vector<std::string> readBattleList(const std::string& battlesFolder) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const SourceLine& line : readSourceLines(battlesFolder + "/battles.txt")) {
        line.expectFields(1, 1, "one battle's folder a line");
        const std::string& folder = line.field(0, "folder");
        for (char c : folder)
            if (!std::islower(static_cast<unsigned char>(c)) && c != '_') line.fail("a folder's name is of small letters and _");
        if (!seen.insert(folder).second) line.fail(folder + " is listed twice");
        out.push_back(folder);
    }
    return out;
}

BattleSource readBattleSource(const std::string& folder, const std::string& statesFile, const std::string& aliasesFile) {
    BattleSource b;
    b.folder = folder;
    Reader reader(b);
    {
        std::set<std::string> seen;
        for (const SourceLine& line : readSourceLines(folder + "/battle.txt")) reader.battleLine(line, seen);
        for (const char* needed : {"name", "file", "date", "start", "heights", "ground"})
            if (!seen.count(needed)) throw SourceError(folder + "/battle.txt: no " + needed + " line");
        for (size_t side = 0; side < 2; ++side)
            if (!b.totals[side].men)
                throw SourceError(folder + "/battle.txt: no total of " + (side == 0 ? "usa" : "csa"));
    }
    const std::vector<SourceLine> field = readSourceLines(folder + "/field.txt");
    for (const SourceLine& line : field) {
        line.field(0, "what");
        reader.landmarkLine(line);
    }
    for (const SourceLine& line : field) reader.featureLine(line);

    const std::vector<StateSource> states = readStateList(statesFile);
    std::map<std::string, int> aliases;
    for (const SourceLine& line : readSourceLines(aliasesFile)) {
        line.expectFields(2, 2, "NAME | STATE OF THE CAMPAIGN");
        int index = NoIndex;
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].name == line.field(1, "state")) index = int(i);
        if (index == NoIndex) line.fail("no state \"" + line.fields[1] + "\" in the campaign's states");
        if (!aliases.emplace(line.field(0, "name"), index).second) line.fail(line.fields[0] + " is named twice");
    }
    OrderOfBattleForm form;
    form.extraFormationFields = 2;
    form.formationForm = "LEVEL | NAME | PLACE | COMMANDER | RATINGS | FACING | ORDER";
    form.stateIndex = [&](const std::string& name) {
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].name == name) return int(i);
        const auto a = aliases.find(name);
        return a == aliases.end() ? NoIndex : a->second;
    };
    form.place = [&](const SourceLine& line, FormationSource& unit, const FormationSource* parent) {
        reader.placement(line, unit, parent);
    };
    const char* files[2] = {"/union.txt", "/confederate.txt"};
    for (size_t side = 0; side < 2; ++side) {
        b.sides[side] = readOrderOfBattleLines(folder + files[side], form);
        if (b.sides[side].side != side + 1)
            throw SourceError(folder + files[side] + ": the file is of the other side");
        if (b.sides[side].armies.empty()) throw SourceError(folder + files[side] + ": no army");
    }
    return b;
}

} // namespace kit::battle
