// The order-of-battle lines, and the campaign's reader of union_1861.txt and
// confederate_1861.txt over them (their header comments give the format).
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "tools/kit/theatre/order_of_battle_lines.h"
#include "tools/kit/theatre/source_table.h"
#include "tools/kit/theatre/theatre_sources.h"

namespace kit {

using theatre_text::SourceError;
using theatre_text::SourceLine;
using theatre_text::parseInteger;
using theatre_text::readSourceLines;

namespace {

constexpr size_t MostUnassignedGenerals = 255;
constexpr size_t MostNodes = 65535;

struct Kind {
    uint8_t arm, grade;
};

Kind parseRegimentKind(const SourceLine& line, const std::string& text) {
    static const std::map<std::string, Kind> kinds = {
        {"infantry", {0, 0}},        {"militia", {0, 1}},          {"zouaves", {0, 2}},
        {"sharpshooters", {0, 3}},   {"cavalry", {1, 0}},          {"mounted rifles", {1, 1}},
        {"dragoons", {1, 2}},        {"rangers", {1, 3}},          {"light artillery", {2, 0}},
        {"field artillery", {2, 1}}, {"horse artillery", {2, 2}},  {"heavy artillery", {2, 3}}};
    auto found = kinds.find(text);
    if (found == kinds.end()) line.fail("no kind of regiment \"" + text + "\"");
    return found->second;
}

// The ordinal at `at` ("1st", "22nd", "154th"); `at` moves past it.
int ordinalAt(const SourceLine& line, const std::string& name, size_t& at) {
    size_t digits = 0;
    while (at + digits < name.size() && std::isdigit(static_cast<unsigned char>(name[at + digits]))) ++digits;
    if (digits > 3 || name.size() < at + digits + 3) line.fail("\"" + name + "\" is not NUMBER-th STATE ...");
    const int number = std::stoi(name.substr(at, digits));
    const std::string suffix = name.substr(at + digits, 2);
    const char* right = (number % 100 >= 11 && number % 100 <= 13) ? "th"
                        : number % 10 == 1                          ? "st"
                        : number % 10 == 2                          ? "nd"
                        : number % 10 == 3                          ? "rd"
                                                                    : "th";
    if (suffix != right) line.fail("\"" + name + "\": the number " + std::to_string(number) + " is written with \"" + right + "\"");
    at += digits + 2;
    return number;
}

// "1st", "22nd", "154th": the number, and the rest after one space; 0 when the name does not
// start with an ordinal. Regiments consolidated in the field ("1st and 3rd Florida", "17th,
// 18th, 24th and 25th Texas Cavalry") bear their highest number.
int leadingOrdinal(const SourceLine& line, const std::string& name, std::string& rest) {
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) return 0;
    size_t at = 0;
    int number = ordinalAt(line, name, at);
    auto digitAt = [&](size_t i) { return i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); };
    while (true) {
        if (name.compare(at, 5, " and ") == 0 && digitAt(at + 5)) at += 5;
        else if (name.compare(at, 2, ", ") == 0 && digitAt(at + 2)) at += 2;
        else break;
        number = std::max(number, ordinalAt(line, name, at));
    }
    if (at >= name.size() || name[at] != ' ') line.fail("\"" + name + "\" is not NUMBER-th STATE ...");
    rest = name.substr(at + 1);
    return number;
}

struct Reader {
    explicit Reader(const OrderOfBattleForm& f) : form(f) {}

    const OrderOfBattleForm& form;
    OrderOfBattleSource result;
    std::vector<FormationSource*> open = std::vector<FormationSource*>(6, nullptr);  // by level
    std::set<std::string> commanders;
    std::set<std::pair<std::string, int>> regiments;  // name and arm
    size_t nodes = 0;

    void readGeneral(const SourceLine& line, const std::string& name, const std::string& ratings,
                     GeneralSource& general) {
        if (name.size() > 255) line.fail("a name longer than 255 bytes");
        if (!commanders.insert(name).second) line.fail(name + " is named twice on this side");
        general.name = name;
        unsigned char values[4];
        theatre_text::parseRatings(line, ratings, values);
        for (int i = 0; i < 4; ++i) general.ratings[size_t(i)] = values[i];
    }

    void formation(const SourceLine& line, uint8_t level) {
        line.expectFields(5 + form.extraFormationFields, 5 + form.extraFormationFields, form.formationForm.c_str());
        FormationSource* parent = level == LevelArmy ? nullptr : open[level - 1];
        if (level != LevelArmy && !parent) line.fail("nothing of the level above to stand under");
        FormationSource unit;
        unit.level = level;
        const std::string& name = line.field(1, "name");
        if (level == LevelArmy) {
            if (name == "-") line.fail("an army has a name");
            if (name.size() > 255) line.fail("a name longer than 255 bytes");
            unit.name = name;
        } else if (name != "-") {
            line.fail("only armies and regiments are named");
        }
        unit.line = line.number;
        form.place(line, unit, parent);
        const std::string& commander = line.field(3, "commander");
        const std::string& ratings = line.field(4, "ratings");
        if (commander == "-") {
            if (ratings != "-") line.fail("ratings without a commander");
        } else {
            unit.hasCommander = true;
            readGeneral(line, commander, ratings, unit.commander);
        }
        std::vector<FormationSource>& siblings = parent ? parent->children : result.armies;
        siblings.push_back(std::move(unit));
        open[level] = &siblings.back();
        for (size_t deeper = level + 1; deeper < open.size(); ++deeper) open[deeper] = nullptr;
        countNode(line);
    }

