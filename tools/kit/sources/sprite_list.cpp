/*
 * Parses a sprite list, one sprite per line: a number, an optional run name, a size, an optional
 * hot spot and free text. A named line starts a run. An unnamed line must carry the next number
 * and joins the run above it, inheriting its first number with an index one higher. findListed
 * looks a number up in the result.
 */
#include "tools/kit/sources/sprite_list.h"

#include <fstream>
#include <regex>
#include <set>

namespace kit {

namespace {

constexpr int MaxNumber = 32767;
constexpr int MaxSide = 4096;

} // namespace

std::vector<ListedSprite> readSpriteList(const std::string& path, std::string& error) {
    error.clear();
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open";
        return {};
    }
    // NUMBER [NAME] WxH [@X,Y] [purpose]
    static const std::regex lineForm(
        R"(^(\d{1,5})[ \t]+(?:([A-Za-z_]\w*)[ \t]+)?(\d{1,5})x(\d{1,5})(?:[ \t]+@(\d{1,5}),(\d{1,5}))?(?:[ \t]+(.*?))?[ \t]*$)");
    static const std::regex nameForm(R"(^[A-Z][A-Za-z0-9]*$)");
    std::vector<ListedSprite> list;
    std::set<std::string> names;
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        error = path + ":" + std::to_string(lineNumber) + ": " + what;
        return std::vector<ListedSprite>();
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        // Blank lines from CRLF files are skipped here, and the next line drops a trailing '\r'
        // before matching.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        if (!std::regex_match(line, m, lineForm)) return fail("expected NUMBER [NAME] WIDTHxHEIGHT [@X,Y] [what it shows]");
        ListedSprite s;
        s.number = std::stoi(m[1]);
        s.width = std::stoi(m[3]);
        s.height = std::stoi(m[4]);
        if (m[5].matched) s.hotSpotX = std::stoi(m[5]), s.hotSpotY = std::stoi(m[6]);
        s.purpose = m[7];
        if (s.number > MaxNumber) return fail("number above " + std::to_string(MaxNumber));
        // Strictly rising: a repeated number fails too.
        if (!list.empty() && s.number <= list.back().number) return fail("numbers must rise");
        if (s.width < 1 || s.height < 1 || s.width > MaxSide || s.height > MaxSide) return fail("bad size");
        if (s.hotSpotX > MaxNumber || s.hotSpotY > MaxNumber) return fail("bad hot spot");
        if (m[2].matched) {
            s.run = m[2];
            if (!std::regex_match(s.run, nameForm)) return fail("a name starts with a capital, then letters and digits");
            // insert reports a duplicate name by returning false.
            if (!names.insert(s.run).second) return fail(s.run + " is named twice");
            s.first = s.number;
        } else {
            if (list.empty() || list.back().number + 1 != s.number) return fail("no name, and not the next of a run");
            s.run = list.back().run;
            s.first = list.back().first;
            s.index = list.back().index + 1;
        }
        list.push_back(s);
    }
    return list;
}

// A linear search. The pointer stays valid while the list is unchanged; null when no entry has the
// number.
const ListedSprite* findListed(const std::vector<ListedSprite>& list, int number) {
    for (const ListedSprite& s : list)
        if (s.number == number) return &s;
    return nullptr;
}

} // namespace kit
