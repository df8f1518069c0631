#include "encyclopedia/text/text_file.h"

#include <cstdio>
#include <fstream>

#include "encyclopedia/text/notice.h"
#include "framework/core/error.h"
#include "framework/files/language.h"
#include "platform/host_paths.h"

namespace {

// Long enough for every name the program asks for; longer ones are cut, never overrun.
constexpr size_t MessageSize = 500;

void tell(const char* format, const std::string& name) {
    char message[MessageSize];
    snprintf(message, sizeof message, format, name.c_str());
    showNotice(message, "OK");
}

} // namespace

void TextFile::open(const char* name) {
    close();
    name_ = name ? name : "";
    failed_ = false;
    try {
        // The lookup asks for a missing file; giving up there leaves the file missing here.
        path_ = platform::hostPath(resolveDataFile(name_.c_str()));
    } catch (const Error&) {
        path_.clear();
    }
    std::ifstream stream;
    if (!path_.empty()) stream.open(path_, std::ios::binary | std::ios::ate);
    if (!stream.good()) {
        failed_ = true;
        tell("File\r\r%s\r\ris missing", name_);
        return;
    }
    std::streamoff end = stream.tellg();
    if (end < 0 || !stream.good()) {
        failed_ = true;
        tell("File\r\r%s\r\ris missing", name_);
        return;
    }
    // Sizes beyond 32 bits read as too large.
    size_ = end > std::streamoff(INT32_MAX) ? INT32_MAX : int32_t(end);
}

void TextFile::read() {
    if (failed_ || path_.empty()) return;
    if (size_ > MaxSize) {
        std::printf("Error: data size=%d 2\n", int(size_));
        std::fflush(stdout);
        failed_ = true;
        size_ = 0;
        tell("File\r\r%s\r\ris too large to read", name_);
        return;
    }
    std::vector<uint8_t> bytes(size_t(size_) + 1, 0);
    std::ifstream stream(path_, std::ios::binary);
    if (size_ > 0) stream.read(reinterpret_cast<char*>(bytes.data()), size_);
    if (!stream.good() || stream.gcount() != size_) {
        failed_ = true;
        size_ = 0;
        bytes_.assign(1, 0);
        return;
    }
    bytes_ = std::move(bytes);
}

void TextFile::close() {
    name_.clear();
    path_.clear();
    bytes_.assign(1, 0);
    size_ = 0;
    failed_ = false;
}
