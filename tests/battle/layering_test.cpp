// The battle's rules stay below its screens: units and combat include neither the screens, the
// entries nor any dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(BattleLayering, UnitsAndCombatIncludeNoScreenEntryOrDialog) {
    const std::filesystem::path root = MRK_SOURCE_DIR;
    int files = 0;
    for (const char* folder : {"battle/units", "battle/combat"}) {
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            std::ifstream in(entry.path());
            ++files;
            std::string line;
            while (std::getline(in, line)) {
                if (line.rfind("#include", 0) != 0) continue;
                for (const char* banned : {"battle/screens/", "battle/entries/", "framework/dialogs/", "framework/toolkit/"})
                    EXPECT_EQ(line.find(banned), std::string::npos) << entry.path().filename() << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 8);
}

} // namespace
