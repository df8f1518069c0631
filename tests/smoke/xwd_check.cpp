// Reads an X window dump of the whole screen and checks that its middle row shows the eight
// bars of the smoke pattern, left to right, each about an eighth of the picture wide. The
// picture is shown at a whole scale of 640 x 480: every bar is a whole multiple of 80 pixels.
// With --flipped the middle row must show them right to left and the row halfway to the top
// still left to right: only the middle rows were drawn again.
// With --picture REF.png the dump must show the headless program's screenshot REF.png instead:
// found by its background colour, at a whole scale, every pixel alike but for a few (the
// pointer).
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "framework/files/byte_order.h"
#include "smoke_pattern.h"

using bytes::be32;

// The RGB rows of a 640 x 480 screenshot as the headless machine writes it (one IDAT, no
// filters); empty when it is not one.
static std::vector<uint8_t> screenshotRgb(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return {};
    std::vector<uint8_t> png;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) png.insert(png.end(), buf, buf + n);
    fclose(f);
    const size_t rowBytes = 640 * 3 + 1;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = be32(&png[at]);
        if (memcmp(&png[at + 4], "IDAT", 4) == 0 && at + 8 + length <= png.size()) {
            std::vector<uint8_t> raw(480 * rowBytes);
            uLongf size = uLongf(raw.size());
            if (uncompress(raw.data(), &size, &png[at + 8], length) != Z_OK || size != raw.size()) return {};
            std::vector<uint8_t> rgb;
            for (size_t y = 0; y < 480; ++y)
                rgb.insert(rgb.end(), raw.begin() + long(y * rowBytes + 1), raw.begin() + long((y + 1) * rowBytes));
            return rgb;
        }
        at += 12 + size_t(length);
    }
    return {};
}

