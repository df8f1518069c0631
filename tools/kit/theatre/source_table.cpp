#include "tools/kit/theatre/source_table.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kit::theatre_text {

namespace {

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> splitFields(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t bar = text.find('|', start);
        fields.push_back(trimmed(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return fields;
}

} // namespace

void SourceLine::fail(const std::string& what) const {
    throw SourceError(file + ":" + std::to_string(number) + ": " + what);
}

const std::string& SourceLine::field(size_t index, const char* what) const {
    if (index >= fields.size() || fields[index].empty()) fail(std::string("missing ") + what);
    return fields[index];
}

void SourceLine::expectFields(size_t least, size_t most, const char* form) const {
    if (fields.size() < least || fields.size() > most) fail(std::string("expected ") + form);
}

std::vector<SourceLine> readSourceLines(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw SourceError(path + ": cannot open");
    std::vector<SourceLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::string body = trimmed(text);
        if (body.empty()) continue;
        if (body[0] == '|') {
            if (lines.empty()) {
                SourceLine orphan{path, number, {}};
                orphan.fail("a continued line with nothing above it");
            }
            std::vector<std::string> more = splitFields(body.substr(1));
            lines.back().fields.insert(lines.back().fields.end(), more.begin(), more.end());
            continue;
        }
        lines.push_back({path, number, splitFields(body)});
    }
    return lines;
}

long parseInteger(const SourceLine& line, const std::string& text, long low, long high, const char* what) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(begin, &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || value < low || value > high)
        line.fail(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                  std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

double parseDegrees(const SourceLine& line, const std::string& text, double limit, const char* what) {
    const char* begin = text.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    if (text.empty() || *end != '\0' || !(value >= -limit && value <= limit))
        line.fail(std::string(what) + " must be degrees within +-" + std::to_string(int(limit)) + ", not \"" + text +
                  "\"");
    return value;
}

uint8_t parseOwner(const SourceLine& line, const std::string& text) {
    if (text == "usa") return 1;
    if (text == "csa") return 2;
    if (text == "none") return 0;
    line.fail("owner must be usa, csa or none, not \"" + text + "\"");
}

void parseRatings(const SourceLine& line, const std::string& text, unsigned char out[4]) {
    std::istringstream words(text);
    std::string word;
    int count = 0;
    while (words >> word) {
        if (count == 4) line.fail("a general has four ratings");
        out[count++] = static_cast<unsigned char>(parseInteger(line, word, 0, 255, "a rating"));
    }
    if (count != 4) line.fail("a general has four ratings");
}

} // namespace kit::theatre_text
