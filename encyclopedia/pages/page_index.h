// The page index "dbdata\ptr" as the browser reads it: section headers (NUL, '@', NUL, title,
// '~', letter) and page entries (NUL, '@', keyword, '~', letter, 32-bit offset, 16-bit media),
// a doubled '~' bringing in a second keyword. The records are found once, walking the file:
// the binary fields of a record are skipped, so bytes in them never read as a record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int SectionLetterCount = 33;  // '0' to 'P'
// The page offset of a page that does not exist.
constexpr int32_t NoPage = 2;

inline bool isSectionLetter(int letter) { return letter >= '0' && letter <= 'P'; }

struct IndexRecord {
    int32_t at = 0;              // the NUL that opens it
    bool header = false;
    int32_t keywordEnd = 0;      // the '~' after the first keyword
    int32_t keyword2End = -1;    // the '~' after the second keyword; -1 for none
    int32_t letterAt = -1;       // -1: the file ends before the letter
    uint8_t letter = 0;
    bool complete = false;       // offset and media are there
    uint32_t offset = 0;
    uint16_t media = 0;
};

struct PageHeader {
    uint8_t letter = '0';
    int32_t offset = NoPage;
    int32_t media = 0;
};

class PageIndex {
public:
    // The text must stay alive and unchanged while the index is used.
    void parse(const uint8_t* text, int32_t size);

    // Where the section's pages begin (the byte after its letter); 0 when it has no header.
    int32_t sectionStart(int letter) const;
    // Page n of the section (0: the section itself). A page that does not exist has offset
    // NoPage; then the letter is left as given.
    PageHeader pageHeader(int letter, int page) const;
    // Pages after page 0, as Next and Previous count them: none for the sections that are
    // read as one long page.
    int countPages(int letter) const;
    // Rows of the section's selection list: page 0 and every entry up to the next header.
    int listEntries(int letter) const;
    // The page whose keyword ends just before `position` (a result of findLinkTarget): its
    // letter, and its number counted as the '@' bytes between its section's header and the
    // keyword. False when no keyword of a record ends there.
    bool linkTarget(int32_t position, uint8_t& letter, int& page) const;

    const std::vector<IndexRecord>& records() const { return records_; }
    const uint8_t* text() const { return text_; }
    int32_t size() const { return size_; }

private:
    // The first record at or after the position; records_.size() when none.
    size_t firstRecordFrom(int32_t position) const;
    int entriesFrom(size_t record) const;

    const uint8_t* text_ = nullptr;
    int32_t size_ = 0;
    std::vector<IndexRecord> records_;
    int32_t starts_[SectionLetterCount] = {};
};

// A link word's place in the index: the position just after the '~' that ends the first
// keyword matching it, or -1. A capital in the index also matches the same letter in lower
// case in the link word; after the first letter either case matches the other. Only letters
// are matched across case, and nothing is read beyond the index's size.
int32_t findLinkTarget(const uint8_t* text, int32_t size, const char* word);
