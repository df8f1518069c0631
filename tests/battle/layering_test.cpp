// The battle's folders stand in one order, each including only those below it: ground < view <
// state < units < combat < game < files < ai < screens < entries. Units and combat include no
// dialog either, and the view and the ground nothing of the campaign. The compiler cannot see
// this inside one library, so the sources are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "tests/support/source_includes.h"

namespace fs = std::filesystem;

namespace {

const char* const LayerOrder[] = {"ground", "view", "state", "units", "combat", "game", "files", "ai", "screens", "entries"};

int layerRank(const std::string& folder) {
    const auto at = std::find(std::begin(LayerOrder), std::end(LayerOrder), folder);
    return at == std::end(LayerOrder) ? -1 : int(at - std::begin(LayerOrder));
}

// Every quoted include of the folder's files, as "file -> header".
std::set<std::string> layerIncludes(const std::string& folder) {
    std::set<std::string> found;
    for (const auto& [file, header] : source_includes::quotedIncludes("battle/" + folder))
        found.insert(file + " -> " + header);
    return found;
}

std::string layerHeader(const std::string& arrow) { return arrow.substr(arrow.find(" -> ") + 4); }

bool layerPrefixed(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

TEST(BattleLayering, EveryFolderIncludesOnlyTheFoldersBelowIt) {
    const fs::path battle = fs::path(MRK_SOURCE_DIR) / "battle";
    ASSERT_TRUE(fs::is_directory(battle / "state")) << MRK_SOURCE_DIR;
    int folders = 0;
    for (const auto& entry : fs::directory_iterator(battle)) {
        if (!entry.is_directory()) continue;
        const std::string folder = entry.path().filename().string();
        const int rank = layerRank(folder);
        // A new folder takes its place in the order first.
        EXPECT_GE(rank, 0) << "battle/" << folder << " has no place in the order";
        ++folders;
        for (const std::string& arrow : layerIncludes(folder)) {
            const std::string header = layerHeader(arrow);
            if (!layerPrefixed(header, "battle/")) continue;
            const std::string target = header.substr(7, header.find('/', 7) - 7);
            const int targetRank = layerRank(target);
            if (targetRank < 0 || targetRank > rank) ADD_FAILURE() << "upward include: " << arrow;
        }
    }
    EXPECT_EQ(folders, int(std::size(LayerOrder)));
}

TEST(BattleLayering, TheRulesIncludeNoDialogAndTheViewNothingOfTheCampaign) {
    const struct {
        const char* folder;
        const char* banned;
    } cases[] = {
        {"units", "framework/dialogs/"}, {"units", "framework/toolkit/"},  {"combat", "framework/dialogs/"},
        {"combat", "framework/toolkit/"}, {"state", "framework/dialogs/"}, {"state", "framework/toolkit/"},
        {"view", "campaign/"},            {"ground", "campaign/"},
    };
    for (const auto& c : cases)
        for (const std::string& arrow : layerIncludes(c.folder))
            if (layerPrefixed(layerHeader(arrow), c.banned)) ADD_FAILURE() << "banned include: " << arrow;
}

} // namespace
