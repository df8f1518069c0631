// The quoted includes of a source folder's files, read from the sources: the layering tests
// check what the compiler cannot see inside one library.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace source_includes {

// Every quoted include of the .h and .cpp files below `folder` (relative to the source root), as
// (file, header), the file relative to the root.
inline std::vector<std::pair<std::string, std::string>> quotedIncludes(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> found;
    const fs::path root = MRK_SOURCE_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path());
        const std::string file = fs::relative(entry.path(), root).generic_string();
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("#include \"");
            if (at == std::string::npos) continue;
            const size_t start = at + 10, end = line.find('"', start);
            if (end != std::string::npos) found.emplace_back(file, line.substr(start, end - start));
        }
    }
    return found;
}

} // namespace source_includes
