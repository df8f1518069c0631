// A host file mapped into memory, named as the program names its files.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// A file read through a read-only memory map, opened once: any part of it is then read
// without a system call. Not open when the file cannot be opened or mapped; an empty file is
// open with no bytes.
class MappedFile {
public:
    explicit MappedFile(const char* dosName);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool isOpen() const { return open_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool open_ = false;
};

} // namespace platform
