#include "encyclopedia/text/line_drawer.h"

#include <algorithm>
#include <cstring>

#include "data/texts/names.h"
#include "encyclopedia/pages/page_index.h"
#include "encyclopedia/text/link_table.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"

namespace {

// The last word is measured up to this many characters.
constexpr int LastWordLimit = 30;

bool isBlank(char c) { return c == ' '; }

// Visible characters: everything the drawer puts on the area, the codes left out.
int visibleWidth(const Font* font, const char* line, bool bold, bool single) {
    int width = 0;
    for (const char* p = line; *p; ++p) {
        char c = *p;
        if (c == '\r') continue;
        if (c == '@') continue;
        if (c == '~') {
            if ((bold || single) && uint8_t(p[1]) < 'A') {
                if (bold)
                    bold = false;
                else
                    single = false;
            } else if (p[1] == 'b' || p[1] == 'p') {
                bold = true;
                ++p;
                if (p[1] == ' ') ++p;
            } else if (p[1] == 's') {
                single = true;
                ++p;
            } else if (p[1] >= 'A') {
                ++p;
            }
            continue;
        }
        width += font->charWidth(uint8_t(c)) + 1;
    }
    return width;
}

// The width of the last word from p on: up to the end, at most LastWordLimit characters,
// the closing marks left out.
int lastWordWidth(const Font* font, const char* p) {
    int width = 0;
    for (int n = 0; *p && n < LastWordLimit; ++p, ++n) {
        if (*p == '~' || *p == '@' || *p == '\r') continue;
        width += font->charWidth(uint8_t(*p)) + 1;
    }
    return width;
}

void plain(TextStyle* style) {
    style->colour = TextColour;
    style->flags = uint8_t((style->flags | TextTransparent) & ~TextBold);
}

} // namespace

BlankSpread spreadBlanks(int spare, int blanks) {
    BlankSpread s;
    if (blanks <= 0) return s;
    s.each = spare / blanks;
    s.remainder = spare % blanks;
    return s;
}

int textWidth(const Font* font, const char* text, int n) {
    int width = 0;
    for (int i = 0; i < n && text[i]; ++i) width += font->charWidth(uint8_t(text[i])) + 1;
    return width;
}

bool linkHasPage(const uint8_t* index, int32_t indexSize, const char* text) {
    if (findLinkTarget(index, indexSize, text) >= 0) return true;
    return strcmp(text, getString(texts::CavalryTacticsLink)) == 0 ||
           strcmp(text, getString(texts::NavalTacticsLink)) == 0;
}

void drawJustifiedLine(LineTarget& t, char* line) {
    TextStyle* style = t.style;
    const Font* font = style ? style->font : nullptr;
    if (!font || !line) return;
    LineState& state = *t.state;

    size_t length = strlen(line);
    for (int i = 0; i < 2 && length > 0 && line[length - 1] == ' '; ++i) line[--length] = 0;

    bool paragraphEnd = length > 0 && line[length - 1] == '\r';
    bool leadingBlank = isBlank(line[0]);
    int blanks = 0;
    int lastBlank = -1;
    for (size_t i = leadingBlank ? 1 : 0; i < length; ++i)
        if (isBlank(line[i])) {
            ++blanks;
            lastBlank = int(i);
        }
    // A line inside a single line is never stretched either.
    bool stretch = !paragraphEnd && blanks > 0 && !state.single && !strstr(line, "~s");
    BlankSpread spread;
    if (stretch) {
        int natural = visibleWidth(font, line + (leadingBlank ? 1 : 0), state.bold, state.single);
        spread = spreadBlanks(t.areaWidth - natural, blanks);
    }
    if (paragraphEnd) line[--length] = 0;

    if (state.bold) {
        style->colour = TextColour;
        style->flags |= TextTransparent | TextBold;
    }

    int blank = 0;
    bool linkOpen = false;
    LinkRecord* link = nullptr;
    int16_t linkStartX = 0;
    const int blankWidth = font->charWidth(' ') + 1;
    for (size_t i = leadingBlank ? 1 : 0; i < length; ++i) {
        char c = line[i];
        if (isBlank(c)) {
            int x = style->pen.x + blankWidth + (stretch ? spread.extra(blank) : 0);
            if (stretch && int(i) == lastBlank) {
                int word = lastWordWidth(font, line + i + 1);
                if (x + word + blankWidth < t.areaWidth) x = t.areaWidth - blankWidth - word;
                // The 2-pixel pull never takes the last blank below its own width: with a
                // narrow blank it would join the last two words.
                x = std::max(x - 2, style->pen.x + blankWidth);
            }
            style->pen.x = int16_t(x);
            ++blank;
            continue;
        }
        if (c == '~') {
            char d = line[i + 1];
            // A '~' before a character below 'A' closes what is open, as the layout reads it.
            if ((state.bold || state.single) && uint8_t(d) < 'A') {
                if (state.bold)
                    state.bold = false;
                else
                    state.single = false;
                plain(style);
            } else if (d == 'b' || d == 'p') {
                state.bold = true;
                style->colour = TextColour;
                style->flags |= TextTransparent | TextBold;
                ++i;
                if (line[i + 1] == ' ') ++i;
            } else if (d == 's') {
                state.single = true;
                plain(style);
                ++i;
            } else if (d >= 'A') {
                ++i;
            }
            continue;
        }
        if (c == '@') {
            if (linkOpen) {
                linkOpen = false;
                if (link) link->width = int16_t(style->pen.x - linkStartX + 2);
                style->colour = TextColour;
                style->flags |= TextTransparent;
                continue;
            }
            const char* end = strchr(line + i + 1, '@');
            int n = end ? int(end - (line + i + 1)) : int(length - i - 1);
            linkOpen = true;
            link = nullptr;
            linkStartX = style->pen.x;
            bool found = false;
            if (n > 0 && n < LinkTextLimit) {
                link = &t.links->next();
                memcpy(link->text, line + i + 1, size_t(n));
                link->text[n] = 0;
                link->x = int16_t(style->pen.x + t.areaOnScreen.x - 1);
                link->y = int16_t(style->pen.y + t.areaOnScreen.y + 1);
                link->height = int16_t(font->height + 1);
                link->width = int16_t(textWidth(font, link->text, n) + 2);
                found = linkHasPage(t.index, t.indexSize, link->text);
                t.links->advance();
            }
            style->colour = found ? LinkColour : TextColour;
            style->flags |= TextTransparent;
            continue;
        }
        style->drawChar(uint8_t(c));
    }
    // A link the line's end closed.
    if (linkOpen && link) link->width = int16_t(style->pen.x - linkStartX + 2);
    if (linkOpen) style->colour = TextColour;
}
