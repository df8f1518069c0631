#include "tools/kit/encyclopedia/page_file_writer.h"

#include <stdexcept>

#include "tools/kit/encyclopedia/page_index_writer.h"

namespace kit {

namespace {

const std::string PageEnd = "@@\r\n";

} // namespace

uint32_t PageFileWriter::page(const std::string& text) {
    if (text.find('\0') != std::string::npos) throw std::invalid_argument("a page text holds a NUL");
    if (text.find("@@") != std::string::npos) throw std::invalid_argument("a page text holds \"@@\"");
    uint32_t offset = uint32_t(bytes_.size());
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
    for (const BookSection& s : sections) {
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
