#include "platform/data_tree.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/host_paths.h"

namespace platform {

bool enterDataTree(const char* program) {
    std::string looked;
    std::string tree = findDataTree("install.dat", std::getenv("MRK_DATA"), programDirectory(), looked);
    if (tree.empty()) {
        std::fprintf(stderr,
                     "%s: no game data found (looked for install.dat in %s).\n"
                     "Start %s in its game directory, or name that directory in MRK_DATA.\n",
                     program, looked.c_str(), program);
        return false;
    }
    std::error_code error;
    std::filesystem::path start = std::filesystem::current_path(error);
    if (std::filesystem::equivalent(start, tree, error)) return true;
    for (const char* variable : {"MRK_SCRIPT", "MRK_SHOTS", "MRK_AUDIO"}) {
        const char* value = std::getenv(variable);
        if (value && *value && value[0] != '/') setenv(variable, (start / value).c_str(), 1);
    }
    if (!std::getenv("MRK_SHOTS")) setenv("MRK_SHOTS", start.c_str(), 1);
    std::filesystem::current_path(tree, error);
    if (error) {
        std::fprintf(stderr, "%s: cannot enter the game directory %s: %s\n", program, tree.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

} // namespace platform
