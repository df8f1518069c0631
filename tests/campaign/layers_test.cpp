// The campaign's rules sit below its screens: no file of a rules folder includes a screen, the
// game object and its day loop, or the toolkit's dialogs. The compiler cannot see this inside
// one library, so the sources are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* const RulesFolders[] = {"army", "places", "world", "rules", "transport", "movement", "files", "opponent"};
const char* const Above[] = {"campaign/screens/", "campaign/game/", "framework/dialogs/", "framework/toolkit/",
                             "shell/screens/"};
// The broken-down date the war keeps: a value, drawn by nothing of its own.
const char* const Allowed[] = {"shell/screens/calendar_date.h"};

// Every "file -> header" include of the rules folders that names a header above them.
std::set<std::string> upwardIncludes() {
    std::set<std::string> found;
    const fs::path root = MRK_SOURCE_DIR;
    for (const char* folder : RulesFolders)
        for (const auto& entry : fs::recursive_directory_iterator(root / "campaign" / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp") continue;
            std::ifstream in(entry.path());
            const std::string file = fs::relative(entry.path(), root).generic_string();
            for (std::string line; std::getline(in, line);) {
                const size_t at = line.find("#include \"");
                if (at == std::string::npos) continue;
                const size_t start = at + 10, end = line.find('"', start);
                if (end == std::string::npos) continue;
                const std::string header = line.substr(start, end - start);
                if (std::any_of(std::begin(Above), std::end(Above),
                                [&](const char* prefix) { return header.rfind(prefix, 0) == 0; }) &&
                    std::none_of(std::begin(Allowed), std::end(Allowed), [&](const char* h) { return header == h; }))
                    found.insert(file + " -> " + header);
            }
        }
    return found;
}

TEST(CampaignLayers, TheRulesIncludeNothingOfTheScreensTheLoopOrTheDialogs) {
    ASSERT_TRUE(fs::is_directory(fs::path(MRK_SOURCE_DIR) / "campaign" / "rules")) << MRK_SOURCE_DIR;
    const std::set<std::string> found = upwardIncludes();
    for (const std::string& arrow : found) ADD_FAILURE() << "upward include: " << arrow;
}

} // namespace
