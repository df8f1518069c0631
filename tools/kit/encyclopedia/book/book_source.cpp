#include "tools/kit/encyclopedia/book/book_source.h"

#include <fstream>
#include <set>

#include "tools/kit/theatre/source_table.h"

namespace kit::book {

using theatre_text::SourceError;
using theatre_text::SourceLine;

namespace {

constexpr const char* HeaderMark = "==";

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

[[noreturn]] void fail(const SourcePlace& at, const std::string& what) { throw SourceError(at.text() + ": " + what); }

std::vector<std::string> fieldsOf(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t bar = text.find('|', start);
        fields.push_back(trimmed(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) return fields;
        start = bar + 1;
    }
}

// "1863" or "1861-1865".
void parseYears(const SourcePlace& at, const std::string& text, int& first, int& last) {
    size_t dash = text.find('-');
    auto year = [&](const std::string& s) {
        if (s.size() != 4 || s.find_first_not_of("0123456789") != std::string::npos)
            fail(at, "years must be YYYY or YYYY-YYYY, not \"" + text + "\"");
        return std::stoi(s);
    };
    first = year(dash == std::string::npos ? text : text.substr(0, dash));
    last = dash == std::string::npos ? first : year(text.substr(dash + 1));
    if (last < first) fail(at, "years \"" + text + "\" run backwards");
}

SourcePage pageHeader(const SourcePlace& at, const std::string& body) {
    std::vector<std::string> f = fieldsOf(body);
    if (f.size() > 4) fail(at, "a page header is == KEYWORD | KEYWORD2 | MEDIA | YEARS");
    SourcePage page;
    page.header = at;
    page.keyword = f[0];
    if (page.keyword.empty() || page.keyword == "-") fail(at, "a page needs a keyword");
    if (f.size() > 1 && f[1] != "-") page.keyword2 = f[1];
    if (f.size() > 2 && !f[2].empty() && f[2] != "-") {
        if (f[2].find_first_not_of("0123456789") != std::string::npos || f[2].size() > 5)
            fail(at, "the media number must be a whole number, not \"" + f[2] + "\"");
        page.media = std::stoi(f[2]);
        if (page.media > 65535) fail(at, "the media number is above 65535");
    }
    if (f.size() > 3 && !f[3].empty() && f[3] != "-") parseYears(at, f[3], page.firstYear, page.lastYear);
    for (const std::string* k : {&page.keyword, &page.keyword2})
        if (k->find('~') != std::string::npos || k->find('@') != std::string::npos)
            fail(at, "a keyword may not hold '~' or '@'");
    return page;
}

// Blank lines at either end of a page are no part of it.
void finishPage(SourcePage& page, std::vector<std::string>& lines) {
    while (!lines.empty() && trimmed(lines.back()).empty()) {
        lines.pop_back();
        page.lines.pop_back();
    }
    size_t first = 0;
    while (first < lines.size() && trimmed(lines[first]).empty()) ++first;
    lines.erase(lines.begin(), lines.begin() + long(first));
    page.lines.erase(page.lines.begin(), page.lines.begin() + long(first));
    page.text.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) page.text += '\n';
        page.text += lines[i];
    }
}

} // namespace

SourceSection readSectionFile(char letter, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError(path + ": cannot open");
    SourceSection section;
    section.letter = letter;
    section.file = path;
    std::vector<std::string> lines;
    std::string text;
    int number = 0;
    bool inPage = false;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (!text.empty() && text[0] == '#') continue;
        SourcePlace at{path, number};
        if (text.compare(0, 2, HeaderMark) == 0) {
            if (inPage) finishPage(section.pages.back(), lines);
            lines.clear();
            section.pages.push_back(pageHeader(at, text.substr(2)));
            inPage = true;
            continue;
        }
        if (!inPage) {
            if (!trimmed(text).empty()) fail(at, "text before the first page header (== KEYWORD)");
            continue;
        }
        lines.push_back(text);
        section.pages.back().lines.push_back(number);
    }
    if (inPage) finishPage(section.pages.back(), lines);
    if (section.pages.empty()) throw SourceError(path + ": no pages");
    return section;
}

