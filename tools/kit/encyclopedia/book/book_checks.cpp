#include "tools/kit/encyclopedia/book/book_checks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "data/texts/names.h"
#include "encyclopedia/browser/encyclopedia_browser.h"
#include "encyclopedia/lists/selection_list.h"
#include "encyclopedia/pages/page_index.h"
#include "encyclopedia/pages/page_layout.h"
#include "encyclopedia/pages/page_types.h"
#include "encyclopedia/text/line_drawer.h"
#include "encyclopedia/text/notice.h"
#include "encyclopedia/text/table_layout.h"
#include "encyclopedia/text/text_blocks.h"
#include "encyclopedia/text/text_file.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"
#include "tools/kit/art/encyclopedia/encyclopedia_art.h"
#include "tools/kit/art/modules/game_art.h"

namespace kit::book {

namespace {

// The record of a link holds this many characters.
constexpr int LongestLink = 42;
// Titles of this length are cut by the lists.
constexpr int TitleLimit = ListTitleLimit;
// Display pages a page may take: the starts the browser keeps.
constexpr int MostDisplays = DisplayStartCount - 1;
constexpr int MostLinks = LinkTable::Capacity;
// Back to feature pages 25 and on starts a song: the features stop before.
constexpr int MostFeatures = 25;
// Page 0 of the first section takes its media number from a record this near the start.
constexpr int32_t PageZeroReach = 121;
// Pages the media tables give the songs, pictures and media sections.
constexpr int SongPages = SongCount;
constexpr int PicturePages = PictureCount;
constexpr int MediaPages = 13;
// Characters both page fonts draw.
constexpr uint8_t FirstDrawn = 32;
constexpr uint8_t LastDrawn = 126;

bool isLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

// The type a section's pages are shown on; -1 for sections without text pages.
int renderTypeOf(char letter) {
    if (letter == 'D') return pagetype::Song;
    if (letter == 'L' || letter == '0') return -1;
    int type = pageTypeOfLetter(letter);
    const PageTypeInfo* info = pageTypeInfo(type);
    if (!info || !info->pageFile || isListType(type)) return -1;
    return type;
}

int listTypeOf(char letter) {
    switch (letter) {
    case '2': return pagetype::BiographiesList;
    case '4': return pagetype::BattlesList;
    case '9': return pagetype::FeaturesList;
    case 'D': return pagetype::SongsList;
    case 'L': return pagetype::PicturesList;
    default: return -1;
    }
}

// The sections read as one long page: Next never leaves page 0, Back returns to it.
bool isLongSection(char letter) { return std::strchr("68:?@ABEFGHJ", letter) != nullptr; }

// What the contents and the menus open, and how.
const char ListSections[] = "249DL";
const char MenuSections[] = "?AFJ@EGH5:8B";

// The shape of a page type's areas as the renderer uses them.
struct Shape {
    int type = -1;
    int columns = 0;
    int extra = 0;
    int flow = 1;             // columns, at least 1
    Box narrowest;            // the narrowest flow column
    bool threeColumns = false;
    bool hasHeading = false;  // "~h" goes to area `flow`
    Box heading;
    bool hasCaption = false;  // "~j" goes to area `flow` + 1
    Box caption;
};

Shape shapeOf(int type) {
    Shape s;
    const PageTypeInfo* info = pageTypeInfo(type);
    if (!info || !info->areas) return s;
    s.type = type;
    s.columns = info->columns;
    s.extra = info->extraAreas;
    s.flow = std::max(1, s.columns);
    s.threeColumns = s.flow > 2;
    s.narrowest = info->areas[0];
    for (int i = 1; i < s.flow; ++i)
        if (info->areas[i].w < s.narrowest.w) s.narrowest = info->areas[i];
    s.hasHeading = s.extra > 1;
    if (s.hasHeading) s.heading = info->areas[s.flow];
    s.hasCaption = s.flow + 1 < s.columns + s.extra;
    if (s.hasCaption) s.caption = info->areas[s.flow + 1];
    return s;
}

// True when the game's search takes the link for the whole keyword.
bool spellsKeyword(const std::string& keyword, const std::string& link) {
    if (keyword.size() != link.size()) return false;
    std::vector<uint8_t> text(keyword.begin(), keyword.end());
    text.push_back('~');
    text.push_back(0);
    return findLinkTarget(text.data(), int32_t(text.size()), link.c_str()) >= 0;
}

std::vector<BlockLine> captionLines(const uint8_t* text, int32_t from, int32_t to) {
    std::vector<BlockLine> lines;
    int32_t p = from;
    while (p < to) {
        std::string line;
        while (p < to && !isLineEnd(text[p])) {
            if (text[p] >= 32 && text[p] != '~') line += char(text[p]);
            ++p;
        }
        if (p < to && text[p] == '\r') ++p;
        if (p < to && text[p] == '\n') ++p;
        if (p < to && text[p] == 'l') ++p;
        lines.push_back({line, CaptionFont});
    }
    return lines;
}

// The drawn width of a line as the layout built it: its codes and link marks left out.
int lineWidth(const Font* font, const std::string& line) {
    int w = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\r' || c == '@') continue;
        if (c == '~') {
            if (i + 1 < line.size() && (line[i + 1] == 'b' || line[i + 1] == 's')) ++i;
            continue;
        }
        w += font->charWidth(uint8_t(c)) + 1;
    }
    return w;
}

struct LinkUse {
    std::string text;
    size_t section = 0;
    size_t page = 0;
    int32_t at = 0;  // in the page file
};

// A page's place in the book.
struct PageRef {
    char letter = 0;
    int page = 0;
    friend bool operator<(const PageRef& a, const PageRef& b) {
        return a.letter != b.letter ? a.letter < b.letter : a.page < b.page;
    }
};

class Checker {
public:
    Checker(const BookSource& source, const CompiledBook& compiled, std::string previews)
        : source_(source), compiled_(compiled), previews_(std::move(previews)) {
        index_.parse(compiled.book.index.data(), int32_t(compiled.book.index.size()));
    }

