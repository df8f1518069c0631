#include "platform/file_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host_paths.h"

namespace platform {
namespace {

const char TemporaryMark[] = ".tmp-";
constexpr size_t UniquePartLength = 6;  // what mkstemp fills in

// The directory and the last component of a host path.
void splitPath(const std::string& path, std::string& directory, std::string& base) {
    size_t slash = path.rfind('/');
    // assign(1, c): GCC 12 warns falsely on = "x" here.
    if (slash == std::string::npos) {
        directory.assign(1, '.');
        base = path;
    } else {
        if (slash == 0) directory.assign(1, '/');
        else directory = path.substr(0, slash);
        base = path.substr(slash + 1);
    }
}

bool isTemporaryOf(const char* entry, const std::string& base) {
    size_t prefix = base.size() + sizeof TemporaryMark - 1;
    return strlen(entry) == prefix + UniquePartLength && strncmp(entry, base.c_str(), base.size()) == 0 &&
           strncmp(entry + base.size(), TemporaryMark, sizeof TemporaryMark - 1) == 0;
}

// Only called with the lock held: no live writer has a temporary file then.
void removeStaleTemporaries(const std::string& directory, const std::string& base) {
    DIR* d = opendir(directory.c_str());
    if (!d) return;
    while (dirent* e = readdir(d))
        if (isTemporaryOf(e->d_name, base)) unlink((directory + "/" + e->d_name).c_str());
    closedir(d);
}

// Opens and locks the lock file. A writer that finishes removes its lock file while it still
// holds the lock, so a lock taken on a file no longer at that name guards nothing: try again on
// the one there now. -1 when the file system cannot lock.
int takeLock(const std::string& path) {
    for (;;) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return -1;
        int r;
        while ((r = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (r != 0) {
            close(fd);
            return -1;
        }
        struct stat held, named;
        if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        close(fd);
    }
}

void syncDirectory(const std::string& directory) {
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

} // namespace

FileRewrite::FileRewrite(const char* dosName) {
    if (!dosName || !*dosName) return;
    target_ = hostPath(dosName);
    std::string base;
    splitPath(target_, directory_, base);

    lockPath_ = directory_ + "/" + base + ".lock";
    lock_ = takeLock(lockPath_);
    // Where the file system cannot lock, the rewrite still goes ahead (a setting must not be
    // dropped for that), but what may be another writer's file is left alone.
    if (lock_ >= 0) removeStaleTemporaries(directory_, base);

    temporary_ = directory_ + "/" + base + TemporaryMark + std::string(UniquePartLength, 'X');
    int fd = mkstemp(temporary_.data());
    if (fd < 0) {
        failed(errno);
        temporary_.clear();
        return;
    }
    // mkstemp makes the file private; a settings file is as readable as any other new file.
    fchmod(fd, 0644);
    out_ = fdopen(fd, "w");
    if (!out_) {
        failed(errno);
        close(fd);
        discard();
    }
}

void FileRewrite::failed(int error) {
    if (!error_) error_ = error ? error : EIO;
}

FileRewrite::~FileRewrite() {
    discard();
    if (lock_ >= 0) {
        // Removed before it is released: a writer waiting on it sees it gone and takes the next.
        unlink(lockPath_.c_str());
        close(lock_);
    }
}

void FileRewrite::discard() {
    if (out_) fclose(out_);
    out_ = nullptr;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

bool FileRewrite::commit() {
    if (!out_) {
        failed(EBADF);
        return false;
    }
    // A write that failed earlier left its mark on the stream, and maybe no error number.
    errno = 0;
    bool ok = fflush(out_) == 0 && ferror(out_) == 0 && fsync(fileno(out_)) == 0;
    if (!ok) failed(errno);
    FILE* file = out_;
    out_ = nullptr;
    if (fclose(file) != 0 && ok) {
        failed(errno);
        ok = false;
    }
    if (ok && rename(temporary_.c_str(), target_.c_str()) != 0) {
        failed(errno);
        ok = false;
    }
    if (!ok) {
        discard();
        return false;
    }
    temporary_.clear();
    syncDirectory(directory_);
    return true;
}

} // namespace platform
