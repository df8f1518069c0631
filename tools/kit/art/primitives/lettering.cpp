#include "tools/kit/art/primitives/lettering.h"

#include <string>

#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"

namespace kit::art {

void text(Image& image, Box box, int font, uint8_t colour, const char* s, uint8_t flags, int shadow) {
    Viewport vp(&image, box);
    TextStyle style(&vp, font);
    style.colour = colour;
    style.flags = uint8_t(TextTransparent | TextCentreLines | TextCentreBlock | flags);
    if (shadow >= 0) {
        style.flags |= TextShadow;
        style.secondColour = uint8_t(shadow);
    }
    style.drawText(s);
}

int textWidth(int font, const char* s) { return fontSet->font(font)->textWidth(s); }

int fittingFont(std::initializer_list<int> fonts, const char* s, int width) {
    int last = 0;
    for (int f : fonts) {
        last = f;
        if (textWidth(f, s) <= width) return f;
    }
    return last;
}

namespace {

// Lines the text takes in a width when broken at spaces, or 0 when a word alone is too wide.
int wrappedLines(int font, const std::string& s, int width) {
    int lines = 1;
    std::string current;
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = s.find(' ', i);
        if (j == std::string::npos) j = s.size();
        std::string word = s.substr(i, j - i);
        if (textWidth(font, word.c_str()) > width) return 0;
        std::string joined = current.empty() ? word : current + " " + word;
        if (textWidth(font, joined.c_str()) <= width) current = joined;
        else current = word, ++lines;
        i = j + 1;
    }
    return lines;
}

} // namespace

int fittingWrappedFont(std::initializer_list<int> fonts, const char* s, int width, int height) {
    int last = 0;
    for (int f : fonts) {
        last = f;
        int n = wrappedLines(f, s, width);
        if (n > 0 && n * (fontSet->font(f)->height + 1) <= height) return f;
    }
    return last;
}

} // namespace kit::art
