// Reads an X window dump of the whole screen and checks that its middle row shows the eight
// bars of the smoke pattern, left to right, each about an eighth of the picture wide. The
// picture is shown at a whole scale of 640 x 480: every bar is a whole multiple of 80 pixels.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/files/byte_order.h"
#include "smoke_pattern.h"

using bytes::be32;

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: xwd_check FILE.xwd\n");
        return 2;
    }
    FILE* f = fopen(argv[1], "rb");
    if (!f) {
        perror(argv[1]);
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
    // Runs of one colour along the middle row.
    struct Run { uint32_t rgb[3]; uint32_t length; };
    std::vector<Run> runs;
    uint32_t y = height / 2;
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
        const uint8_t* want = SmokeBarRgb[bar];
        if (near(r.rgb[0], want[0]) && near(r.rgb[1], want[1]) && near(r.rgb[2], want[2]) && r.length >= 16) {
            if (r.length % (640 / SmokeBars) != 0) {
                fprintf(stderr, "xwd_check: bar %d is %u pixels wide, not a whole scale of %d\n", bar, r.length,
                        640 / SmokeBars);
                return 1;
            }
            if (bar == 0) firstLength = r.length;
            else if (r.length + 4 < firstLength || r.length > firstLength + 4) {
                fprintf(stderr, "xwd_check: bar %d is %u pixels wide, bar 0 %u\n", bar, r.length, firstLength);
                return 1;
            }
            ++bar;
        }
    }
    if (bar != SmokeBars) {
        fprintf(stderr, "xwd_check: found %d of %d bars in the middle row\n", bar, SmokeBars);
        return 1;
    }
    printf("xwd_check: all %d bars shown, %u pixels each\n", SmokeBars, firstLength);
    return 0;
}
