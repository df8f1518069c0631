// A whole file rewritten beside itself and put in place of the old one in one step, safe when
// several programs rewrite the same file in one directory.
//
// Writers take turns: each holds an advisory lock on "<name>.lock" (in the same directory)
// from before it reads the old file until the new one is in place, so no writer starts from a
// copy that another is about to replace, and no update is lost. Each writes a temporary file of
// its own ("<name>.tmp-XXXXXX"), flushed to the disk before it is renamed over the file. Only a
// writer that holds the lock has a temporary file, so any found by the next writer were left
// by a program that was killed; that writer removes them. A finished writer removes its lock
// file while still holding the lock; a writer that got the lock of a removed file tries again.
#pragma once
#include <cstdio>
#include <string>

namespace platform {

class FileRewrite {
public:
    // Takes the lock (waiting for another writer to finish), removes stale temporary files and
    // creates this writer's own.
    explicit FileRewrite(const char* dosName);
    // Without a successful commit the temporary file is removed and the old file stays.
    ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    // Where the new content goes; null when the lock or the temporary file could not be had.
    FILE* out() const { return out_; }
    // Flushes the new file to the disk and renames it over the old one. False, with the old
    // file as it was, when anything failed (a write before it included).
    bool commit();
    // The system's error number of the step that failed (creating the temporary file, or
    // flushing, closing or renaming it), 0 while nothing has.
    int error() const { return error_; }

private:
    void discard();
    void failed(int error);

    std::string directory_;
    std::string target_;
    std::string temporary_;
    std::string lockPath_;
    int lock_ = -1;
    FILE* out_ = nullptr;
    int error_ = 0;
};

} // namespace platform
