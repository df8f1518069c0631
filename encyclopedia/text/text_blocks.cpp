#include "encyclopedia/text/text_blocks.h"

#include "encyclopedia/text/line_drawer.h"
#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"

namespace {

bool isBlockLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

// Steps over one line end (CR LF, CR or LF) at p.
int32_t afterBlockLineEnd(const uint8_t* text, int32_t p, int32_t to) {
    if (p < to && text[p] == '\r') ++p;
    if (p < to && text[p] == '\n') ++p;
    return p;
}

// Greedy lines no wider than width, broken at blanks; a "/" word ends its line.
std::vector<std::string> wrapWords(int font, const std::string& line, int width) {
    std::vector<std::string> words;
    size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && line[p] == ' ') ++p;
        size_t q = p;
        while (q < line.size() && line[q] != ' ') ++q;
        if (q > p) words.push_back(line.substr(p, q - p));
        p = q;
    }
    std::vector<std::string> out;
    std::string current;
    for (const std::string& w : words) {
        std::string candidate = current.empty() ? w : current + " " + w;
        if (!current.empty() && stringWidth(font, candidate) > width) {
            out.push_back(current);
            current = w;
        } else {
            current = candidate;
        }
        if (w == "/") {
            out.push_back(current);
            current.clear();
        }
    }
    if (!current.empty() || out.empty()) out.push_back(current);
    return out;
}

} // namespace

int fontHeight(int font) {
    const Font* f = getFont(font);
    return f ? f->height : 0;
}

int stringWidth(int font, const std::string& s) {
    const Font* f = getFont(font);
    return f ? textWidth(f, s.c_str(), int(s.size())) : 0;
}

void drawString(Viewport& viewport, int font, int x, int y, const std::string& s, uint8_t colour) {
    TextStyle style(&viewport, font);
    if (!style.font) return;
    style.colour = colour;
    style.flags = TextTransparent;
    style.setPen(Point(x, y));
    for (char c : s) style.drawChar(uint8_t(c));
}

int32_t blockEnd(const uint8_t* text, int32_t size, int32_t from) {
    for (int32_t p = from; p < size; ++p) {
        if (text[p] == 0) return p;
        if (text[p] == '~' && !(p + 1 < size && text[p + 1] == '^')) return p;
    }
    return size;
}

std::vector<BlockLine> headingLines(const uint8_t* text, int32_t from, int32_t to, int width, bool threeColumns) {
    std::vector<std::string> raw(1);
    for (int32_t p = from; p < to; ++p) {
        uint8_t c = text[p];
        if (isBlockLineEnd(c)) {
            p = afterBlockLineEnd(text, p, to) - 1;
            raw.emplace_back();
        } else if (c == '~') {
            // "~^" continues the block on a new line; any other code is left out.
            if (p + 1 < to && text[p + 1] == '^') raw.emplace_back();
            ++p;
        } else if (c != ',' && c >= 32) {
            raw.back() += char(c);
        }
    }
    std::vector<BlockLine> lines;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i].empty() && (i == 0 || i + 1 == raw.size())) continue;
        int font = i == 0 || lines.empty() ? (threeColumns ? HeadingSmallFont : HeadingFont) : HeadingSmallFont;
        if (stringWidth(font, raw[i]) <= width) {
            lines.push_back({raw[i], font});
            continue;
        }
        for (std::string& piece : wrapWords(font, raw[i], width)) lines.push_back({piece, font});
    }
    return lines;
}

int blockHeight(const std::vector<BlockLine>& lines) {
    int h = 0;
    for (const BlockLine& l : lines) h += fontHeight(l.font) + 2;
    return h;
}

void drawBlockLines(Viewport& viewport, const std::vector<BlockLine>& lines, int y) {
    for (const BlockLine& l : lines) {
        int w = stringWidth(l.font, l.text);
        drawString(viewport, l.font, (viewport.w - w) / 2, y, l.text, TextColour);
        y += fontHeight(l.font) + 2;
    }
}

void drawHeadingBlock(Viewport& viewport, const uint8_t* text, int32_t from, int32_t to, bool threeColumns) {
    std::vector<BlockLine> lines = headingLines(text, from, to, viewport.w, threeColumns);
    drawBlockLines(viewport, lines, (viewport.h - blockHeight(lines)) / 2);
}

void drawCaptionBlock(Viewport& viewport, const uint8_t* text, int32_t from, int32_t to) {
    int fh = fontHeight(CaptionFont);
    int y = 0;
    int32_t p = from;
    while (p < to) {
        std::string line;
        while (p < to && !isBlockLineEnd(text[p])) {
            if (text[p] >= 32 && text[p] != '~') line += char(text[p]);
            ++p;
        }
        p = afterBlockLineEnd(text, p, to);
        if (p < to && text[p] == 'l') {
            ++p;
            drawString(viewport, CaptionFont, 0, (viewport.h - fh) / 2, line, TextColour);
            continue;
        }
        if (!line.empty()) drawString(viewport, CaptionFont, (viewport.w - stringWidth(CaptionFont, line)) / 2, y, line,
                                      TextColour);
        y += fh + 2;
    }
}