SourceSection picturesSection(const std::vector<Picture>& pictures, const SourcePlace& place) {
    SourceSection s;
    s.letter = 'L';
    s.file = place.file;
    s.place = place;
    for (const Picture& p : pictures) {
        SourcePage page;
        page.keyword = p.title;
        page.header = p.place;
        page.text = "~h" + p.title + "~";
        page.lines.push_back(p.place.line);
        s.pages.push_back(page);
    }
    return s;
}

namespace {

std::vector<Portrait> readPortraits(const std::string& path) {
    std::vector<Portrait> out;
    for (const SourceLine& line : theatre_text::readSourceLines(path)) {
        line.expectFields(10, 11, "NUMBER | NAME | SIDE | RANK | BORN-DIED | DRESS | AGE | HAIR | BEARD | HAT [| NOTE]");
        Portrait p;
        p.place = {line.file, line.number};
        p.number = int(theatre_text::parseInteger(line, line.field(0, "number"), 1, 53, "the portrait number"));
        if (p.number != int(out.size()) + 1) line.fail("portraits must be numbered 1, 2, 3 ... in order");
        p.name = line.field(1, "name");
        p.side = line.field(2, "side");
        if (p.side != "usa" && p.side != "csa") line.fail("the side is usa or csa");
        p.rank = line.field(3, "rank");
        const std::string& years = line.field(4, "born-died");
        size_t dash = years.find('-');
        if (dash == std::string::npos) line.fail("born-died must be YYYY-YYYY");
        p.born = int(theatre_text::parseInteger(line, years.substr(0, dash), 1700, 1900, "the year of birth"));
        p.died = int(theatre_text::parseInteger(line, years.substr(dash + 1), 1700, 1960, "the year of death"));
        if (p.died <= p.born) line.fail("death must come after birth");
        theatre_text::parseInteger(line, line.field(6, "age"), 15, 90, "the age");
        out.push_back(p);
    }
    return out;
}

std::vector<Picture> readPictures(const std::string& path) {
    std::vector<Picture> out;
    for (const SourceLine& line : theatre_text::readSourceLines(path)) {
        line.expectFields(3, 3, "NUMBER | TITLE | SCENE");
        Picture p;
        p.place = {line.file, line.number};
        p.number = int(theatre_text::parseInteger(line, line.field(0, "number"), 0, 999, "the picture number"));
        if (p.number != int(out.size())) line.fail("pictures must be numbered 0, 1, 2 ... in order");
        p.title = line.field(1, "title");
        p.scene = line.field(2, "scene");
        out.push_back(p);
    }
    return out;
}

} // namespace

BookSource readBookSource(const std::string& folder) {
    BookSource book;
    book.portraits = readPortraits(folder + "/portraits.txt");
    book.pictures = readPictures(folder + "/pictures.txt");
    std::set<char> seen;
    for (const SourceLine& line : theatre_text::readSourceLines(folder + "/sections.txt")) {
        line.expectFields(2, 2, "LETTER | FILE");
        const std::string& letter = line.field(0, "section letter");
        if (letter.size() != 1 || letter[0] < '0' || letter[0] > 'P') line.fail("a section letter is one of '0' to 'P'");
        if (!seen.insert(letter[0]).second) line.fail("section '" + letter + "' is named twice");
        const std::string& file = line.field(1, "file");
        SourceSection s = file == "pictures.txt" ? picturesSection(book.pictures, {line.file, line.number})
                                                 : readSectionFile(letter[0], folder + "/" + file);
        if (s.letter != letter[0]) line.fail("pictures.txt makes the pictures list 'L'");
        s.place = {line.file, line.number};
        book.sections.push_back(std::move(s));
    }
    if (book.sections.empty()) throw SourceError(folder + "/sections.txt: no sections");
    return book;
}

} // namespace kit::book