    std::vector<Problem> run(BookFigures& figures) {
        checkSections();
        checkIndex();
        checkPageEnds();
        for (size_t s = 0; s < source_.sections.size(); ++s) {
            const SourceSection& section = source_.sections[s];
            int type = renderTypeOf(section.letter);
            for (size_t p = 0; p < section.pages.size(); ++p) {
                checkYears(s, p);
                if (!hasFile(s)) continue;
                checkMarkup(s, p, shapeOf(type >= 0 ? type : listTypeOf(section.letter)), type >= 0);
                if (type >= 0) checkFlow(s, p, shapeOf(type));
            }
        }
        checkLinks();
        checkLists();
        walkPages(figures);
        checkReach();
        figures.bytes = compiled_.book.index.size();
        for (const auto& [name, bytes] : compiled_.book.files) figures.bytes += bytes.size();
        return problems_;
    }

private:
    void add(const SourcePlace& at, const std::string& what) { problems_.push_back({at.text(), what}); }

    const SourceSection& section(size_t s) const { return source_.sections[s]; }
    bool hasFile(size_t s) const { return !pageFileOf(section(s).letter).empty() && s < compiled_.offsets.size(); }
    const std::vector<uint8_t>& fileOf(size_t s) const {
        static const std::vector<uint8_t> none;
        auto it = compiled_.book.files.find(pageFileOf(section(s).letter));
        return it == compiled_.book.files.end() ? none : it->second;
    }
    int32_t pageBegin(size_t s, size_t p) const { return int32_t(compiled_.offsets[s][p]); }
    // Where the page's "@@" lies.
    int32_t pageEnd(size_t s, size_t p) const {
        const std::vector<uint8_t>& f = fileOf(s);
        for (size_t i = size_t(pageBegin(s, p)); i + 1 < f.size(); ++i)
            if (f[i] == '@' && f[i + 1] == '@') return int32_t(i);
        return int32_t(f.size());
    }
    // The source line of a byte of a page file.
    SourcePlace placeOf(size_t s, size_t p, int32_t at) const {
        const SourcePage& page = section(s).pages[p];
        if (page.lines.empty()) return page.header;
        int32_t offset = at - pageBegin(s, p);
        // Each line end of the source became CR LF: one byte more a line.
        size_t line = 0;
        for (size_t i = 0; i < page.text.size() && line + 1 < page.lines.size(); ++i) {
            if (page.text[i] != '\n') continue;
            int32_t nextLine = int32_t(i) + 1 + int32_t(line) + 1;
            if (nextLine > offset) break;
            ++line;
        }
        return {page.header.file, page.lines[std::min(line, page.lines.size() - 1)]};
    }

    // --- The sections and their pages ----------------------------------------------------------

    void checkSections() {
        if (source_.sections.empty()) return;
        const SourceSection& first = source_.sections.front();
        if (first.letter != '2') add(first.place, "the biographies ('2') must be the first section of the index");
        std::set<char> letters;
        for (const SourceSection& s : source_.sections) {
            letters.insert(s.letter);
            if (s.letter != '0' && pageFileOf(s.letter).empty())
                add(s.place, std::string("no page type shows section '") + s.letter + "'");
            if (s.letter >= 'K' && s.letter <= 'P' && s.letter != 'L')
                add(s.place, std::string("section '") + s.letter + "' is read as biographies; keep them in '2'");
            if (isLongSection(s.letter) && s.pages.size() > 1)
                add(s.pages[1].header, std::string("section '") + s.letter + "' is one long page: Next and Back never reach a second");
            if (s.letter == '9' && s.pages.size() > size_t(MostFeatures))
                add(s.pages[MostFeatures].header, "more than 25 feature pages: Back to feature page 25 and on starts a song");
            if (s.letter == 'D' && s.pages.size() != size_t(SongPages))
                add(s.place, "the songs section needs one page a song: 15, not " + std::to_string(s.pages.size()));
            if (s.letter == 'L' && s.pages.size() != size_t(PicturePages))
                add(s.place, "the pictures list needs one row a picture: 67, not " + std::to_string(s.pages.size()));
            if (s.letter == '0') {
                if (s.pages.size() != size_t(MediaPages))
                    add(s.place, "the media section needs 13 pages (7 animations, 6 maps), not " + std::to_string(s.pages.size()));
                for (const SourcePage& p : s.pages)
                    if (!p.text.empty()) add(p.header, "media pages have no text");
            } else {
                for (const SourcePage& p : s.pages)
                    if (p.text.size() < 2 || p.text[0] != '~' || (p.text[1] != 'h' && p.text[1] != 'H'))
                        add(p.header, "a page begins with \"~h\" or \"~H\" (the lists skip its first two bytes)");
            }
            if (s.letter == '2') checkBiographies(s);
        }
        for (const char* group : {ListSections, MenuSections})
            for (const char* c = group; *c; ++c)
                if (!letters.count(*c))
                    add(source_.sections.front().place, std::string("section '") + *c + "' is opened from the contents or a menu but missing");
    }

    void checkBiographies(const SourceSection& s) {
        std::map<int, const SourcePage*> used;
        if (s.pages.front().media != 0)
            add(s.pages.front().header, "page 0 of the biographies shows the first entry's portrait; give it no media number");
        for (size_t i = 1; i < s.pages.size(); ++i) {
            const SourcePage& p = s.pages[i];
            if (p.media < 1 || p.media > PortraitCount) {
                add(p.header, "a biography's portrait is 1 to 53, not " + std::to_string(p.media));
                continue;
            }
            if (!used.emplace(p.media, &p).second) add(p.header, "portrait " + std::to_string(p.media) + " is used twice");
            if (size_t(p.media) <= source_.portraits.size()) {
                const Portrait& who = source_.portraits[size_t(p.media) - 1];
                if (who.name != p.keyword)
                    add(p.header, "portrait " + std::to_string(p.media) + " is " + who.name + ", not " + p.keyword);
                std::string years = std::to_string(who.born) + "-" + std::to_string(who.died);
                int32_t heading = blockEnd(reinterpret_cast<const uint8_t*>(p.text.data()), int32_t(p.text.size()), 2);
                if (p.text.substr(0, size_t(heading)).find(years) == std::string::npos)
                    add(p.header, "the heading should give the years " + years + " of portraits.txt");
            }
        }
    }

