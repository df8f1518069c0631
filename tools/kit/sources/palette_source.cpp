/*
 * Reads a palette text into 768 bytes, r, g, b for each index in line order. It stops at the first
 * fault with a "file:line: what" message and an empty result. Every '#' cuts the rest of its line.
 */
#include "tools/kit/sources/palette_source.h"

#include <fstream>
#include <sstream>

namespace kit {

std::vector<uint8_t> readPaletteSource(const std::string& path, std::string& error) {
    error.clear();
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open";
        return {};
    }
    std::vector<uint8_t> palette;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        int r, g, b;
        // Lines that do not start with an integer are skipped silently, not only blank ones.
        if (!(words >> r)) continue;
        std::string rest;
        // Exactly three numbers: a fourth word fills `rest` and fails the line.
        if (!(words >> g >> b) || (words >> rest) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) {
            error = path + ":" + std::to_string(lineNumber) + ": expected three components 0-255";
            return {};
        }
        // Checked before appending, so the 257th colour line is the one reported.
        if (palette.size() == 768) {
            error = path + ":" + std::to_string(lineNumber) + ": more than 256 colours";
            return {};
        }
        palette.push_back(uint8_t(r));
        palette.push_back(uint8_t(g));
        palette.push_back(uint8_t(b));
    }
    if (palette.size() != 768) {
        error = path + ": " + std::to_string(palette.size() / 3) + " colours, 256 needed";
        return {};
    }
    return palette;
}

} // namespace kit
