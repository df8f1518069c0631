#include "encyclopedia/lists/selection_list.h"

#include <algorithm>

#include "encyclopedia/browser/encyclopedia_browser.h"
#include "encyclopedia/text/notice.h"
#include "encyclopedia/text/text_blocks.h"
#include "framework/display/graphics_system.h"
#include "framework/display/mouse.h"
#include "framework/display/screen.h"
#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"

namespace {

// How far from a column a jump still finds its height.
constexpr int JumpReach = 30;
constexpr int BiographiesJumpReach = 75;

// Bytes of a title up to '(', '~' or the end; false when it ran into the limit.
bool readTitleLine(const uint8_t* text, int32_t size, int32_t& p, std::string& out) {
    while (p < size && text[p] && text[p] != '(' && text[p] != '~') {
        uint8_t c = text[p++];
        if (c == '\n') continue;
        if (c == '\r') c = ' ';
        if (int(out.size()) >= ListTitleLimit) return false;
        out += char(c);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return true;
}

} // namespace

bool readListTitle(const uint8_t* text, int32_t size, int32_t at, SelectionList::Entry& entry) {
    entry = SelectionList::Entry{};
    if (at < 0 || at > size) return false;
    int32_t p = at;
    bool whole = readTitleLine(text, size, p, entry.title);
    if (!whole) return true;
    // "~^" brings in a second line.
    if (p + 1 < size && text[p] == '~' && text[p + 1] == '^') {
        p += 2;
        if (!readTitleLine(text, size, p, entry.second)) return true;
    }
    return false;
}

void SelectionList::build(EncyclopediaBrowser& b, int fontNumber) {
    browser = &b;
    fontIndex = uint8_t(fontNumber);
    font = getFont(fontNumber);
    twoLine = 1;
    int columnCount = std::max(1, b.flowColumns());
    columns.assign(size_t(columnCount), Box());
    for (int c = 0; c < columnCount; ++c) columns[size_t(c)] = b.areas[c];
    highlightedRows.assign(size_t(columnCount) + 1, NoRow);
    highlightDrawn.assign(size_t(columnCount) + 1, 0);

    entryCount = b.index.listEntries(b.sectionLetter);
    entries.assign(size_t(entryCount), Entry{});
    uint8_t letter = b.sectionLetter;
    // A damaged page file spoils many titles at once: it is said once for the whole list.
    bool damaged = false;
    for (int e = 0; e < entryCount; ++e) {
        b.sectionLetter = letter;
        b.setPage(e, false);
        if (b.pageOffset == NoPage) continue;
        if (readListTitle(b.pageText(), b.pageFileSize, b.pageOffset + 2, entries[size_t(e)])) damaged = true;
        if (!entries[size_t(e)].second.empty()) twoLine = 2;
    }
    b.sectionLetter = letter;
    if (damaged) showNotice("Error in Index word length", "Ooops!");
    if (!font) return;
    for (int c = 1; c <= columnCount; ++c)
        for (int r = 0; r < rows(c); ++r) drawTitle(c, r, TitleColour);
}

int SelectionList::rows(int column) const {
    int n = int(columns.size());
    if (column < 1 || column > n) return 0;
    if (n == 1) return entryCount;
    if (column == 1) return (entryCount + n - 1) / n;
    return entryCount / n;
}

int SelectionList::pageOf(int column, int row) const {
    int page = row;
    for (int c = 1; c < column; ++c) page += rows(c);
    return page;
}

Box SelectionList::columnBox(int column) const {
    if (column < 1 || column > int(columns.size())) return Box();
    return columns[size_t(column - 1)];
}

SelectionList::Geometry SelectionList::geometry(int column) const {
    Geometry g;
    g.rows = rows(column);
    if (g.rows <= 0) return g;
    int h = columnBox(column).h;
    // More rows than pixels still gives every row a pixel.
    g.rowHeight = std::max(1, h / g.rows);
    g.spread = std::max(0, h % g.rows - g.rowHeight / 2);
    if (twoLine == 2) g.spread = std::max(0, g.spread - g.rowHeight / 2);
    return g;
}

int SelectionList::titleTop(int column, int row) const {
    Geometry g = geometry(column);
    return g.rowHeight / 2 + row * g.rowHeight + std::min(row, g.spread);
}

int SelectionList::rowAt(int column, int y) const {
    Geometry g = geometry(column);
    if (g.rows <= 0 || !font) return NoRow;
    int half = font->height / 2;
    for (int r = 0; r < g.rows; ++r) {
        int top = r * g.rowHeight + std::min(r, g.spread) + half;
        int bottom = (r + 1) * g.rowHeight + std::min(r + 1, g.spread) + half;
        if (y >= top && y < bottom) return r;
    }
    return NoRow;
}

int SelectionList::highlighted(int column) const {
    if (column < 1 || column >= int(highlightedRows.size())) return NoRow;
    return highlightedRows[size_t(column)];
}

void SelectionList::drawTitle(int column, int row, uint8_t colour) {
    if (!browser || !font) return;
    int page = pageOf(column, row);
    if (page < 0 || page >= entryCount) return;
    const Entry& e = entries[size_t(page)];
    Box box = columnBox(column);
    int y = titleTop(column, row);
    int lineStep = font->height + 1;
    if (!e.second.empty()) y -= lineStep / 2;
    int width = std::max(stringWidth(fontIndex, e.title), stringWidth(fontIndex, e.second));
    int height = e.second.empty() ? font->height : font->height + lineStep;
    if (width <= 0) return;
    if (column == 1 && colour == TitleColour && !highlightDrawn[1] && browser->area0Image) {
        // The first column's titles live on the off-screen area, shown at each pass.
        Viewport& area = browser->areaViewports[0];
        drawString(area, fontIndex, 0, y, e.title, colour);
        if (!e.second.empty()) drawString(area, fontIndex, 0, y + lineStep, e.second, colour);
        return;
    }
    Image* canvas = browser->canvas();
    if (!canvas) return;
    // On the screen itself, sized to the title.
    Viewport v(canvas, Box(box.x, box.y + y, std::min<int>(width, box.w), height));
    drawString(v, fontIndex, 0, 0, e.title, colour);
    if (!e.second.empty()) drawString(v, fontIndex, 0, lineStep, e.second, colour);
    if (currentScreen) currentScreen->invalidate(Box(v.x, v.y, v.w, v.h));
}

void SelectionList::hover(Point p, int column, bool leaving) {
    if (column < 1 || column >= int(highlightedRows.size())) return;
    int& current = highlightedRows[size_t(column)];
    int row = leaving || p.y < 0 || p.x < 0 ? NoRow : rowAt(column, p.y);
    if (row == current) return;
    if (current != NoRow) drawTitle(column, current, TitleColour);
    current = row;
    highlightDrawn[size_t(column)] = 0;
    if (row == NoRow) return;
    bool biographies = browser && browser->pageType == pagetype::BiographiesList && column == 1;
    drawTitle(column, row, biographies ? BiographyHighlightColour : HighlightColour);
    highlightDrawn[size_t(column)] = 1;
    keyboardRow = row;
}

Point SelectionList::moveHighlight(int direction, int column, bool jump, Point pointer) {
    Box box = columnBox(column);
    if (box.w <= 0 || rows(column) <= 0 || !font) return Point(0, pointer.y);
    int y = pointer.y - box.y;
    if (jump) {
        if (columns.size() < 2) return Point(0, pointer.y);
        int reach = browser && browser->pageType == pagetype::BiographiesList ? BiographiesJumpReach : JumpReach;
        if (y < -reach || y > box.h + reach) return Point(0, pointer.y);
        y = std::clamp(y, 0, box.h - 1);
        Point to(box.x + 5, box.y + y);
        if (graphicsSystem.mouse) graphicsSystem.mouse->moveTo(to);
        for (int c = 1; c < int(highlightedRows.size()); ++c)
            if (c != column) hover(Point(0, 0), c, true);
        hover(Point(5, y), column, false);
        return to;
    }
    if (y >= box.h) y = box.h - 2;
    int row = rowAt(column, y);
    int last = rows(column) - 1;
    if (row == NoRow) row = y < titleTop(column, 0) ? -1 : last + 1;
    int target = std::clamp(row + direction, 0, last);
    int half = font->height / 2;
    Point to(pointer.x, box.y + titleTop(column, target) + half);
    if (graphicsSystem.mouse) graphicsSystem.mouse->moveTo(to);
    hover(Point(to.x - box.x, to.y - box.y), column, false);
    return to;
}

void SelectionList::free() {
    entries.clear();
    highlightedRows.clear();
    highlightDrawn.clear();
    columns.clear();
    entryCount = 0;
}
