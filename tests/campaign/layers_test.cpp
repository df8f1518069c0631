// The campaign's folders stand in layers: the rules, then the game object (game/), its screens
// (screens/), and the entries that open them (entries/: the day loop, saved games). No file of a
// rules folder includes a screen, the game object, an entry or the toolkit's dialogs; the game
// object includes no screen and no entry; the screens include no entry; and what a layer
// declares no layer above it defines. The compiler and the linker cannot see this inside one
// library, so the sources are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/source_includes.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> RulesFolders = {"army",      "places",   "world", "rules",
                                               "transport", "movement", "files", "opponent"};
const std::vector<std::string> UpperFolders = {"game", "screens", "entries"};
const std::vector<std::string> AboveTheRules = {"campaign/screens/",  "campaign/game/",     "campaign/entries/",
                                                "framework/dialogs/", "framework/toolkit/", "shell/screens/"};
// The broken-down date the war keeps: a value, drawn by nothing of its own.
const char* const Allowed[] = {"shell/screens/calendar_date.h"};

// Every "file -> header" include of the folders' files that names a header under one of the
// banned prefixes.
std::set<std::string> includesOf(const std::vector<std::string>& folders, const std::vector<std::string>& banned) {
    std::set<std::string> found;
    for (const std::string& folder : folders)
        for (const auto& include : source_includes::quotedIncludes("campaign/" + folder)) {
            const std::string& header = include.second;  // a name of its own: lambdas take it
            if (std::any_of(banned.begin(), banned.end(),
                            [&](const std::string& prefix) { return header.rfind(prefix, 0) == 0; }) &&
                std::none_of(std::begin(Allowed), std::end(Allowed), [&](const char* h) { return header == h; }))
                found.insert(include.first + " -> " + header);
        }
    return found;
}

TEST(CampaignLayers, TheRulesIncludeNothingOfTheScreensTheLoopOrTheDialogs) {
    ASSERT_TRUE(fs::is_directory(fs::path(MRK_SOURCE_DIR) / "campaign" / "rules")) << MRK_SOURCE_DIR;
    for (const std::string& arrow : includesOf(RulesFolders, AboveTheRules))
        ADD_FAILURE() << "upward include: " << arrow;
}

TEST(CampaignLayers, TheGameIncludesNoScreenOrEntryAndTheScreensNoEntry) {
    const struct {
        const char* folder;
        const char* banned;
    } cases[] = {
        {"game", "campaign/screens/"},
        {"game", "campaign/entries/"},
        {"screens", "campaign/entries/"},
    };
    for (const auto& c : cases)
        for (const std::string& arrow : includesOf({c.folder}, {c.banned}))
            ADD_FAILURE() << "upward include: " << arrow;
}

// The layer of a campaign folder: the rules, the game object, its screens, the entries.
int layerOf(const std::string& folder) {
    if (std::count(RulesFolders.begin(), RulesFolders.end(), folder)) return 0;
    const auto at = std::find(UpperFolders.begin(), UpperFolders.end(), folder);
    return at == UpperFolders.end() ? -1 : int(at - UpperFolders.begin()) + 1;
}

// The lines of every file below the folder with the extension, by file (relative to the root).
std::vector<std::pair<std::string, std::vector<std::string>>> sourceLines(const std::string& folder,
                                                                          const char* extension) {
    const fs::path root = MRK_SOURCE_DIR;
    std::vector<std::pair<std::string, std::vector<std::string>>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root / "campaign" / folder)) {
        if (entry.path().extension() != extension) continue;
        std::ifstream in(entry.path());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        files.emplace_back(fs::relative(entry.path(), root).generic_string(), std::move(lines));
    }
    return files;
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A line at namespace scope: the sources indent everything inside a class or a body, and
// nothing inside a namespace. Lines that begin a type, a namespace or a template are passed.
bool atNamespaceScope(const std::string& line) {
    static const std::set<std::string> Skipped = {"class",  "struct",    "enum",   "using",  "typedef", "namespace",
                                                  "template", "friend", "constexpr", "inline", "static"};
    if (line.empty() || !(std::isalpha(static_cast<unsigned char>(line[0])) || line[0] == '_')) return false;
    size_t end = 0;
    while (end < line.size() && isNameChar(line[end])) ++end;
    return !Skipped.count(line.substr(0, end));
}

