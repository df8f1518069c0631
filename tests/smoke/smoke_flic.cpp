// Writes the short animation the window check plays: ten 320 x 200 frames, 70 ms each, made
// by the data kit.
#include <cstdio>
#include <vector>

#include "tools/kit/images/flic_writer.h"
#include "tools/kit/images/lbm_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: smoke_flic FILE\n");
        return 2;
    }
    constexpr int Width = 320, Height = 200, Count = 10;
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[size_t(i)] = uint8_t((i * 5) & 0xFC);
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < Count; ++f) {
        std::vector<uint8_t> p(size_t(Width) * Height);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) p[size_t(y) * Width + x] = uint8_t((x + y + f * 16) / 8);
        frames.push_back(std::move(p));
    }
    kit::FlicOptions options;
    options.speed = 70;
    if (!kit::saveFile(argv[1], kit::makeAnimation(frames, Width, Height, palette.data(), options))) {
        std::fprintf(stderr, "smoke_flic: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
