// battle_maker BATTLES_DIR CAMPAIGN_DIR PREVIEW_DIR DATA_DIR [BATTLE...]: makes the historical
// battles of data/battles (every one battles.txt lists, or those named) from their sources,
// writes each as the battle scenario DATA_DIR/gamedata/<FILE>.BTL and a picture of its field to
// PREVIEW_DIR/<battle>.png; prints each battle's men and units.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "tools/scenario/historical_battle.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: battle_maker BATTLES_DIR CAMPAIGN_DIR PREVIEW_DIR DATA_DIR [BATTLE...]\n");
        return 2;
    }
    const kit::battle::BattleSourcePaths paths{argv[1], argv[2]};
    try {
        std::vector<std::string> folders;
        for (int i = 5; i < argc; ++i) folders.push_back(argv[i]);
        if (folders.empty()) folders = kit::battle::readBattleList(paths.battles);
        const std::filesystem::path gamedata = std::filesystem::path(argv[4]) / "gamedata";
        std::filesystem::create_directories(gamedata);
        for (const std::string& folder : folders) {
            const auto battle = kit::battle::makeHistoricalBattle(paths, folder);
            kit::battle::writeBattlePicture(*battle, std::string(argv[3]) + "/" + folder + ".png");
            kit::battle::writeBattleScenario(*battle, (gamedata / (battle->source.fileName + ".BTL")).string());
            std::printf("%-18s %-8s USA %6u (sources %6d)  CSA %6u (sources %6d)  units %zu\n", folder.c_str(),
                        battle->source.fileName.c_str(), kit::battle::menOfSide(*battle, 1), battle->source.totals[0].men,
                        kit::battle::menOfSide(*battle, 2), battle->source.totals[1].men, battle->starts.size());
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "battle_maker: %s\n", e.message() ? e.message() : "error");
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "battle_maker: %s\n", e.what());
        return 1;
    }
    return 0;
}
