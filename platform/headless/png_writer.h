// A small PNG writer for screenshots (8-bit RGB, zlib-compressed rows).
#pragma once
#include <cstdint>
#include <string>

namespace platform {

bool writePng(const std::string& path, int width, int height, const uint8_t* rgb);

} // namespace platform
