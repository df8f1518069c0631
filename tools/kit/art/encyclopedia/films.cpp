#include "tools/kit/art/encyclopedia/encyclopedia_art.h"

namespace kit::encyclopedia_art {

const std::vector<FilmArt>& films() {
    static const std::vector<FilmArt> list = {{"rifle1.fli", 2, 80}};
    return list;
}

std::vector<std::vector<uint8_t>> paintFilm(int, const Palette&) {
    return {std::vector<uint8_t>(FilmWidth * FilmHeight, 5), std::vector<uint8_t>(FilmWidth * FilmHeight, 6)};
}

} // namespace kit::encyclopedia_art
