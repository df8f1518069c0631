#include "encyclopedia/text/table_layout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "encyclopedia/text/line_drawer.h"
#include "encyclopedia/text/text_blocks.h"
#include "framework/graphics/viewport.h"

namespace {

bool isTableLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

int32_t afterTableLineEnd(const uint8_t* text, int32_t size, int32_t p) {
    if (p < size && text[p] == '\r') ++p;
    if (p < size && text[p] == '\n') ++p;
    return p;
}

// Cell text up to a line end or '~'.
std::string cellText(const uint8_t* text, int32_t size, int32_t& p) {
    std::string s;
    while (p < size && text[p] && !isTableLineEnd(text[p]) && text[p] != '~') {
        if (text[p] >= 32) s += char(text[p]);
        ++p;
    }
    return s;
}

// Lines no wider than width, broken at blanks; with no room at all, the cell stays one line.
std::vector<std::string> breakCell(int font, const std::string& cell, int width) {
    if (width <= 0) return {cell};
    std::vector<std::string> lines;
    std::string current;
    size_t p = 0;
    while (p < cell.size()) {
        while (p < cell.size() && cell[p] == ' ') ++p;
        size_t q = cell.find(' ', p);
        if (q == std::string::npos) q = cell.size();
        if (q == p) break;
        std::string word = cell.substr(p, q - p);
        std::string candidate = current.empty() ? word : current + " " + word;
        if (!current.empty() && stringWidth(font, candidate) > width) {
            lines.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        p = q;
    }
    if (!current.empty() || lines.empty()) lines.push_back(current);
    return lines;
}

} // namespace

int tableColumns(const uint8_t* text, int32_t size, int32_t at) {
    if (at + 2 >= size || text[at] != '~' || text[at + 1] != 'x') return 0;
    int n = text[at + 2] - '0';
    return n >= 1 && n <= 9 ? n : 0;
}

TableLayout layoutTable(Viewport& viewport, int font, const uint8_t* text, int32_t size, int32_t at, int y,
                        bool draw) {
    TableLayout result;
    int n = tableColumns(text, size, at);
    if (n == 0) {
        result.end = std::min(at + 2, size);
        result.bottom = y;
        return result;
    }
    const int fh = fontHeight(font);
    const int width = viewport.w;
    const int w = width / (n + 1) - 10;
    const int s = w + w / (2 * n);
    const int step = s + 15;
    int indent = s / 2;
    int32_t p = afterTableLineEnd(text, size, at + 3);
    y += 5;

    // Header cells, each centred in its column, broken when too wide.
    int tallest = 0;
    for (int i = 0; i < n && p < size && text[p]; ++i) {
        std::string cell = cellText(text, size, p);
        int x = step * i;
        int cw = stringWidth(font, cell);
        std::vector<std::string> lines{cell};
        if (cw > s || x + cw > width) lines = breakCell(font, cell, s - 10);
        if (cw < s - 40) indent = 0;
        int ly = y;
        for (const std::string& l : lines) {
            int lw = stringWidth(font, l);
            if (draw) drawString(viewport, font, x + std::max(0, (s - lw) / 2), ly, l, TextColour);
            ly += fh + 2;
        }
        tallest = std::max(tallest, ly - y);
        bool last = p < size && text[p] == '~';
        if (last) ++p;
        p = afterTableLineEnd(text, size, p);
        if (last) break;
    }
    y += tallest;

    // Body rows.
    int rowY = y;
    int bottom = y;
    int previous = 0;
    while (p < size && text[p]) {
        uint8_t c = text[p];
        if (c == '@') break;
        if (c != '~') {
            ++p;
            continue;
        }
        uint8_t code = p + 1 < size ? text[p + 1] : 0;
        if (code == 'x') {
            p += 2;
            break;
        }
        if (code == 's') {
            p += 2;
            std::string heading = cellText(text, size, p);
            if (p < size && text[p] == '~') ++p;
            rowY = std::max(rowY, bottom) + 2 * fh;
            if (draw) drawString(viewport, font, 0, rowY, heading, TextColour);
            rowY += fh + 4;
            bottom = rowY;
            previous = 0;
            continue;
        }
        if (code != 'c') {
            p += 2;
            continue;
        }
        int column = p + 2 < size ? text[p + 2] - '0' : 0;
        p += 3;
        if (column <= previous) rowY += fh + 4;
        previous = column;
        int dy = 0;
        if (p < size && isTableLineEnd(text[p])) {
            dy += fh;
            p = afterTableLineEnd(text, size, p);
        }
        while (p < size && text[p] == ' ') ++p;
        if (p < size && text[p] == '*') {
            dy += 3;
            ++p;
        }
        std::string cell = cellText(text, size, p);
        // A column outside the table's is left out.
        if (column >= 1 && column <= n) {
            int x = step * (column - 1);
            int cw = stringWidth(font, cell);
            if (draw) drawString(viewport, font, x + std::max(0, (s + indent - cw) / 2), rowY + dy, cell, TextColour);
            bottom = std::max(bottom, rowY + dy + fh);
        }
    }
    result.end = p;
    result.bottom = std::max(bottom, rowY) + fh;
    return result;
}
