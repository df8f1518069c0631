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

// open(2) on a host path that never waits for another program: a file opened only to read
// must be a regular file (a FIFO nobody writes to would hold the program for ever, a device
// may never end), and a FIFO opened to write that no program reads is refused at once. Once
// open the descriptor blocks as usual. -1 on failure (errno EISDIR or EINVAL for what is no
// regular file), with why in `why` when it is given ("it is a directory", "it is not a regular
// file", "no program reads from it" or the system's own words).
int openHostFile(const char* path, int flags, std::string* why = nullptr, unsigned mode = 0666);
// The same as a stream, with fopen's modes.
FILE* openHostStream(const char* path, const char* mode, std::string* why = nullptr);

FILE* openFile(const char* dosName, const char* mode);
bool fileExists(const char* dosName);
// A regular file that can be read.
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