    // --- Where pages end ----------------------------------------------------------------------------

    // Next and Previous read a page's end from its mark: "@@" ends a page that the section's
    // next page follows (Next goes on to it), "@@@" ends the section's last page and the one
    // page of a section read as one long page (Next goes back to page 0, or stops). Each page
    // ends with its own mark, and the next page begins right after it.
    void checkPageEnds() {
        for (size_t s = 0; s < source_.sections.size(); ++s) {
            if (!hasFile(s)) continue;
            const std::vector<uint8_t>& f = fileOf(s);
            const size_t pages = section(s).pages.size();
            for (size_t p = 0; p < pages; ++p) {
                const int32_t end = pageEnd(s, p);
                const bool last = p + 1 == pages;
                const std::string mark = last ? "@@@\r\n" : "@@\r\n";
                const bool marked = size_t(end) + mark.size() <= f.size() &&
                                    std::equal(mark.begin(), mark.end(), f.begin() + end);
                if (!marked) {
                    add(section(s).pages[p].header, std::string("the page's text does not end with \"") + (last ? "@@@" : "@@") +
                                                        "\": " + (last ? "the section ends here" : "the section's next page follows"));
                    continue;
                }
                if (!last && uint32_t(end) + mark.size() != compiled_.offsets[s][p + 1])
                    add(section(s).pages[p + 1].header, "the page does not begin right after the end of the page before");
            }
        }
    }

    // --- The index ------------------------------------------------------------------------------

    void checkIndex() {
        const auto& records = index_.records();
        if (compiled_.book.index.size() > size_t(TextFile::MaxSize))
            add(source_.sections.front().place, "the index is over 200000 bytes");
        for (const auto& [name, bytes] : compiled_.book.files)
            if (bytes.size() > size_t(TextFile::MaxSize))
                for (const SourceSection& s : source_.sections)
                    if (pageFileOf(s.letter) == name)
                        add(s.place, name + " is " + std::to_string(bytes.size()) + " bytes: over 200000, the game would not read it");
        // Read byte by byte, as a link counts its way to its page: an '@' opens a record or is
        // a record's section letter (cavalry tactics), and no record's numbers hold an '@' or a
        // '~'. (Whether the count still comes out right is checked link by link.)
        const std::vector<uint8_t>& idx = compiled_.book.index;
        std::set<int32_t> opens;
        for (size_t r = 0; r < records.size(); ++r) {
            opens.insert(records[r].at + 1);
            opens.insert(records[r].letterAt);
            if (!records[r].complete) continue;
            for (int k = 1; k < 7; ++k) {
                uint8_t b = idx[size_t(records[r].letterAt + k)];
                if (b != '@' && b != '~') continue;
                if (const SourcePage* page = pageOfRecord(r))
                    add(page->header, std::string("the index gives this page a number with a byte read as '") + char(b) + "'");
                break;
            }
        }
        for (size_t i = 0; i < idx.size(); ++i)
            if (idx[i] == '@' && !opens.count(int32_t(i)))
                add(source_.sections.front().place, "the index holds an '@' at byte " + std::to_string(i) + " that opens no record");
        if (records.empty() || !records.front().header || records.front().letter != '2') return;
        // Page 0 of the biographies: the first entry, read from the index's first 121 bytes.
        const SourceSection& bios = source_.sections.front();
        if (records.size() < 2 || records[1].header || records[1].letterAt >= PageZeroReach)
            add(bios.place, "the first biography's record must lie within the index's first 121 bytes (shorten the first keywords)");
        for (size_t s = 0; s < source_.sections.size(); ++s) {
            const SourceSection& sec = section(s);
            for (size_t p = 1; p < sec.pages.size(); ++p) {
                PageHeader h = index_.pageHeader(sec.letter, int(p));
                if (!hasFile(s)) continue;
                if (h.offset == 0 || h.offset == NoPage || uint32_t(h.offset) != compiled_.offsets[s][p])
                    add(sec.pages[p].header, "the index gives this page offset " + std::to_string(h.offset) +
                                                 " (0 and 2 are no page): the page cannot be shown");
            }
        }
    }

    // --- Mark-up ---------------------------------------------------------------------------------

