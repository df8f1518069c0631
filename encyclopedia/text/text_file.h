// A text file of the encyclopedia (the page index, a page file) read whole into memory, with a
// NUL after its last byte so that a scan always ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TextFile {
public:
    // Files above this size are refused unread.
    static constexpr int32_t MaxSize = 200000;

    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Looks the file up like every data file and takes its size. A file that cannot be found
    // or opened says "File ... is missing", leaves the file empty and sets failed.
    void open(const char* name);
    // Reads the whole file. A file above MaxSize is refused with a message and nothing is read.
    void read();
    void close();

    const uint8_t* text() const { return bytes_.data(); }
    int32_t size() const { return size_; }
    bool failed() const { return failed_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::string path_;
    std::vector<uint8_t> bytes_ = {0};
    int32_t size_ = 0;
    bool failed_ = false;
};
