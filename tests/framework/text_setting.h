// How a text is set in its box by TextStyle's word wrap, for the tests of the screens that
// letter whole sentences (the end of the war, the end of a battle) with the game's own texts.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"

namespace text_setting {

// The width drawText gives a run of characters: each glyph's width and one pixel.
inline int widthOf(const Font& font, std::string_view text) {
    int width = 0;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 32) width += font.charWidth(static_cast<unsigned char>(c)) + 1;
    return width;
}

inline int wordsIn(std::string_view line) {
    int words = 0;
    bool inWord = false;
    for (char c : line) {
        if (c != ' ' && !inWord) ++words;
        inWord = c != ' ';
    }
    return words;
}

// What is wrong with one text as the style lays it out from its pen, "" when nothing: a line
// wider than the viewport, or beyond its bottom; a line of a single word that is not the
// text's last; a line that ends where the text has no break although its next word fitted.
inline std::string faults(TextStyle& style, const std::string& text) {
    const Font& font = *style.font;
    const std::vector<std::string_view> lines = style.layOut(text.c_str());
    const int lineHeight = font.height + 1;
    std::string found;
    auto fault = [&](const std::string& what, std::string_view line) {
        found += what + ": \"" + std::string(line) + "\"\n";
    };
    if (style.pen.y + int(lines.size()) * lineHeight - 1 > style.target->h) fault("below the box", lines.back());
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (widthOf(font, line) > style.target->w) fault("wider than the box", line);
        if (i + 1 < lines.size() && wordsIn(line) == 1) fault("a word alone", line);
        // Where the text goes on after the line: a break the text has, or a space the wrap chose.
        const size_t end = size_t(line.data() + line.size() - text.data());
        if (end >= text.size() || text[end] == '\r') continue;
        std::string_view next(text.c_str() + end);
        const size_t word = next.find_first_not_of(' ');
        if (word == std::string_view::npos) continue;
        next = next.substr(word, next.find_first_of(" \r", word) - word);
        if (widthOf(font, line) + widthOf(font, " ") + widthOf(font, next) <= style.target->w)
            fault("ends before \"" + std::string(next) + "\", which fitted", line);
    }
    return found;
}

} // namespace text_setting
