// The encyclopedia's page index "dbdata\ptr": section headers and page entries, each opened by
// a NUL byte and '@' (a header by a second NUL), with one or two keywords ended by '~' (a doubled
// '~' brings in the second), the section letter of the page, the offset of its text in the
// section's page file (unsigned 32-bit) and a media number (unsigned 16-bit), little-endian.
// Section headers are written like entries with offset 0, so a header read as a page is none.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Section letters run from '0' to 'P'.
bool isSectionLetter(char letter);

class PageIndexWriter {
public:
    // A section header. Its title is also a keyword: a link with that text opens page 0.
    void section(char letter, const std::string& title, uint16_t media = 0, const std::string& title2 = "");
    // A page entry: page n of the section is the n-th entry after its header.
    void page(const std::string& keyword, char letter, uint32_t offset, uint16_t media = 0,
              const std::string& keyword2 = "");
    // Free text between records; the browser skips it.
    void text(const std::string& words);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Where the next record begins.
    size_t size() const { return bytes_.size(); }

private:
    void record(bool header, const std::string& keyword, const std::string& keyword2, char letter,
                uint32_t offset, uint16_t media);
    std::vector<uint8_t> bytes_;
};

} // namespace kit
