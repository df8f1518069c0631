#include "platform/data_tree.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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
    std::string error;
    if (!enterGameDirectory(tree, error)) {
        std::fprintf(stderr, "%s: cannot enter the game directory %s: %s\n", program, tree.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace platform
