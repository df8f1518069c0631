// The line format shared by the campaign's history files: fields separated by "|", text after
// "#" a comment, blank lines skipped, and a line whose first field is empty (it starts with
// "|") going on with the line above. Every failure throws a SourceError that already names the
// file and the line.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kit::theatre_text {

struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SourceLine {
    std::string file;   // for messages
    int number = 0;     // of its first physical line
    std::vector<std::string> fields;  // trimmed

    [[noreturn]] void fail(const std::string& what) const;
    // The field, or a failure naming what is missing.
    const std::string& field(size_t index, const char* what) const;
    void expectFields(size_t least, size_t most, const char* form) const;
};

// The logical lines of a file; a missing file fails.
std::vector<SourceLine> readSourceLines(const std::string& path);

// Field parsers: each fails on the line with what it expected.
long parseInteger(const SourceLine& line, const std::string& text, long low, long high, const char* what);
double parseDegrees(const SourceLine& line, const std::string& text, double limit, const char* what);
// usa, csa or none.
uint8_t parseOwner(const SourceLine& line, const std::string& text);
// Four ratings 0 to 255.
void parseRatings(const SourceLine& line, const std::string& text, unsigned char out[4]);

} // namespace kit::theatre_text
