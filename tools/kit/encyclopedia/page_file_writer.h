// The encyclopedia's page files: the texts of a section's pages one after another, each ended
// by "@@" and a line end, the section's last by "@@@". Lines end with CR LF; the writer turns
// a lone line feed into CR LF. A page begins with a two-byte code, "~h" or "~H" as a rule: the
// text after it up to the first '(' or '~' is the page's title in the selection lists.
//
// The index a book is written with holds no byte read as '@' or '~' in its numbers, and no
// '@' in its keywords: a link finds its page by counting the '@' bytes before the keyword. A
// page whose offset would hold such a byte begins a few bytes later, after blanks added to
// the end of the page before it.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kit {

// True when none of the number's four bytes is '@' or '~'.
bool isIndexSafeNumber(uint32_t value);

class PageFileWriter {
public:
    // Adds a page; returns the offset of its text, one that isIndexSafeNumber. Throws
    // std::invalid_argument for a text that holds a NUL or an "@@" of its own.
    uint32_t page(const std::string& text);
    // The last page added ends the section ("@@@").
    void endSection();

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    bool empty() const { return bytes_.empty(); }

private:
    std::vector<uint8_t> bytes_;
};

// An index and its page files built together, so that offsets always agree.
struct BookPage {
    std::string keyword;
    std::string text;        // ignored in a media section
    uint16_t media = 0;
    std::string keyword2;
};

struct BookSection {
    char letter = '0';
    std::string file;        // the page file's name as the book keys it; empty: a media section
    std::string title;       // the header's keyword: a link with it opens page 0
    uint16_t media = 0;
    std::string page0;       // page 0's text; only the first section of a file has one
    std::vector<BookPage> pages;
    std::string title2;
};

struct Book {
    std::vector<uint8_t> index;
    std::map<std::string, std::vector<uint8_t>> files;
};

// Sections in index order. Page 0 of a section is the first text of its file; a later
// section of the same file has no page 0 of its own. Entries of a media section get offset 1.
// Throws std::invalid_argument for a keyword with an '@' or a media number with a byte read
// as '@' or '~'.
Book buildBook(const std::vector<BookSection>& sections);

} // namespace kit
