// The built theatre (scenario, terrain and the language file a new campaign reads), copied into
// a test's directory.
#pragma once
#include <filesystem>
#include <string>

namespace theatre_data {

// False when the data tree has not been built.
inline bool copyTheatre(const std::string& directory = ".") {
    namespace fs = std::filesystem;
    for (const char* file : {"gamedata/start.cam", "art/terrmap.ter", "dbdata/language.ENG"}) {
        const fs::path built = fs::path(MRK_DATA_DIR) / file;
        if (!fs::exists(built)) return false;
        const fs::path to = fs::path(directory) / file;
        fs::create_directories(to.parent_path());
        fs::copy_file(built, to, fs::copy_options::overwrite_existing);
    }
    return true;
}

} // namespace theatre_data