    void checkMarkup(size_t s, size_t p, const Shape& shape, bool shown) {
        const std::vector<uint8_t>& f = fileOf(s);
        const uint8_t* t = f.data();
        const int32_t begin = pageBegin(s, p), end = pageEnd(s, p);
        int32_t bold = -1, single = -1;
        auto at = [&](int32_t i) { return placeOf(s, p, i); };
        for (int32_t i = begin; i < end;) {
            uint8_t c = t[i];
            if (isLineEnd(c)) {
                ++i;
                continue;
            }
            if (c < FirstDrawn || c > LastDrawn) {
                add(at(i), "character " + std::to_string(c) + " lies outside fonts 1 and 8 (ASCII 32 to 126)");
                ++i;
                continue;
            }
            if (c == '@') {
                int32_t q = i + 1;
                while (q < end && t[q] != '@' && !isLineEnd(t[q])) ++q;
                if (q >= end || t[q] != '@') {
                    add(at(i), "a link ('@') is not closed on its line");
                    i = q;
                    continue;
                }
                std::string text(reinterpret_cast<const char*>(t + i + 1), size_t(q - i - 1));
                if (text.empty())
                    add(at(i), "an empty link");
                else if (int(text.size()) > LongestLink)
                    add(at(i), "link \"" + text + "\" is over 42 characters");
                else if (text.find('~') != std::string::npos)
                    add(at(i), "a link may not hold a code");
                else
                    links_.push_back({text, s, p, i});
                i = q + 1;
                continue;
            }
            if (c != '~') {
                ++i;
                continue;
            }
            uint8_t d = i + 1 < end ? t[i + 1] : 0;
            if ((bold >= 0 || single >= 0) && d < 'A') {
                (bold >= 0 ? bold : single) = -1;
                ++i;
                continue;
            }
            switch (d) {
            case 'b':
            case 'p':
                bold = i;
                i += 2;
                break;
            case 's':
                single = i;
                i += 2;
                break;
            case 't':
            case '#':
                i += 2;
                break;
            case 'h':
            case 'H':
            case 'j': {
                if (d == 'h' && !shape.hasHeading && shown)
                    add(at(i), "\"~h\" on a page type without a heading area (use \"~H\")");
                if (d == 'j' && !shape.hasCaption) add(at(i), "\"~j\" on a page type without a caption area");
                int32_t to = blockEnd(t, end, i + 2);
                if (to >= end) {
                    add(at(i), std::string("\"~") + char(d) + "\" is not closed by '~'");
                    i = end;
                    break;
                }
                for (int32_t k = i + 2; k < to; ++k)
                    if (t[k] == '@')
                        add(at(k), "a heading or caption holds no links");
                    else if ((t[k] < FirstDrawn && !isLineEnd(t[k])) || t[k] > LastDrawn)
                        add(at(k), "character " + std::to_string(t[k]) + " lies outside fonts 1 and 8 (ASCII 32 to 126)");
                i = to + 1;
                break;
            }
            case 'x':
                i = checkTable(s, p, i, end, shape);
                break;
            case 'c':
                add(at(i), "\"~c\" outside a table");
                i += 2;
                break;
            case '^':
                add(at(i), "\"~^\" outside a heading");
                i += 2;
                break;
            default:
                add(at(i), d < 'A' ? std::string("a '~' that closes nothing")
                                   : std::string("unknown code \"~") + char(d) + "\"");
                i += d < 'A' ? 1 : 2;
                break;
            }
        }
        if (bold >= 0) add(at(bold), "bold (\"~b\") is not closed");
        if (single >= 0) add(at(single), "a single line (\"~s\") is not closed");
    }

    // A table from its "~x"; where the text after it begins.
    int32_t checkTable(size_t s, size_t p, int32_t i, int32_t end, const Shape& shape) {
        const uint8_t* t = fileOf(s).data();
        auto at = [&](int32_t k) { return placeOf(s, p, k); };
        int n = tableColumns(t, end, i);
        if (n == 0) {
            add(at(i), "\"~x\" needs a number of columns from 1 to 9");
            return i + 2;
        }
        const int width = shape.narrowest.w;
        const int w = width / (n + 1) - 10;
        const int cell = w + w / (2 * n);
        if (cell - 10 <= 0) add(at(i), "the table's cells are too narrow for " + std::to_string(n) + " columns");
        int32_t q = i + 3;
        if (q < end && t[q] == '\r') ++q;
        if (q < end && t[q] == '\n') ++q;
        // Header cells, one a line, the last closed by '~'.
        for (int k = 0; k < n; ++k) {
            std::string text;
            int32_t from = q;
            while (q < end && !isLineEnd(t[q]) && t[q] != '~') text += char(t[q++]);
            checkCellWords(at(from), text, cell);
            bool last = q < end && t[q] == '~';
            if (last != (k == n - 1)) {
                add(at(from), "a table of " + std::to_string(n) + " columns needs " + std::to_string(n) +
                                  " header cells, one a line, the last closed by '~'");
                return skipTable(t, q, end);
            }
            if (last) ++q;
            if (q < end && t[q] == '\r') ++q;
            if (q < end && t[q] == '\n') ++q;
        }
        int previous = 0;
        while (q < end) {
            uint8_t c = t[q];
            if (isLineEnd(c) || c == ' ') {
                ++q;
                continue;
            }
            if (c != '~') {
                add(at(q), "text in a table outside a cell (\"~c\" digit)");
                while (q < end && !isLineEnd(t[q])) ++q;
                continue;
            }
            uint8_t code = q + 1 < end ? t[q + 1] : 0;
            if (code == 'x') return q + 2;
            if (code == 's') {
                int32_t from = q;
                q += 2;
                while (q < end && !isLineEnd(t[q]) && t[q] != '~') ++q;
                if (q >= end || t[q] != '~') add(at(from), "a table's sub-heading (\"~s\") is closed by '~' on its line");
                else ++q;
                previous = 0;
                continue;
            }
            if (code != 'c' || q + 2 >= end || t[q + 2] < '1' || t[q + 2] > char('0' + n)) {
                add(at(q), "a table holds only cells \"~c1\" to \"~c" + std::to_string(n) + "\", \"~s\" rows and its end \"~x\"");
                q += 2;
                continue;
            }
            int column = t[q + 2] - '0';
            (void)previous;
            previous = column;
            int32_t from = q;
            q += 3;
            std::string text;
            while (q < end && !isLineEnd(t[q]) && t[q] != '~') text += char(t[q++]);
            while (!text.empty() && text.front() == ' ') text.erase(text.begin());
            while (!text.empty() && text.back() == ' ') text.pop_back();
            if (!text.empty() && text.front() == '*') text.erase(text.begin());
            int cw = stringWidth(PageFont, text);
            int step = cell + 15;
            if (cw > cell + 12 || step * (column - 1) + cw > width)
                add(at(from), "table cell \"" + text + "\" is wider than its column");
            for (char ch : text)
                if (ch == '@') add(at(from), "a table cell holds no links");
        }
        add(at(i), "a table is not closed by \"~x\"");
        return end;
    }
    static int32_t skipTable(const uint8_t* t, int32_t q, int32_t end) {
        while (q + 1 < end && !(t[q] == '~' && t[q + 1] == 'x')) ++q;
        return std::min(q + 2, end);
    }
    void checkCellWords(const SourcePlace& at, const std::string& text, int cell) {
        size_t p = 0;
        while (p < text.size()) {
            size_t q = text.find(' ', p);
            if (q == std::string::npos) q = text.size();
            std::string word = text.substr(p, q - p);
            if (!word.empty() && stringWidth(PageFont, word) > cell - 10)
                add(at, "table heading word \"" + word + "\" is wider than its column");
            p = q + 1;
        }
    }

