#include "tools/kit/encyclopedia/page_file_writer.h"

#include <stdexcept>

#include "tools/kit/encyclopedia/page_index_writer.h"

namespace kit {

namespace {

const std::string PageEnd = "@@\r\n";

} // namespace

// The index stores a page's offset in four bytes between its keywords. A byte there that reads
// as '@' would be counted by a link's search for its page, and one that reads as '~' would end
// a keyword.
bool isIndexSafeNumber(uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        uint8_t b = uint8_t(value >> (8 * k));
        if (b == '@' || b == '~') return false;
    }
    return true;
}

uint32_t PageFileWriter::page(const std::string& text) {
    if (text.find('\0') != std::string::npos) throw std::invalid_argument("a page text holds a NUL");
    if (text.find("@@") != std::string::npos) throw std::invalid_argument("a page text holds \"@@\"");
    uint32_t offset = uint32_t(bytes_.size());
    if (!isIndexSafeNumber(offset)) {
        // Blanks at the end of the page before, ahead of its line end and its "@@": the layout
        // draws nothing for them, and the page still ends right before this one begins.
        uint32_t blanks = 1;
        while (!isIndexSafeNumber(offset + blanks)) ++blanks;
        size_t at = bytes_.size() - 2;   // the end mark's line end
        while (at > 0 && bytes_[at - 1] == '@') --at;
        if (at >= 2 && bytes_[at - 2] == '\r' && bytes_[at - 1] == '\n') at -= 2;
        bytes_.insert(bytes_.begin() + long(at), blanks, uint8_t(' '));
        offset += blanks;
    }
    char previous = 0;
    for (char c : text) {
        if (c == '\n' && previous != '\r') bytes_.push_back('\r');
        bytes_.push_back(uint8_t(c));
        previous = c;
    }
    if (previous != '\n' && !text.empty()) {
        bytes_.push_back('\r');
        bytes_.push_back('\n');
    }
    bytes_.insert(bytes_.end(), PageEnd.begin(), PageEnd.end());
    return offset;
}

void PageFileWriter::endSection() {
    if (bytes_.size() < PageEnd.size()) return;
    // "@@\r\n" becomes "@@@\r\n": nothing after it moves, since it is the end.
    bytes_.insert(bytes_.end() - 2, '@');
}

Book buildBook(const std::vector<BookSection>& sections) {
    Book book;
    PageIndexWriter index;
    std::map<std::string, PageFileWriter> files;
    // What a link's search reads as mark-up stays out of keywords and numbers (see isIndexSafeNumber).
    auto check = [](const std::string& keyword, const std::string& keyword2, uint16_t media) {
        if (keyword.find('@') != std::string::npos || keyword2.find('@') != std::string::npos)
            throw std::invalid_argument("keyword \"" + keyword + "\" holds an '@'");
        if (!isIndexSafeNumber(media))
            throw std::invalid_argument("\"" + keyword + "\": media number " + std::to_string(media) +
                                        " holds a byte read as '@' or '~'");
    };
    for (const BookSection& s : sections) {
        check(s.title, s.title2, s.media);
        for (const BookPage& p : s.pages) check(p.keyword, p.keyword2, p.media);
        index.section(s.letter, s.title, s.media, s.title2);
        if (s.file.empty()) {
            for (const BookPage& p : s.pages) index.page(p.keyword, s.letter, 1, p.media, p.keyword2);
            continue;
        }
        PageFileWriter& file = files[s.file];
        if (file.empty()) {
            file.page(s.page0);
        } else if (!s.page0.empty()) {
            throw std::invalid_argument("section '" + std::string(1, s.letter) + "' shares " + s.file +
                                        " and cannot have a page 0 of its own");
        }
        for (const BookPage& p : s.pages) index.page(p.keyword, s.letter, file.page(p.text), p.media, p.keyword2);
        file.endSection();
    }
    book.index = index.bytes();
    for (auto& [name, writer] : files) book.files[name] = writer.bytes();
    return book;
}

} // namespace kit