int main(int argc, char** argv) {
    const bool flipped = argc == 3 && std::string(argv[1]) == "--flipped";
    const bool picture = argc == 4 && std::string(argv[1]) == "--picture";
    if (argc != 2 && !flipped && !picture) {
        fprintf(stderr, "usage: xwd_check [--flipped | --picture REF.png] FILE.xwd\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    FILE* f = fopen(path, "rb");
    if (!f) {
        perror(path);
        return 2;
    }
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    fclose(f);
    if (data.size() < 100) {
        fprintf(stderr, "xwd_check: file too short\n");
        return 1;
    }
    const uint8_t* h = data.data();
    uint32_t headerSize = be32(h), format = be32(h + 8), width = be32(h + 16), height = be32(h + 20);
    uint32_t byteOrder = be32(h + 28), bpp = be32(h + 44), bytesPerLine = be32(h + 48);
    uint32_t redMask = be32(h + 56), greenMask = be32(h + 60), blueMask = be32(h + 64), ncolors = be32(h + 76);
    if (format != 2 || (bpp != 32 && bpp != 24) || width == 0 || height == 0) {
        fprintf(stderr, "xwd_check: expected a 24- or 32-bit ZPixmap dump (format %u, %u bpp)\n", format, bpp);
        return 1;
    }
    size_t pixels = size_t(headerSize) + size_t(ncolors) * 12;
    if (pixels + size_t(bytesPerLine) * height > data.size()) {
        fprintf(stderr, "xwd_check: truncated dump\n");
        return 1;
    }
    auto channel = [](uint32_t v, uint32_t mask) {
        if (!mask) return 0u;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        return (v & mask) >> shift;
    };
    auto rgbAt = [&](uint32_t x, uint32_t y, uint32_t out[3]) {
        const uint32_t bytes = bpp / 8;
        const uint8_t* p = data.data() + pixels + size_t(y) * bytesPerLine + size_t(x) * bytes;
        uint32_t v = 0;
        for (uint32_t i = 0; i < bytes; ++i)
            v |= uint32_t(p[i]) << (byteOrder == 0 ? 8 * i : 8 * (bytes - 1 - i));
        out[0] = channel(v, redMask);
        out[1] = channel(v, greenMask);
        out[2] = channel(v, blueMask);
    };
    // The bars along row y, left to right or reversed: their width, or 0 with a message.
    auto barsAlong = [&](uint32_t y, bool reversed) -> uint32_t {
        struct Run { uint32_t rgb[3]; uint32_t length; };
        std::vector<Run> runs;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t c[3];
            rgbAt(x, y, c);
            if (!runs.empty() && runs.back().rgb[0] == c[0] && runs.back().rgb[1] == c[1] && runs.back().rgb[2] == c[2]) {
                ++runs.back().length;
            } else {
                runs.push_back(Run{{c[0], c[1], c[2]}, 1});
            }
        }
        auto near = [](uint32_t a, uint32_t b) { return (a > b ? a - b : b - a) <= 4; };
        int bar = 0;
        uint32_t firstLength = 0;
        for (const Run& r : runs) {
            if (bar >= SmokeBars) break;
            const uint8_t* want = SmokeBarRgb[reversed ? SmokeBars - 1 - bar : bar];
            if (near(r.rgb[0], want[0]) && near(r.rgb[1], want[1]) && near(r.rgb[2], want[2]) && r.length >= 16) {
                if (r.length % (640 / SmokeBars) != 0) {
                    fprintf(stderr, "xwd_check: row %u: bar %d is %u pixels wide, not a whole scale of %d\n", y, bar,
                            r.length, 640 / SmokeBars);
                    return 0;
                }
                if (bar == 0) firstLength = r.length;
                else if (r.length + 4 < firstLength || r.length > firstLength + 4) {
                    fprintf(stderr, "xwd_check: row %u: bar %d is %u pixels wide, bar 0 %u\n", y, bar, r.length,
                            firstLength);
                    return 0;
                }
                ++bar;
            }
        }
        if (bar != SmokeBars) {
            fprintf(stderr, "xwd_check: found %d of %d bars%s in row %u\n", bar, SmokeBars,
                    reversed ? " (reversed)" : "", y);
            return 0;
        }
        return firstLength;
    };
    if (picture) {
        const std::vector<uint8_t> ref = screenshotRgb(argv[2]);
        if (ref.empty()) {
            fprintf(stderr, "xwd_check: %s is no screenshot\n", argv[2]);
            return 2;
        }
        auto near = [](uint32_t a, uint32_t b) { return (a > b ? a - b : b - a) <= 4; };
        auto alike = [&](const uint32_t c[3], const uint8_t* r) {
            return near(c[0], r[0]) && near(c[1], r[1]) && near(c[2], r[2]);
        };
        // The picture's frame: where its background colour (its top-left pixel) is shown.
        uint32_t left = width, top = height, right = 0, bottom = 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t c[3];
                rgbAt(x, y, c);
                if (!alike(c, ref.data())) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        const uint32_t shownWidth = right + 1 - left, shownHeight = bottom + 1 - top;
        if (left >= right || shownWidth % 640 != 0 || shownHeight != shownWidth / 640 * 480) {
            fprintf(stderr, "xwd_check: the picture's background covers %u x %u at (%u, %u), no whole scale of 640 x 480\n",
                    shownWidth, shownHeight, left, top);
            return 1;
        }
        const uint32_t scale = shownWidth / 640;
        uint32_t differ = 0;
        for (uint32_t y = 0; y < 480; ++y)
            for (uint32_t x = 0; x < 640; ++x) {
                uint32_t c[3];
                rgbAt(left + x * scale, top + y * scale, c);
                if (!alike(c, &ref[(size_t(y) * 640 + x) * 3])) ++differ;
            }
        if (differ > 640 * 480 / 200) {
            fprintf(stderr, "xwd_check: %u pixels differ from %s\n", differ, argv[2]);
            return 1;
        }
        printf("xwd_check: the window shows %s at scale %u (%u pixels differ)\n", argv[2], scale, differ);
        return 0;
    }
    const uint32_t barWidth = barsAlong(height / 2, flipped);
    if (!barWidth || (flipped && !barsAlong(height / 4, false))) return 1;
    printf("xwd_check: all %d bars shown%s, %u pixels each\n", SmokeBars, flipped ? " (middle rows reversed)" : "",
           barWidth);
    return 0;
}