// The name that ends where `at` is (blanks before it passed over) and stands after a blank, a
// '*' or a '&', not first on the line nor after "::"; "" when there is none.
std::string nameBefore(const std::string& text, size_t at) {
    size_t end = at;
    while (end > 0 && text[end - 1] == ' ') --end;
    size_t begin = end;
    while (begin > 0 && isNameChar(text[begin - 1])) --begin;
    if (begin == end || begin == 0 || !std::strchr(" *&", text[begin - 1])) return {};
    return text.substr(begin, end - begin);
}

// The free functions and global objects a header declares and leaves to a source file: a
// declaration of a function (no body), or an "extern" object.
std::set<std::string> declaredNames(const std::vector<std::string>& lines) {
    std::set<std::string> names;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!atNamespaceScope(lines[i])) continue;
        // A declaration may run on over several lines.
        std::string whole = lines[i];
        for (size_t j = i + 1; j < lines.size() && whole.find_first_of(";{") == std::string::npos; ++j)
            whole += " " + lines[j];
        const size_t end = whole.find_first_of(";{");
        if (end == std::string::npos || whole[end] != ';') continue;
        const size_t call = whole.find('(');
        const std::string name = whole.rfind("extern ", 0) == 0 ? nameBefore(whole, std::min(end, whole.find('[')))
                                 : call < end                   ? nameBefore(whole, call)
                                                                : std::string();
        if (!name.empty()) names.insert(name);
    }
    return names;
}

// The free function or global object a source line at namespace scope defines, if any.
std::string definedName(const std::string& line) {
    const size_t call = line.find('(');
    if (call != std::string::npos) return nameBefore(line, call);
    const size_t end = line.find_first_of(";={[");
    return end == std::string::npos ? std::string() : nameBefore(line, end);
}

TEST(CampaignLayers, WhatALayerDeclaresNoLayerAboveItDefines) {
    // What each layer above the rules defines, by name.
    std::vector<std::pair<int, std::pair<std::string, std::string>>> defined;  // layer, (name, file)
    for (const std::string& upper : UpperFolders)
        for (const auto& [source, code] : sourceLines(upper, ".cpp"))
            for (const std::string& line : code)
                if (atNamespaceScope(line))
                    if (std::string name = definedName(line); !name.empty())
                        defined.push_back({layerOf(upper), {name, source}});
    std::vector<std::string> folders = RulesFolders;
    folders.insert(folders.end(), UpperFolders.begin(), UpperFolders.end());
    for (const std::string& lower : folders)
        for (const auto& [header, lines] : sourceLines(lower, ".h"))
            for (const std::string& name : declaredNames(lines))
                for (const auto& [layer, where] : defined)
                    if (layer > layerOf(lower) && where.first == name)
                        ADD_FAILURE() << where.second << " defines " << name << " of " << header;
}

TEST(CampaignLayers, EveryFolderHasItsLayer) {
    for (const auto& entry : fs::directory_iterator(fs::path(MRK_SOURCE_DIR) / "campaign")) {
        if (!entry.is_directory()) continue;
        const std::string folder = entry.path().filename().string();
        const bool placed = std::count(RulesFolders.begin(), RulesFolders.end(), folder) +
                            std::count(UpperFolders.begin(), UpperFolders.end(), folder);
        // A new folder takes its place among the layers first.
        EXPECT_TRUE(placed) << "campaign/" << folder << " has no layer";
    }
}

} // namespace
