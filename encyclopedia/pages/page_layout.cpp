#include "encyclopedia/pages/page_layout.h"

#include "encyclopedia/text/table_layout.h"
#include "encyclopedia/text/text_blocks.h"
#include "framework/graphics/font.h"

namespace {

// A line is also ended at a single line end when it is this close to full.
constexpr int NearlyFull = 10;

bool isLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

// Line ends from p on: how many, and where the text after them begins.
int countLineEnds(const LayoutSource& s, int32_t& p) {
    int n = 0;
    while (p < s.size) {
        if (s.text[p] == '\r') {
            ++p;
            if (p < s.size && s.text[p] == '\n') ++p;
        } else if (s.text[p] == '\n') {
            ++p;
        } else {
            break;
        }
        ++n;
    }
    return n;
}

// One line being put together.
struct LineBuilder {
    const LayoutSource& s;
    int width;
    LayoutState& state;
    std::string buffer;
    int used = 0;          // drawn width so far
    bool visible = false;  // anything drawn yet
    bool pendingBlank = false;
    int blankWidth;

    LineBuilder(const LayoutSource& source, int w, LayoutState& st)
        : s(source), width(w), state(st), blankWidth(source.font->charWidth(' ') + 1) {}

    int widthOf(int32_t from, int32_t to) const {
        int w = 0;
        for (int32_t p = from; p < to; ++p) {
            uint8_t c = s.text[p];
            if (isLineEnd(c)) c = ' ';
            if (c >= 32) w += s.font->charWidth(c) + 1;
        }
        return w;
    }

    // Adds a drawn piece of the given width unless it does not fit a line that has something.
    bool fits(int pieceWidth) const {
        int needed = pieceWidth + (pendingBlank && visible ? blankWidth : 0);
        return !visible || used + needed <= width;
    }

    void putBlankIfPending() {
        if (pendingBlank && visible) {
            buffer += ' ';
            used += blankWidth;
        }
        pendingBlank = false;
    }

    void putText(int32_t from, int32_t to, int pieceWidth) {
        putBlankIfPending();
        for (int32_t p = from; p < to; ++p) {
            uint8_t c = s.text[p];
            if (isLineEnd(c)) c = ' ';
            if (c >= 32) buffer += char(c);
        }
        used += pieceWidth;
        visible = true;
    }
};

} // namespace

int lineAdvance(const Font* font) { return font ? font->height + 2 : 0; }

