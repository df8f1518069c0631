// The game palette as a text source: 256 lines "r g b", 8-bit components, in index order;
// blank lines and text after '#' are ignored.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// 768 bytes on success; empty with "file:line: what" in error otherwise.
std::vector<uint8_t> readPaletteSource(const std::string& path, std::string& error);

} // namespace kit
