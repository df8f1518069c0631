#include "tools/kit/encyclopedia/page_index_writer.h"

#include <stdexcept>

#include "framework/files/byte_order.h"

namespace kit {

namespace {

void checkKeyword(const std::string& keyword, bool optional) {
    if (keyword.empty() && !optional) throw std::invalid_argument("an index keyword is empty");
    for (char c : keyword)
        if (c == '~' || c == 0 || c == '\r' || c == '\n')
            throw std::invalid_argument("index keyword \"" + keyword + "\" holds a '~', a NUL or a line end");
}

} // namespace

bool isSectionLetter(char letter) { return letter >= '0' && letter <= 'P'; }

void PageIndexWriter::section(char letter, const std::string& title, uint16_t media, const std::string& title2) {
    record(true, title, title2, letter, 0, media);
}

void PageIndexWriter::page(const std::string& keyword, char letter, uint32_t offset, uint16_t media,
                           const std::string& keyword2) {
    // Offset 0 marks a page that does not exist, 2 is the browser's own mark for one.
    if (offset == 0 || offset == 2) throw std::invalid_argument("page \"" + keyword + "\" has offset 0 or 2");
    record(false, keyword, keyword2, letter, offset, media);
}

void PageIndexWriter::text(const std::string& words) {
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] == 0 || words[i] == '~')
            throw std::invalid_argument("free index text holds a NUL or a '~'");
    bytes_.insert(bytes_.end(), words.begin(), words.end());
}

void PageIndexWriter::record(bool header, const std::string& keyword, const std::string& keyword2, char letter,
                             uint32_t offset, uint16_t media) {
    if (!isSectionLetter(letter)) throw std::invalid_argument(std::string("bad section letter '") + letter + "'");
    checkKeyword(keyword, false);
    checkKeyword(keyword2, true);
    bytes_.push_back(0);
    bytes_.push_back('@');
    if (header) bytes_.push_back(0);
    bytes_.insert(bytes_.end(), keyword.begin(), keyword.end());
    bytes_.push_back('~');
    if (!keyword2.empty()) {
        bytes_.push_back('~');
        bytes_.insert(bytes_.end(), keyword2.begin(), keyword2.end());
        bytes_.push_back('~');
    }
    bytes_.push_back(uint8_t(letter));
    bytes::appendLe32(bytes_, offset);
    bytes::appendLe16(bytes_, media);
}

} // namespace kit
