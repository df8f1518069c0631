#include "tools/kit/art/encyclopedia/sources.h"

#include <map>

#include "tools/kit/theatre/source_table.h"

namespace kit::encyclopedia_art {

using theatre_text::SourceError;
using theatre_text::SourceLine;

namespace {

template <class T>
T lookUp(const SourceLine& line, const std::string& text, const std::map<std::string, T>& table, const char* what) {
    auto it = table.find(text);
    if (it == table.end()) line.fail(std::string("unknown ") + what + " \"" + text + "\"");
    return it->second;
}

// "colour" or "colour, more"; the part after the comma in rest.
std::string split(const std::string& text, std::string& rest) {
    size_t comma = text.find(',');
    if (comma == std::string::npos) {
        rest.clear();
        return text;
    }
    rest = text.substr(comma + 1);
    rest.erase(0, rest.find_first_not_of(' '));
    std::string head = text.substr(0, comma);
    head.erase(head.find_last_not_of(' ') + 1);
    return head;
}

const std::map<std::string, HairColour> Colours = {
    {"black", HairColour::Black}, {"dark brown", HairColour::DarkBrown}, {"brown", HairColour::Brown},
    {"auburn", HairColour::Auburn}, {"red", HairColour::Red}, {"sandy", HairColour::Sandy}, {"fair", HairColour::Fair},
    {"grey", HairColour::Grey}, {"dark grey", HairColour::DarkGrey}, {"white", HairColour::White}};
const std::map<std::string, HairStyle> Styles = {{"short", HairStyle::Short},         {"wavy", HairStyle::Wavy},
                                                 {"long", HairStyle::Long},           {"receding", HairStyle::Receding},
                                                 {"bald crown", HairStyle::BaldCrown}, {"bald", HairStyle::Bald}};
const std::map<std::string, Beard> Beards = {{"none", Beard::None},
                                             {"moustache", Beard::Moustache},
                                             {"imperial", Beard::Imperial},
                                             {"chin curtain", Beard::ChinCurtain},
                                             {"side whiskers", Beard::SideWhiskers},
                                             {"side whiskers and moustache", Beard::SideWhiskersMoustache},
                                             {"full short", Beard::FullShort},
                                             {"full long", Beard::FullLong}};
const std::map<std::string, Headgear> Hats = {{"none", Headgear::None},       {"kepi", Headgear::Kepi},
                                              {"slouch", Headgear::Slouch},   {"plumed slouch", Headgear::PlumedSlouch},
                                              {"naval cap", Headgear::NavalCap}, {"top hat", Headgear::TopHat}};
const std::map<std::string, Attire> Dresses = {{"army", Attire::Army}, {"navy", Attire::Navy}, {"civilian", Attire::Civilian}};

struct Insignia {
    int stars;
    bool wreath, eagle;
};

Insignia insigniaOf(const SourceLine& line, const std::string& rank, int side) {
    static const std::map<std::string, int> Stars = {
        {"Colonel", 0},     {"Brigadier General", 1}, {"Major General", 2}, {"Lieutenant General", 3}, {"General", 3},
        {"Rear Admiral", 2}, {"Vice Admiral", 3},      {"Admiral", 3},      {"President", 0},          {"Vice President", 0},
        {"Secretary of War", 0}};
    int stars = lookUp(line, rank, Stars, "rank");
    bool general = rank.find("General") != std::string::npos;
    // Every Confederate general wore three stars in a wreath; a colonel of either side wore his
    // own mark (the Union's eagle, the Confederacy's three stars without the wreath).
    if (side == 2 && general) return {3, true, false};
    if (rank == "Colonel") return side == 1 ? Insignia{0, false, true} : Insignia{3, false, false};
    return {stars, false, false};
}

} // namespace

std::vector<PortraitRecipe> readPortraits(const std::string& path, std::string& error) {
    std::vector<PortraitRecipe> out;
    try {
        for (const SourceLine& line : theatre_text::readSourceLines(path)) {
            line.expectFields(10, 11, "NUMBER | NAME | SIDE | RANK | BORN-DIED | DRESS | AGE | HAIR | BEARD | HAT [| NOTE]");
            PortraitRecipe r;
            r.number = int(theatre_text::parseInteger(line, line.fields[0], 1, 53, "portrait number"));
            if (r.number != int(out.size()) + 1) line.fail("portraits must be numbered 1 to 53 in order");
            r.name = line.fields[1];
            r.side = theatre_text::parseOwner(line, line.fields[2]);
            if (r.side == 0) line.fail("a sitter is of the Union (usa) or the Confederacy (csa)");
            r.rank = line.fields[3];
            Insignia ins = insigniaOf(line, r.rank, r.side);
            r.stars = ins.stars, r.wreath = ins.wreath, r.eagle = ins.eagle;
            r.dress = lookUp(line, line.fields[5], Dresses, "dress");
            r.age = int(theatre_text::parseInteger(line, line.fields[6], 18, 90, "age"));
            std::string rest;
            r.hair = lookUp(line, split(line.fields[7], rest), Colours, "hair colour");
            r.style = lookUp(line, rest.empty() ? "short" : rest, Styles, "hair style");
            r.beard = lookUp(line, split(line.fields[8], rest), Beards, "beard");
            r.beardColour = rest.empty() ? r.hair : lookUp(line, rest, Colours, "beard colour");
            r.hat = lookUp(line, line.fields[9], Hats, "hat");
            if (line.fields.size() > 10) r.note = line.fields[10];
            out.push_back(r);
        }
        if (out.size() != 53) throw SourceError(path + ": " + std::to_string(out.size()) + " portraits, not 53");
    } catch (const SourceError& e) {
        error = e.what();
        out.clear();
    }
    return out;
}

std::vector<PictureTitle> readPictureTitles(const std::string& path, std::string& error) {
    std::vector<PictureTitle> out;
    try {
        for (const SourceLine& line : theatre_text::readSourceLines(path)) {
            line.expectFields(3, 3, "NUMBER | TITLE | SCENE");
            PictureTitle p;
            p.number = int(theatre_text::parseInteger(line, line.fields[0], 0, 66, "picture number"));
            if (p.number != int(out.size())) line.fail("pictures must be numbered 0 to 66 in order");
            p.title = line.fields[1];
            p.scene = line.fields[2];
            out.push_back(p);
        }
        if (out.size() != 67) throw SourceError(path + ": " + std::to_string(out.size()) + " pictures, not 67");
    } catch (const SourceError& e) {
        error = e.what();
        out.clear();
    }
    return out;
}

} // namespace kit::encyclopedia_art