    void regiment(const SourceLine& line) {
        if (line.fields.size() != 5 && line.fields.size() != 7)
            line.fail("expected regiment | NAME | STATE | KIND | MEN [| MORALE | EXPERIENCE]");
        FormationSource* brigade = open[LevelBrigade];
        if (!brigade) line.fail("a regiment stands under a brigade");
        if (brigade->children.size() == MostRegimentsInBrigade)
            line.fail("more than " + std::to_string(MostRegimentsInBrigade) + " regiments in a brigade");
        FormationSource unit;
        unit.level = LevelRegiment;
        unit.name = line.field(1, "name");
        if (unit.name.size() > 255) line.fail("a name longer than 255 bytes");
        unit.line = line.number;
        const std::string& state = line.field(2, "state");
        const char* regulars = result.side == OwnerUsa ? "U.S." : "C.S.";
        std::string rest;
        int number = leadingOrdinal(line, unit.name, rest);
        if (state == regulars) {
            unit.state = NoIndex;
        } else {
            unit.state = form.stateIndex(state);
            if (unit.state == NoIndex) line.fail("no state \"" + state + "\" in the states (regulars are " + regulars + ")");
            if (number != 0) {
                if (rest.compare(0, state.size(), state) != 0 ||
                    (rest.size() > state.size() && rest[state.size()] != ' '))
                    line.fail("\"" + unit.name + "\" does not bear the numbering of " + state);
                if (number > MaxRegimentNumber) line.fail("a regiment number above " + std::to_string(MaxRegimentNumber));
                unit.number = number;
            }
        }
        Kind kind = parseRegimentKind(line, line.field(3, "kind"));
        unit.arm = kind.arm;
        unit.grade = kind.grade;
        if (!regiments.insert({unit.name, unit.arm}).second) line.fail(unit.name + " of that arm is listed twice");
        unit.men = uint16_t(parseInteger(line, line.field(4, "men"), 1, 65535, "men"));
        if (line.fields.size() == 7) {
            unit.morale = uint8_t(parseInteger(line, line.field(5, "morale"), 0, 255, "morale"));
            unit.experience = uint8_t(parseInteger(line, line.field(6, "experience"), 0, 255, "experience"));
        }
        if (form.regiment) form.regiment(line, unit, *brigade);
        brigade->children.push_back(std::move(unit));
        countNode(line);
    }

    void countNode(const SourceLine& line) {
        if (++nodes + 2 > MostNodes) line.fail("more formations than the order of battle can index");
    }

    // Every formation above a regiment must lead down to regiments: the game prunes the rest.
    void requireFull(const FormationSource& unit, const std::string& path) {
        if (unit.level == LevelRegiment) return;
        if (unit.children.empty())
            throw SourceError(path + ": a formation of level " + std::to_string(unit.level) + " under " +
                              (unit.hasCommander ? unit.commander.name : std::string("no commander")) +
                              " has nothing under it");
        for (const FormationSource& child : unit.children) requireFull(child, path);
    }
};

} // namespace

OrderOfBattleSource readOrderOfBattleLines(const std::string& path, const OrderOfBattleForm& form) {
    Reader reader(form);
    bool haveSide = false;
    for (const SourceLine& line : readSourceLines(path)) {
        const std::string& what = line.field(0, "level");
        if (!haveSide) {
            if (what != "side") line.fail("the file starts with side | usa or side | csa");
            line.expectFields(2, 2, "side | usa or side | csa");
            reader.result.side = theatre_text::parseOwner(line, line.field(1, "side"));
            if (reader.result.side == OwnerNone) line.fail("the side is usa or csa");
            haveSide = true;
            continue;
        }
        if (what == "army") reader.formation(line, LevelArmy);
        else if (what == "corps") reader.formation(line, LevelCorps);
        else if (what == "division") reader.formation(line, LevelDivision);
        else if (what == "brigade") reader.formation(line, LevelBrigade);
        else if (what == "regiment") reader.regiment(line);
        else if (what == "general") {
            line.expectFields(3, 3, "general | NAME | RATINGS");
            GeneralSource general;
            reader.readGeneral(line, line.field(1, "name"), line.field(2, "ratings"), general);
            reader.result.unassigned.push_back(general);
            if (reader.result.unassigned.size() > MostUnassignedGenerals) line.fail("more than 255 unassigned generals");
        } else {
            line.fail("a line is side, army, corps, division, brigade, regiment or general");
        }
    }
    if (!haveSide) throw SourceError(path + ": no side line");
    for (const FormationSource& army : reader.result.armies) reader.requireFull(army, path);
    return reader.result;
}

OrderOfBattleSource readOrderOfBattleSource(const std::string& path, const TheatreSources& known, std::string& error) {
    error.clear();
    OrderOfBattleForm form;
    form.stateIndex = [&](const std::string& name) { return known.stateIndex(name); };
    form.place = [&](const SourceLine& line, FormationSource& unit, const FormationSource* parent) {
        const std::string& text = line.field(2, "place");
        if (text == "-") {
            if (!parent) line.fail("an army needs a place");
            unit.place = parent->place;
            return;
        }
        unit.place = known.placeIndex(text);
        if (unit.place == NoIndex) line.fail("no place \"" + text + "\" in the places");
    };
    form.regiment = [](const SourceLine&, FormationSource& unit, const FormationSource& brigade) {
        unit.place = brigade.place;
    };
    try {
        return readOrderOfBattleLines(path, form);
    } catch (const SourceError& failure) {
        error = failure.what();
        return {};
    }
}

} // namespace kit