    // --- Layout: words, headings, captions and tables against their areas -----------------------

    void checkFlow(size_t s, size_t p, const Shape& shape) {
        if (shape.type < 0) return;
        const std::vector<uint8_t>& f = fileOf(s);
        const Font* font = getFont(PageFont);
        if (!font) return;
        const int32_t begin = pageBegin(s, p);
        LayoutSource src{f.data(), int32_t(f.size()), font};
        LayoutState state;
        const Box& column = shape.narrowest;
        int32_t pos = begin;
        for (int guard = 0; guard < 100000; ++guard) {
            LayoutUnit u = nextUnit(src, pos, column.w, state);
            SourcePlace at = placeOf(s, p, u.begin);
            switch (u.kind) {
            case UnitKind::Line:
                if (lineWidth(font, u.line) > column.w)
                    add(at, "a word wider than its column (" + std::to_string(column.w) + " pixels): \"" +
                                trimmedLine(u.line) + "\"");
                break;
            case UnitKind::FlowHeading:
                checkBlock(at, headingLines(f.data(), u.blockFrom, u.blockTo, column.w, shape.threeColumns), column,
                           "heading");
                break;
            case UnitKind::HeadingBlock:
                if (shape.hasHeading)
                    checkBlock(at, headingLines(f.data(), u.blockFrom, u.blockTo, shape.heading.w, shape.threeColumns),
                               shape.heading, "heading");
                break;
            case UnitKind::Caption:
                if (shape.hasCaption) {
                    std::vector<BlockLine> lines = captionLines(f.data(), u.blockFrom, u.blockTo);
                    for (const BlockLine& l : lines)
                        if (stringWidth(CaptionFont, l.text) > shape.caption.w)
                            add(at, "caption line \"" + l.text + "\" is wider than its area");
                    int h = int(lines.size()) * (fontHeight(CaptionFont) + 2) - 2;
                    if (h > shape.caption.h) add(at, "the caption is taller than its area");
                }
                break;
            case UnitKind::Table: {
                Image image(column.w, column.h);
                Viewport view(&image, Box());
                TableLayout t = layoutTable(view, PageFont, f.data(), int32_t(f.size()), u.begin, 0, false);
                if (t.bottom > column.h) add(at, "the table is taller than its column: the game clips it");
                u.end = t.end;
                break;
            }
            case UnitKind::PageEnd:
            case UnitKind::TextEnd:
            case UnitKind::FileEnd:
                return;
            }
            if (u.end <= pos) return;
            pos = u.end;
        }
    }
    static std::string trimmedLine(const std::string& line) {
        std::string out;
        for (char c : line)
            if (c != '\r') out += c;
        return out.size() > 40 ? out.substr(0, 40) + "..." : out;
    }
    void checkBlock(const SourcePlace& at, const std::vector<BlockLine>& lines, const Box& area, const char* what) {
        for (const BlockLine& l : lines)
            if (stringWidth(l.font, l.text) > area.w)
                add(at, std::string(what) + " line \"" + l.text + "\" is wider than its area");
        if (blockHeight(lines) > area.h) {
            std::string shown;
            for (const BlockLine& l : lines) shown += (shown.empty() ? "\"" : " / \"") + l.text + "\"";
            add(at, std::string(what) + " is taller than its area (" + std::to_string(blockHeight(lines)) + " of " +
                        std::to_string(area.h) + " pixels): " + shown);
        }
    }

    // --- Years -------------------------------------------------------------------------------------

