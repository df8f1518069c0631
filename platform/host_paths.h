// DOS file names to Linux paths. The one place that does it: backslashes become slashes, a
// drive letter stands for the root, and each component is matched against the directory
// without regard to case. A component that does not exist is kept as given (so new files
// are created under the name the program wrote).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

std::string hostPath(const char* dosName);

struct DirEntry {
    std::string name;   // the name as it is on the host
    bool directory;
    uint32_t size;
};

// DOS wildcard listing: "gamedata\*.btl", "*.sav", "work\*.*". The pattern's last component
// holds '*' and '?' as DOS reads them ("*.*" matches every name, "*" only names without an
// extension), matched without regard to case. Sorted by name.
std::vector<DirEntry> listDirectory(const char* dosPattern);

// DOS wildcard match of one 8.3-style name against a pattern.
bool wildcardMatch(const char* pattern, const char* name);

FILE* openFile(const char* dosName, const char* mode);
bool fileExists(const char* dosName);
bool fileReadable(const char* dosName);
bool removeFile(const char* dosName);
bool renameFile(const char* from, const char* to);
bool makeDirectory(const char* dosName);
// The current directory of the process, as the program sees it.
std::string currentDirectory();

// The directory the running program's file is in (empty when the host cannot say).
std::string programDirectory();

// The game directory, where the data tree is: the first directory that holds the marker file.
// When a directory is named (the player's choice, from the environment) only that one counts;
// otherwise the current directory, the program's own directory and "../data" beside it (the
// layout of the build) are tried in this order. Empty when none holds it; `looked` then lists
// the directories tried.
std::string findDataTree(const char* marker, const char* named, const std::string& programDir, std::string& looked);

// Makes the game directory the current one. The headless variables that name files
// (MRK_SCRIPT, MRK_SHOTS, MRK_AUDIO, MRK_HASH) keep meaning what they meant where the program was started, and
// screenshots land there unless MRK_SHOTS says otherwise. Call it before the machine starts.
// False with the reason when the directory cannot be entered.
bool enterGameDirectory(const std::string& tree, std::string& error);

} // namespace platform
