/*
 * Maps DOS file names onto host paths and wraps the host's file calls in those names. hostPath
 * matches each component against its directory without regard to case until one is missing;
 * openFile, fileExists and the other DOS-name helpers all pass through it. listDirectory resolves
 * a pattern's directory the same way and filters its entries with wildcardMatch. openHostFile
 * opens without blocking, so an open never waits, then turns blocking back on; openHostStream
 * wraps it in a FILE. findDataTree and enterGameDirectory find the data directory and make it
 * current.
 */
#include "platform/host_paths.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

// Empty components from doubled or trailing slashes are dropped: "a//b/" gives {"a", "b"}, and "/"
// gives none.
std::vector<std::string> splitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` whose name equals `name` without regard to case; an exact match wins.
bool findEntry(const std::string& dir, const std::string& name, std::string& found) {
    struct stat st;
    std::string exact = (dir.empty() ? std::string(".") : dir) + "/" + name;
    // lstat rather than stat, so an exact name that is a dangling symlink still counts as present
    // and no scan is made.
    if (lstat(exact.c_str(), &st) == 0) {
        found = name;
        return true;
    }
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool ok = false;
    std::string best;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            // Several names that differ only in case: take the first in sorted order, so the
            // choice does not depend on the directory's order.
            if (!ok || best > e->d_name) best = e->d_name;
            ok = true;
        }
    }
    closedir(d);
    if (ok) found = best;
    return ok;
}

} // namespace

std::string hostPath(const char* dosName) {
    if (!dosName) return std::string();
    std::string name(dosName);
    std::replace(name.begin(), name.end(), '\\', '/');
    bool absolute = false;
    // A drive letter stands for the root of the host.
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
        // "C:\GAME" has become "C:/GAME" and now "/GAME"; "C:GAME" becomes "GAME" but is still
        // marked absolute, so it too resolves from the root.
        name.erase(0, 2);
        absolute = true;
    }
    if (!name.empty() && name[0] == '/') absolute = true;

    std::vector<std::string> parts = splitComponents(name);
    // For an absolute name the first lookup is in "/"; for a relative one `dir` is empty and
    // findEntry reads ".".
    std::string result = absolute ? "/" : "";
    std::string dir = absolute ? "/" : "";
    bool resolving = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string actual = part;
        // "." and ".." are kept as written and never looked up, and `dir` then includes them, so
        // the next lookup is relative to them.
        if (resolving && part != "." && part != "..") {
            std::string found;
            if (findEntry(dir, part, found)) actual = found;
            else resolving = false;   // below a missing component nothing can be found
        }
        // Worked case: "c:\Work\SAVE1.SAV" with /work/save1.sav on the host gives "/" then "/work"
        // then "/work/save1.sav".
        if (!result.empty() && result.back() != '/') result += '/';
        result += actual;
        dir = result;
    }
    // Only "" and a bare drive such as "C:" get here, giving "." and "/".
    if (result.empty()) result.assign(1, absolute ? '/' : '.');   // assign(1, c): GCC 12 warns falsely on = "x" here
    return result;
}

bool wildcardMatch(const char* pattern, const char* name) {
    // DOS splits both into base and extension at the last dot and matches each field on its
    // own: '*' fills the rest of a field, '?' matches one character or the end of the field.
    auto split = [](const char* s, std::string& base, std::string& ext, bool& hasDot) {
        const char* dot = strrchr(s, '.');
        // A name whose only dot is its first character, such as ".cfg", is all base with no
        // extension.
        if (dot && dot != s) {
            base.assign(s, dot);
            ext.assign(dot + 1);
            hasDot = true;
        } else {
            base = s;
            ext.clear();
            hasDot = false;
        }
    };
    auto field = [](const std::string& p, const std::string& n) {
        for (size_t i = 0; i < p.size(); ++i) {
            char pc = p[i];
            if (pc == '*') return true;
            // Past the end of the name '?' still continues, so "AB?" matches "AB" and "ABC" but
            // not "ABCD", which fails the length test below.
            if (pc == '?') continue;   // one character, or none at the end of the field
            if (i >= n.size()) return false;
            if (std::toupper(static_cast<unsigned char>(pc)) != std::toupper(static_cast<unsigned char>(n[i])))
                return false;
        }
        // With no '*', the name may be no longer than the pattern. For "*" against "GAME.SAV", the
        // extension field compares "" with "SAV" and fails on this test; for "*.*" against
        // "README", field("*", "") succeeds.
        return n.size() <= p.size();
    };
    std::string pb, pe, nb, ne;
    bool pDot, nDot;
    split(pattern, pb, pe, pDot);
    split(name, nb, ne, nDot);
    if (!pDot) pe.clear();
    return field(pb, nb) && field(pe, ne);
}

std::vector<DirEntry> listDirectory(const char* dosPattern) {
    std::vector<DirEntry> entries;
    std::string pattern(dosPattern ? dosPattern : "*.*");
    std::replace(pattern.begin(), pattern.end(), '\\', '/');
    std::string dirPart, filePart;
    size_t slash = pattern.rfind('/');
    if (slash == std::string::npos) {
        // "C:*.sav" names the current directory of that drive.
        size_t colon = pattern.rfind(':');
        filePart = colon == std::string::npos ? pattern : pattern.substr(colon + 1);
        dirPart.assign(1, '.');
    } else {
        // The directory part keeps its trailing slash, which splitComponents drops, so
        // "gamedata\*.btl" lists hostPath("gamedata/").
        dirPart = pattern.substr(0, slash + 1);
        filePart = pattern.substr(slash + 1);
    }
    std::string dir = hostPath(dirPart.c_str());
    DIR* d = opendir(dir.c_str());
    // A directory that cannot be opened gives an empty list, the same as one with no matches.
    if (!d) return entries;
    while (dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        if (!wildcardMatch(filePart.c_str(), e->d_name)) continue;
        std::string full = dir + "/" + e->d_name;
        struct stat st;
        // Entries that stat cannot follow, such as dangling symlinks, are left out.
        if (stat(full.c_str(), &st) != 0) continue;
        DirEntry entry;
        entry.name = e->d_name;
        entry.directory = S_ISDIR(st.st_mode);
        // Sizes that do not fit in 32 bits are clamped to 0xFFFFFFFF.
        entry.size = st.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu : uint32_t(st.st_size);
        entries.push_back(entry);
    }
    closedir(d);
    // readdir's order is the filesystem's; sorting by a byte comparison of the host names makes
    // the listing the same on every host.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

int openHostFile(const char* path, int flags, std::string* why, unsigned mode) {
    // With O_NONBLOCK, a read-only open of a FIFO returns at once even with no writer (and is then
    // refused below as not regular), and a write-only open with no reader fails with ENXIO.
    const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode_t(mode));
    struct stat st;
    if (fd < 0) {
        const int error = errno;
        // Opened to write without waiting, a FIFO says so when no program reads it.
        const bool fifo = error == ENXIO && stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
        if (why) *why = fifo ? "no program reads from it" : std::strerror(error);
        return -1;
    }
    // Only read-only opens are checked for a regular file; a write open of a device, or of a FIFO
    // that has a reader, is kept.
    const bool readOnly = (flags & O_ACCMODE) == O_RDONLY;
    int refused = 0;
    if (fstat(fd, &st) != 0)
        refused = errno;
    else if (readOnly && !S_ISREG(st.st_mode))
        refused = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (refused) {
        if (why) *why = refused == EISDIR ? "it is a directory" : refused == EINVAL ? "it is not a regular file"
                                                                                    : std::strerror(refused);
        ::close(fd);
        // errno is set after close, which may change it, so callers see EISDIR, EINVAL or the
        // fstat error.
        errno = refused;
        return -1;
    }
    const int status = fcntl(fd, F_GETFL);
    // Blocking is restored so later reads and writes wait as usual; if F_GETFL fails, the
    // descriptor stays non-blocking.
    if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

FILE* openHostStream(const char* path, const char* mode, std::string* why) {
    int flags;
    // Only the first character of the mode picks the flags, and a '+' anywhere keeps create,
    // truncate or append but makes the access read-write: "w+" gives O_RDWR|O_CREAT|O_TRUNC.
    switch (mode[0]) {
    case 'r': flags = O_RDONLY; break;
    case 'w': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default:
        if (why) *why = std::strerror(EINVAL);
        return nullptr;
    }
    if (std::strchr(mode, '+')) flags = (flags & ~O_ACCMODE) | O_RDWR;
    const int fd = openHostFile(path, flags, why);
    if (fd < 0) return nullptr;
    // If fdopen fails, the descriptor is closed here, since no stream owns it.
    FILE* file = fdopen(fd, mode);
    if (!file) {
        if (why) *why = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

FILE* openFile(const char* dosName, const char* mode) {
    // A null or empty name fails before hostPath, which would otherwise map "" to ".".
    if (!dosName || !*dosName) return nullptr;
    return openHostStream(hostPath(dosName).c_str(), mode);
}

bool fileExists(const char* dosName) {
    struct stat st;
    // True for directories as well; fileReadable below also requires a regular file that access
    // allows to be read.
    return dosName && *dosName && stat(hostPath(dosName).c_str(), &st) == 0;
}

bool fileReadable(const char* dosName) {
    if (!dosName || !*dosName) return false;
    const std::string path = hostPath(dosName);
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

bool removeFile(const char* dosName) {
    return dosName && *dosName && unlink(hostPath(dosName).c_str()) == 0;
}

bool renameFile(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return false;
    return rename(hostPath(from).c_str(), hostPath(to).c_str()) == 0;
}

bool makeDirectory(const char* dosName) {
    return dosName && *dosName && mkdir(hostPath(dosName).c_str(), 0755) == 0;
}

std::string currentDirectory() {
    char buffer[4096];
    // If getcwd fails, for example on a path longer than the buffer or a removed directory, the
    // result is ".".
    if (!getcwd(buffer, sizeof buffer)) return ".";
    return buffer;
}

std::string programDirectory() {
    char buffer[4096];
    // readlink does not terminate its buffer, so exactly n bytes are used; where /proc is absent
    // the result is empty.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    std::string path(buffer, size_t(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string findDataTree(const char* marker, const char* named, const std::string& programDir, std::string& looked) {
    std::vector<std::string> candidates;
    // A named directory is the only candidate, with no fallback to the others.
    if (named && *named) {
        candidates.push_back(named);
    } else {
        candidates.push_back(currentDirectory());
        if (!programDir.empty()) {
            candidates.push_back(programDir);
            candidates.push_back(programDir + "/../data");
        }
    }
    looked.clear();
    for (const std::string& dir : candidates) {
        // The marker's name is matched without regard to case, as every data file's is.
        std::string found;
        // `looked` lists only the directories that failed, in the order they were tried.
        if (isDirectory(dir) && findEntry(dir, marker, found)) return dir;
        if (!looked.empty()) looked += ", ";
        looked += dir;
    }
    return std::string();
}

bool enterGameDirectory(const std::string& tree, std::string& error) {
    std::error_code code;
    std::filesystem::path start = std::filesystem::current_path(code);
    // If the start already is the tree, nothing is changed: the variables stay as they are, and an
    // unset MRK_SHOTS still defaults to this same directory. If either path is missing, equivalent
    // reports an error, counts as false, and the move goes ahead.
    if (std::filesystem::equivalent(start, tree, code)) return true;
    for (const char* variable : {"MRK_SCRIPT", "MRK_SHOTS", "MRK_AUDIO", "MRK_HASH"}) {
        const char* value = std::getenv(variable);
        // A relative value is rebased onto the start directory: "run/in.txt" given in /tmp becomes
        // "/tmp/run/in.txt".
        if (value && *value && value[0] != '/') setenv(variable, (start / value).c_str(), 1);
    }
    if (!std::getenv("MRK_SHOTS")) setenv("MRK_SHOTS", start.c_str(), 1);
    // The variables are already rewritten by this point, even if the change of directory then
    // fails.
    std::filesystem::current_path(tree, code);
    if (code) {
        error = code.message();
        return false;
    }
    return true;
}

} // namespace platform