    void checkYears(size_t s, size_t p) {
        const SourcePage& page = section(s).pages[p];
        int first = page.firstYear, last = page.lastYear;
        if (section(s).letter == '2' && p > 0 && page.media >= 1 && size_t(page.media) <= source_.portraits.size()) {
            first = source_.portraits[size_t(page.media) - 1].born;
            last = source_.portraits[size_t(page.media) - 1].died;
        }
        if (!first) return;
        const std::string& t = page.text;
        int line = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '\n') ++line;
            bool digitBefore = i > 0 && isdigit(uint8_t(t[i - 1]));
            if (digitBefore || i + 4 > t.size()) continue;
            if (!isdigit(uint8_t(t[i])) || !isdigit(uint8_t(t[i + 1])) || !isdigit(uint8_t(t[i + 2])) ||
                !isdigit(uint8_t(t[i + 3])))
                continue;
            if (i + 4 < t.size() && isdigit(uint8_t(t[i + 4]))) continue;
            // Thousands written with a comma ("1,600") are no years.
            if (i > 0 && t[i - 1] == ',') continue;
            int year = std::stoi(t.substr(i, 4));
            if (year < 1750 || year > 1950) continue;
            if (year < first || year > last)
                add({page.header.file, page.lines[size_t(line)]},
                    "the year " + std::to_string(year) + " lies outside this page's years " + std::to_string(first) +
                        (last != first ? "-" + std::to_string(last) : ""));
        }
    }

    // --- Links ---------------------------------------------------------------------------------------

    std::string keywordOf(const IndexRecord& r, bool second) const {
        const uint8_t* idx = compiled_.book.index.data();
        if (second) {
            if (r.keyword2End < 0) return {};
            return std::string(reinterpret_cast<const char*>(idx + r.keywordEnd + 2), size_t(r.keyword2End - r.keywordEnd - 2));
        }
        int32_t from = r.at + (r.header ? 3 : 2);
        return std::string(reinterpret_cast<const char*>(idx + from), size_t(r.keywordEnd - from));
    }
    // The source page of an index record: records follow the sections and their pages.
    const SourcePage* pageOfRecord(size_t record) const {
        size_t n = 0;
        for (const SourceSection& sec : source_.sections)
            for (const SourcePage& p : sec.pages)
                if (n++ == record) return &p;
        return nullptr;
    }

    void checkLinks() {
        const auto& records = index_.records();
        const uint8_t* idx = compiled_.book.index.data();
        const int32_t size = int32_t(compiled_.book.index.size());
        // A keyword spelt twice leaves the later page without links. The pictures list's
        // keywords are never linked to.
        for (size_t r = 0; r < records.size(); ++r)
            for (bool second : {false, true}) {
                if (records[r].letter == 'L') continue;
                std::string k = keywordOf(records[r], second);
                if (k.empty()) continue;
                for (size_t q = 0; q < r; ++q)
                    for (bool other : {false, true})
                        if (spellsKeyword(keywordOf(records[q], other), k) && spellsKeyword(k, keywordOf(records[q], other)))
                            if (const SourcePage* page = pageOfRecord(r))
                                add(page->header, "keyword \"" + k + "\" is used by an earlier page too");
            }
        std::string cavalry = getString(texts::CavalryTacticsLink), naval = getString(texts::NavalTacticsLink);
        for (const LinkUse& l : links_) {
            SourcePlace at = placeOf(l.section, l.page, l.at);
            PageRef from{section(l.section).letter, int(l.page)};
            if (!cavalry.empty() && l.text == cavalry) {
                edges_.push_back({from, {'@', 0}});
                continue;
            }
            if (!naval.empty() && l.text == naval) {
                edges_.push_back({from, {'E', 0}});
                continue;
            }
            // The page the link means: the one whose keyword it spells out whole, numbered by
            // its record's place after its section's header.
            int32_t meantEnd = -1;
            uint8_t meantLetter = 0, letter = 0;
            int meantPage = 0, page = 0;
            for (size_t r = 0; r < records.size() && meantEnd < 0; ++r) {
                if (records[r].header) meantPage = 0;
                else ++meantPage;
                if (spellsKeyword(keywordOf(records[r], false), l.text)) meantEnd = records[r].keywordEnd;
                else if (spellsKeyword(keywordOf(records[r], true), l.text)) meantEnd = records[r].keyword2End;
                if (meantEnd >= 0) meantLetter = records[r].letter;
            }
            if (meantEnd < 0) {
                add(at, "link \"" + l.text + "\" names no page (no keyword is spelt so)");
                continue;
            }
            int32_t found = findLinkTarget(idx, size, l.text.c_str());
            if (found < 0 || !index_.linkTarget(found, letter, page)) {
                add(at, "link \"" + l.text + "\" lands on \"" + keywordEndingAt(found - 1) +
                            "\", an earlier keyword that ends the same");
                continue;
            }
            auto recordEndingAt = [&](int32_t tilde) {
                for (size_t r = 0; r < records.size(); ++r)
                    if (records[r].keywordEnd == tilde || records[r].keyword2End == tilde) return r;
                return records.size();
            };
            if (recordEndingAt(found - 1) != recordEndingAt(meantEnd)) {
                add(at, "link \"" + l.text + "\" lands on \"" + keywordEndingAt(found - 1) +
                            "\", an earlier keyword that ends the same");
                continue;
            }
            if (letter != meantLetter || page != meantPage) {
                add(at, "link \"" + l.text + "\" counts its way to page " + std::to_string(page) + " of section '" +
                            char(letter) + "', not to page " + std::to_string(meantPage) + " of '" + char(meantLetter) +
                            "' (an '@' in the index between its section's header and its keyword)");
                continue;
            }
            if ((letter >= 'K' && letter <= 'P') || letter == 'L') {
                add(at, std::string("link \"") + l.text + "\" leads into section '" + char(letter) + "'");
                continue;
            }
            if (letter != '0' && renderTypeOf(char(letter)) < 0) {
                add(at, "link \"" + l.text + "\" leads to a page the game cannot show from a link");
                continue;
            }
            edges_.push_back({from, {char(letter), page}});
        }
    }
    std::string keywordEndingAt(int32_t tilde) const {
        const uint8_t* idx = compiled_.book.index.data();
        if (tilde < 0 || tilde >= int32_t(compiled_.book.index.size())) return "";
        int32_t p = tilde;
        while (p > 0 && idx[p - 1] != 0 && idx[p - 1] != '~' && idx[p - 1] != '@') --p;
        return std::string(reinterpret_cast<const char*>(idx + p), size_t(tilde - p));
    }

    // --- Lists -----------------------------------------------------------------------------------------

    void checkLists() {
        for (size_t s = 0; s < source_.sections.size(); ++s) {
            int type = listTypeOf(section(s).letter);
            if (type < 0 || !hasFile(s)) continue;
            const Shape shape = shapeOf(type);
            SelectionList list;
            list.font = getFont(PageFont);
            list.fontIndex = PageFont;
            if (!list.font) return;
            for (int c = 0; c < shape.flow; ++c) list.columns.push_back(pageTypeInfo(type)->areas[c]);
            list.entryCount = index_.listEntries(section(s).letter);
            const std::vector<uint8_t>& f = fileOf(s);
            for (int e = 0; e < list.entryCount && size_t(e) < section(s).pages.size(); ++e) {
                SelectionList::Entry entry;
                if (readListTitle(f.data(), int32_t(f.size()), pageBegin(s, size_t(e)) + 2, entry))
                    add(section(s).pages[size_t(e)].header, "the title reaches 59 characters: the list cuts it");
                if (!entry.second.empty()) list.twoLine = 2;
                list.entries.push_back(entry);
            }
            list.entryCount = int(list.entries.size());
            const int fh = list.font->height;
            for (int c = 1; c <= shape.flow; ++c) {
                Box box = list.columnBox(c);
                int previousBottom = -1000;
                for (int r = 0; r < list.rows(c); ++r) {
                    int page = list.pageOf(c, r);
                    const SelectionList::Entry& e = list.entries[size_t(page)];
                    const SourcePlace& at = section(s).pages[size_t(page)].header;
                    int w = std::max(stringWidth(PageFont, e.title), stringWidth(PageFont, e.second));
                    if (w > box.w)
                        add(at, "title \"" + e.title + "\" is " + std::to_string(w) + " pixels, wider than its list column (" +
                                    std::to_string(box.w) + ")");
                    int top = list.titleTop(c, r) - (e.second.empty() ? 0 : (fh + 1) / 2);
                    int bottom = top + (e.second.empty() ? fh : fh + fh + 1);
                    if (top < previousBottom || top < 0)
                        add(at, "title \"" + e.title + "\" overlaps its neighbours in the list (rows of " +
                                    std::to_string(box.h / std::max(1, list.rows(c))) + " pixels)");
                    // The rows begin half a row down their column: the last one must still end
                    // in it, or the column's picture cuts its foot off.
                    if (bottom > box.h)
                        add(at, "title \"" + e.title + "\" ends " + std::to_string(bottom - box.h) +
                                    " pixels below its list column: its last rows are cut off");
                    previousBottom = bottom;
                    // And the whole of it, descenders and second line too, lies on the page's
                    // paper (the background's, not the column's: the last rows pass the column).
                    const encyclopedia_art::Frame paper = encyclopedia_art::listPaper(type, c);
                    if (box.y + top < paper.y || box.y + bottom > paper.y + paper.h || box.x < paper.x ||
                        box.x + w > paper.x + paper.w)
                        add(at, "title \"" + e.title + "\" runs off its page's paper (its row from y " +
                                    std::to_string(box.y + top) + " to " + std::to_string(box.y + bottom) +
                                    ", the paper from " + std::to_string(paper.y) + " to " +
                                    std::to_string(paper.y + paper.h) + ")");
                }
            }
        }
    }

    // --- Every page rendered as the game renders it ----------------------------------------------

    void walkPages(BookFigures& figures) {
        static std::vector<std::string>* notices = nullptr;
        std::vector<std::string> heard;
        notices = &heard;
        setNoticeHook([](const char* text, const char*) {
            if (notices) notices->push_back(text);
            return 0;
        });
        auto browser = std::make_unique<EncyclopediaBrowser>();
        EncyclopediaBrowser& b = *browser;
        b.lookFlags |= PortraitsLoaded;  // the walk has no use for the portraits
        b.loadIndex(PageFont);
        if (b.failed) {
            add(source_.sections.front().place, "the index cannot be read back from the data tree");
            setNoticeHook(nullptr);
            notices = nullptr;
            return;
        }
        for (size_t s = 0; s < source_.sections.size(); ++s) {
            int type = renderTypeOf(section(s).letter);
            if (type < 0 || !hasFile(s)) continue;
            const PageTypeInfo* info = pageTypeInfo(type);
            b.pageType = uint8_t(type);
            b.layoutAreas();
            b.openPageFile(info->columns, info->extraAreas, type);
            if (b.failed || b.pageFileSize != int32_t(fileOf(s).size())) {
                add(section(s).place, "the page file cannot be read back from the data tree");
                b.failed = 0;
                continue;
            }
            for (size_t p = 0; p < section(s).pages.size(); ++p) {
                if (isLongSection(section(s).letter) && p > 0) break;
                b.sectionLetter = uint8_t(section(s).letter);
                b.setPage(int(p), false);
                b.displayIndex = 0;
                b.recreateArea0(b.areas[0].w, b.areas[0].h);
                int displays = walkPage(b, s, p);
                ++figures.pages;
                figures.displays += displays;
                figures.mostDisplays = std::max(figures.mostDisplays, displays);
            }
        }
        figures.links = int(links_.size());
        for (const std::string& n : heard) add(source_.sections.front().place, "the game said: " + n);
        setNoticeHook(nullptr);
        notices = nullptr;
    }

    // Renders the page display by display as Next would; the displays it took.
    int walkPage(EncyclopediaBrowser& b, size_t s, size_t p) {
        const SourcePage& page = section(s).pages[p];
        if (b.pageOffset == NoPage) {
            add(page.header, "the game finds no such page");
            return 0;
        }
        const int32_t end = pageEnd(s, p);
        const uint8_t* t = fileOf(s).data();
        for (int displays = 1;; ++displays) {
            int32_t from = b.cursor;
            b.render = b.renderPage(true);
            int32_t drawnFrom = b.drawFrom, to = b.cursor;
            int links = countLinks(t, drawnFrom, std::min(to, end));
            if (links > MostLinks)
                add(placeOf(s, p, drawnFrom), "display page " + std::to_string(displays) + " holds " +
                                                  std::to_string(links) + " links; the game keeps 28");
            if (!previews_.empty()) keepPreview(b, s, p, displays);
            uint8_t status = b.render.status;
            bool ended = status == renderstatus::PageEnd || status == renderstatus::TextEnd || status >= renderstatus::Both;
            if (ended || to >= end) return displays;
            if (displays >= MostDisplays + 1 || to <= from) {
                add(page.header, displays > MostDisplays ? "the page takes more than 60 display pages"
                                                          : "the page does not move on from a display");
                return displays;
            }
            if (b.displayIndex < MostDisplays) ++b.displayIndex;
            b.recreateArea0(b.areas[0].w, b.areas[0].h);
        }
    }
    // The display as drawn, light text on a dark ground, to look at.
    void keepPreview(EncyclopediaBrowser& b, size_t s, size_t p, int display) {
        b.blitArea0();
        std::vector<uint8_t> palette(768, 24);
        for (int c = 0; c < 3; ++c) palette[size_t(TextColour * 3 + c)] = 235;
        palette[size_t(LinkColour * 3)] = 90;
        palette[size_t(LinkColour * 3 + 1)] = 150;
        palette[size_t(LinkColour * 3 + 2)] = 255;
        Image* c = b.canvas();
        char name[64];
        snprintf(name, sizeof name, "/%02x-%02zu-%02d.png", unsigned(uint8_t(section(s).letter)), p, display);
        art::savePng(previews_ + name, c->pixels, c->width, c->height, 1, palette);
        Viewport(c, Box()).clear(0);
    }

    static int countLinks(const uint8_t* t, int32_t from, int32_t to) {
        int n = 0;
        for (int32_t i = from; i < to; ++i) {
            if (t[i] != '@') continue;
            int32_t q = i + 1;
            while (q < to && t[q] != '@') ++q;
            if (q >= to) break;
            if (q - i - 1 < LinkTextLimit && q > i + 1) ++n;
            i = q;
        }
        return n;
    }

    // --- Every page reached ---------------------------------------------------------------------------

    void checkReach() {
        std::map<char, size_t> sectionOf;
        for (size_t s = 0; s < source_.sections.size(); ++s) sectionOf[section(s).letter] = s;
        std::set<PageRef> reached;
        std::vector<PageRef> work;
        auto reach = [&](PageRef r) {
            if (reached.insert(r).second) work.push_back(r);
        };
        for (const char* c = ListSections; *c; ++c) {
            auto it = sectionOf.find(*c);
            if (it == sectionOf.end()) continue;
            for (size_t p = 0; p < section(it->second).pages.size(); ++p) reach({*c, int(p)});
        }
        for (const char* c = MenuSections; *c; ++c) reach({*c, 0});
        std::multimap<PageRef, PageRef> next;
        for (const auto& e : edges_) next.emplace(e.first, e.second);
        while (!work.empty()) {
            PageRef r = work.back();
            work.pop_back();
            // Next and Previous go through the sections that have pages.
            auto it = sectionOf.find(r.letter);
            if (it != sectionOf.end() && index_.countPages(r.letter) > 0)
                for (size_t p = 0; p < section(it->second).pages.size(); ++p) reach({r.letter, int(p)});
            auto range = next.equal_range(r);
            for (auto e = range.first; e != range.second; ++e) reach(e->second);
        }
        for (size_t s = 0; s < source_.sections.size(); ++s)
            for (size_t p = 0; p < section(s).pages.size(); ++p)
                if (!reached.count({section(s).letter, int(p)}))
                    add(section(s).pages[p].header, "no hot spot, list row or link reaches this page");
    }

    const BookSource& source_;
    const CompiledBook& compiled_;
    std::string previews_;
    PageIndex index_;
    std::vector<Problem> problems_;
    std::vector<LinkUse> links_;
    std::vector<std::pair<PageRef, PageRef>> edges_;
};

} // namespace