LayoutUnit nextUnit(const LayoutSource& s, int32_t pos, int width, LayoutState& state) {
    LayoutUnit unit;
    unit.begin = pos;
    unit.kind = UnitKind::Line;
    const int fh = s.font->height;
    LineBuilder line(s, width, state);
    int32_t p = pos;
    // A link whose marks are dropped: its closing '@'.
    int32_t plainLinkEnd = -1;

    auto endLine = [&](int32_t at, bool stretch, int advance) -> LayoutUnit& {
        unit.end = at;
        if (!stretch || state.single) line.buffer += '\r';
        unit.line = line.buffer;
        unit.advance = advance;
        return unit;
    };
    auto special = [&](UnitKind kind, int32_t end) -> LayoutUnit& {
        unit.kind = kind;
        unit.end = end;
        return unit;
    };
    for (;;) {
        uint8_t c = p < s.size ? s.text[p] : 0;
        bool hasSomething = !line.buffer.empty();
        if (c == 0) {
            if (hasSomething) return endLine(p, false, lineAdvance(s.font));
            return special(UnitKind::FileEnd, p);
        }
        if (c == ' ') {
            line.pendingBlank = line.visible;
            ++p;
            continue;
        }
        if (isLineEnd(c)) {
            int32_t q = p;
            int n = countLineEnds(s, q);
            if (!line.visible) {
                // Line ends before any text take no room.
                p = q;
                continue;
            }
            if (n >= 2) return endLine(q, false, 2 * fh + 4 + (n - 2) * (fh + 2));
            if (line.used + line.blankWidth >= width - NearlyFull) return endLine(q, true, lineAdvance(s.font));
            line.pendingBlank = true;
            p = q;
            continue;
        }
        if (c == '~') {
            uint8_t d = p + 1 < s.size ? s.text[p + 1] : 0;
            // A '~' before a character below 'A' closes what is open.
            if ((state.bold || state.single) && d < 'A') {
                line.buffer += '~';
                ++p;
                if (state.bold) {
                    state.bold = false;
                    continue;
                }
                state.single = false;
                int32_t q = p;
                int n = countLineEnds(s, q);
                line.buffer += '\r';
                unit.end = q;
                unit.line = line.buffer;
                unit.advance = n >= 2 ? 2 * fh + 4 + (n - 2) * (fh + 2) : lineAdvance(s.font);
                return unit;
            }
            switch (d) {
            case 'b':
            case 'p':
                line.putBlankIfPending();
                line.buffer += "~b";
                state.bold = true;
                p += 2;
                if (p < s.size && s.text[p] == ' ') ++p;
                continue;
            case 's':
                if (hasSomething) return endLine(p, false, lineAdvance(s.font));
                line.buffer += "~s";
                state.single = true;
                p += 2;
                continue;
            case 't': {
                line.putBlankIfPending();
                for (int i = 0; i < 4; ++i) line.buffer += ' ';
                line.used += 4 * line.blankWidth;
                p += 2;
                continue;
            }
            case '#':
                return endLine(p + 2, false, lineAdvance(s.font));
            case 'h':
            case 'j':
            case 'H': {
                if (hasSomething) return endLine(p, false, lineAdvance(s.font));
                int32_t to = blockEnd(s.text, s.size, p + 2);
                unit.blockFrom = p + 2;
                unit.blockTo = to;
                return special(d == 'h' ? UnitKind::HeadingBlock : d == 'j' ? UnitKind::Caption : UnitKind::FlowHeading,
                               to < s.size ? to + 1 : to);
            }
            case 'x':
                if (tableColumns(s.text, s.size, p) > 0) {
                    if (hasSomething) return endLine(p, false, lineAdvance(s.font));
                    return special(UnitKind::Table, p);
                }
                // "~x0" and the like open no table.
                p += p + 2 < s.size && s.text[p + 2] >= '0' && s.text[p + 2] <= '9' ? 3 : 2;
                continue;
            case 'c':
                p += p + 2 < s.size && s.text[p + 2] >= '0' && s.text[p + 2] <= '9' ? 3 : 2;
                continue;
            default:
                // An unknown code, or a stray '~'.
                p += d >= 'A' ? 2 : 1;
                continue;
            }
        }
        if (c == '@') {
            if (p == plainLinkEnd) {
                ++p;
                continue;
            }
            uint8_t d = p + 1 < s.size ? s.text[p + 1] : 0;
            if (d == '@') {
                if (hasSomething) return endLine(p, false, lineAdvance(s.font));
                bool textEnd = p + 2 < s.size && s.text[p + 2] == '@';
                return special(textEnd ? UnitKind::TextEnd : UnitKind::PageEnd, p + (textEnd ? 3 : 2));
            }
            int32_t close = -1;
            for (int32_t q = p + 1; q < s.size && s.text[q] != 0; ++q)
                if (s.text[q] == '@') {
                    close = q;
                    break;
                }
            if (close < 0) {
                ++p;
                continue;
            }
            if (close - p - 1 > LinkLengthLimit) {
                // Too long to be a link: its words flow like any others.
                plainLinkEnd = close;
                ++p;
                continue;
            }
            // The link and the punctuation after it stay together on one line.
            int32_t tail = close + 1;
            while (tail < s.size && s.text[tail] > ' ' && s.text[tail] != '~' && s.text[tail] != '@') ++tail;
            int w = line.widthOf(p + 1, close) + line.widthOf(close + 1, tail);
            if (!line.fits(w)) return endLine(p, true, lineAdvance(s.font));
            line.putBlankIfPending();
            line.buffer += '@';
            for (int32_t q = p + 1; q < close; ++q) {
                uint8_t k = isLineEnd(s.text[q]) ? ' ' : s.text[q];
                if (k >= 32) line.buffer += char(k);
            }
            line.buffer += '@';
            line.putText(close + 1, tail, 0);
            line.used += w;
            p = tail;
            continue;
        }
        if (c < 32) {
            ++p;
            continue;
        }
        // A word: visible bytes up to a blank, a line end, a code or a link.
        int32_t q = p;
        while (q < s.size && s.text[q] > ' ' && s.text[q] != '~' && s.text[q] != '@') ++q;
        if (q == p) q = p + 1;  // bytes above 127 stop nothing; this is only a guard
        int w = line.widthOf(p, q);
        if (!line.fits(w)) return endLine(p, true, lineAdvance(s.font));
        line.putText(p, q, w);
        p = q;
    }
}
