// The campaign's folders stand in layers: the rules, then the game object (game/), its screens
// (screens/), and the entries that open them (entries/: the day loop, saved games). No file of a
// rules folder includes a screen, the game object, an entry or the toolkit's dialogs; the game
// object includes no screen and no entry; the screens include no entry. The compiler cannot see
// this inside one library, so the sources are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
