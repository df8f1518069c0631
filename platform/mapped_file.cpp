#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/host_paths.h"

namespace platform {

MappedFile::MappedFile(const char* dosName) {
    if (!dosName || !*dosName) return;
    const std::string path = hostPath(dosName);
    const int fd = openHostFile(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) == 0) {
        size_ = size_t(st.st_size);
        if (size_ == 0) {
            open_ = true;
        } else if (void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0); p != MAP_FAILED) {
            data_ = static_cast<const uint8_t*>(p);
            open_ = true;
        } else {
            size_ = 0;
        }
    }
    // The map keeps the file's pages; the descriptor is not needed.
    ::close(fd);
}

MappedFile::~MappedFile() {
    if (data_) munmap(const_cast<uint8_t*>(data_), size_);
}

} // namespace platform
