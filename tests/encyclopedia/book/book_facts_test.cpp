// The encyclopedia's text against the game's own history files: the people of the orders of
// battle and the places of the campaign are spelt in the book as the game spells them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/kit/encyclopedia/book/book_source.h"
#include "tools/kit/theatre/source_table.h"

namespace fs = std::filesystem;
using namespace kit::book;

namespace {

const fs::path Sources = MRK_SOURCE_DIR;

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string w;
    for (char c : text) {
        if (c == ' ') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(w);
    return words;
}

// The commanders of every order of battle: the campaign's and the historical battles'.
std::set<std::string> commanders() {
    std::set<std::string> names;
    std::vector<fs::path> files;
    for (const char* f : {"data/campaign/union_1861.txt", "data/campaign/confederate_1861.txt"}) files.push_back(Sources / f);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(Sources / "data/battles"))
        if (e.path().filename() == "union.txt" || e.path().filename() == "confederate.txt") files.push_back(e.path());
    for (const fs::path& f : files)
        for (const kit::theatre_text::SourceLine& l : kit::theatre_text::readSourceLines(f.string())) {
            const std::string& kind = l.fields[0];
            size_t at = kind == "general" ? 1 : (kind == "army" || kind == "corps" || kind == "division" || kind == "brigade") ? 3 : 0;
            if (at && l.fields.size() > at && l.fields[at] != "-") names.insert(l.fields[at]);
        }
    return names;
}

// The book's text, page by page, with where each page starts.
struct Text {
    std::string where;
    std::string text;
};
std::vector<Text> bookTexts(const BookSource& book) {
    std::vector<Text> out;
    for (const SourceSection& s : book.sections)
        for (const SourcePage& p : s.pages) {
            std::string t = p.text;
            for (char& c : t)
                if (c == '\n' || c == '@' || c == '~') c = ' ';
            out.push_back({p.header.text(), t});
        }
    return out;
}

// A name word without the stop, comma or possessive that may follow it.
std::string nameCore(std::string w) {
    while (!w.empty() && std::strchr(".,;:)!?\"", w.back())) w.pop_back();
    if (w.size() > 2 && w.compare(w.size() - 2, 2, "'s") == 0) w.resize(w.size() - 2);
    return w;
}

bool isNameWord(const std::string& w) { return !w.empty() && std::isupper(static_cast<unsigned char>(w[0])); }

std::string bare(const std::string& w) {
    std::string s;
    for (char c : w)
        if (std::isalpha(static_cast<unsigned char>(c))) s += char(std::tolower(static_cast<unsigned char>(c)));
    return s == "saint" ? "st" : s;
}

TEST(BookFacts, PeopleAreNamedAsTheOrdersOfBattleNameThem) {
    BookSource book = readBookSource((Sources / "data/encyclopedia").string());
    const std::set<std::string> known = commanders();
    ASSERT_GT(known.size(), 100u);
    // A commander by first name and surname: his middle names, as the orders give them.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> byName;
    for (const std::string& n : known) {
        std::vector<std::string> w = wordsOf(n);
        if (w.size() >= 2) byName[{w.front(), w.back()}] = std::vector<std::string>(w.begin() + 1, w.end() - 1);
    }
    // A portrait's sitter who commands in the orders is named exactly so.
    for (const Portrait& p : book.portraits) {
        std::vector<std::string> w = wordsOf(p.name);
        auto it = byName.find({w.front(), w.back()});
        if (it != byName.end()) {
            EXPECT_TRUE(known.count(p.name)) << p.place.text() << ": " << p.name;
        }
    }
    // In the text a commander may be named short or in full, but every middle name matches
    // the orders' initial ("Thomas Jonathan Jackson" for "Thomas J. Jackson").
    int checked = 0;
    for (const Text& t : bookTexts(book)) {
        std::vector<std::string> w = wordsOf(t.text);
        for (size_t i = 0; i < w.size(); ++i) {
            for (size_t n = 1; n <= 3 && i + n + 1 < w.size(); ++n) {
                auto it = byName.find({w[i], nameCore(w[i + n + 1])});
                if (it == byName.end() || it->second.empty()) continue;
                bool allNames = true;
                for (size_t k = 1; k <= n; ++k) allNames = allNames && isNameWord(w[i + k]);
                if (!allNames) continue;
                ++checked;
                const std::vector<std::string>& middles = it->second;
                bool agrees = n == middles.size();
                for (size_t k = 0; agrees && k < n; ++k) agrees = w[i + 1 + k][0] == middles[k][0];
                EXPECT_TRUE(agrees) << t.where << ": \"" << w[i] << " ... " << w[i + n + 1] << "\" against the orders' "
                                    << w[i] << " " << middles.front() << " " << it->first.second;
            }
        }
    }
    EXPECT_GT(checked, 10);
}

TEST(BookFacts, PlacesAreSpeltAsTheCampaignSpellsThem) {
    BookSource book = readBookSource((Sources / "data/encyclopedia").string());
    // Each place of the campaign by its bare words (no case, stops or apostrophes).
    std::map<std::vector<std::string>, std::string> places;
    for (const kit::theatre_text::SourceLine& l : kit::theatre_text::readSourceLines((Sources / "data/campaign/places.txt").string())) {
        std::vector<std::string> key;
        for (const std::string& w : wordsOf(l.fields[0])) key.push_back(bare(w));
        places[key] = l.fields[0];
    }
    ASSERT_GT(places.size(), 300u);
    int found = 0;
    for (const Text& t : bookTexts(book)) {
        std::vector<std::string> w = wordsOf(t.text);
        for (size_t i = 0; i < w.size(); ++i) {
            if (!isNameWord(w[i])) continue;
            std::vector<std::string> key;
            std::string raw;
            for (size_t n = 0; n < 3 && i + n < w.size(); ++n) {
                key.push_back(bare(w[i + n]));
                raw += (n ? " " : "") + w[i + n];
                auto it = places.find(key);
                if (it == places.end()) continue;
                // The text may end the name with a stop, a comma or a possessive.
                std::string name = raw;
                while (!name.empty() && std::strchr(".,;:)!?\"", name.back())) name.pop_back();
                if (name.size() > 2 && name.compare(name.size() - 2, 2, "'s") == 0 && it->second.back() != 's')
                    name.resize(name.size() - 2);
                ++found;
                EXPECT_EQ(name, it->second) << t.where;
            }
        }
    }
    EXPECT_GT(found, 100);
}

} // namespace