std::string pageFileOf(char letter) {
    if (letter == '0') return "";
    // The lists of 'D' and 'L' read the files of their own types; letters above 'J' are
    // otherwise taken as biographies.
    const PageTypeInfo* info = pageTypeInfo(pageTypeOfLetter(letter));
    if (letter == 'D') info = pageTypeInfo(pagetype::Song);
    if (letter == 'L') info = pageTypeInfo(pagetype::PicturesList);
    return info && info->pageFile ? info->pageFile : "";
}

std::string hostPathOf(const std::string& gameName) {
    std::string name = gameName;
    bool localized = true;
    for (int type : allPageTypes) {
        const PageTypeInfo* info = pageTypeInfo(type);
        if (info && info->pageFile && gameName == info->pageFile) localized = info->localized;
    }
    if (localized) name = localizedFileName(name.c_str());
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

CompiledBook compileBook(const BookSource& source, std::vector<Problem>& problems) {
    CompiledBook out;
    size_t before = problems.size();
    for (const SourceSection& s : source.sections)
        for (const SourcePage& p : s.pages) {
            size_t at = p.text.find("@@");
            if (at == std::string::npos) continue;
            size_t line = size_t(std::count(p.text.begin(), p.text.begin() + long(at), '\n'));
            problems.push_back({SourcePlace{p.header.file, p.lines[line]}.text(),
                                "\"@@\" ends a page: the text after it would be a page of its own"});
        }
    if (problems.size() != before) return out;
    try {
        out.book = buildBook(bookSections(source, pageFileOf));
    } catch (const std::invalid_argument& e) {
        problems.push_back({source.sections.front().place.text(), e.what()});
        return CompiledBook{};
    }
    PageIndex index;
    index.parse(out.book.index.data(), int32_t(out.book.index.size()));
    for (const SourceSection& s : source.sections) {
        std::vector<uint32_t> offsets{0};
        for (size_t p = 1; p < s.pages.size(); ++p) {
            PageHeader h = index.pageHeader(s.letter, int(p));
            offsets.push_back(uint32_t(std::max(h.offset, 0)));
        }
        out.offsets.push_back(offsets);
    }
    return out;
}

std::vector<Problem> checkBook(const BookSource& source, const CompiledBook& compiled, BookFigures* figures,
                               const std::string& previews) {
    BookFigures local;
    if (source.sections.empty() || compiled.book.index.empty()) return {};
    Checker checker(source, compiled, previews);
    std::vector<Problem> problems = checker.run(figures ? *figures : local);
    return problems;
}

} // namespace kit::book
