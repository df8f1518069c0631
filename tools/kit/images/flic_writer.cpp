#include "tools/kit/images/flic_writer.h"

#include <cstring>

#include "framework/files/byte_order.h"
#include "tools/kit/images/lz_encoder.h"

namespace kit {

namespace {

// The packets of one line for the delta chunks, in units of `unit` bytes (1 pixel or 2).
// Each packet: skip (in bytes), then either a literal of n units or a repeat of one unit.
struct Packet {
    int skipBytes;
    bool repeat;
    int units;
    int firstUnit;
};

std::vector<Packet> linePackets(const uint8_t* prev, const uint8_t* cur, int units, int unit, int maxCopy,
                                int maxRepeat) {
    auto same = [&](int u) { return memcmp(prev + u * unit, cur + u * unit, size_t(unit)) == 0; };
    auto equalUnits = [&](int a, int b) { return memcmp(cur + a * unit, cur + b * unit, size_t(unit)) == 0; };
    std::vector<Packet> packets;
    int pos = 0;   // next unit not yet covered
    int u = 0;
    while (u < units) {
        if (same(u)) {
            ++u;
            continue;
        }
        int skip = (u - pos) * unit;
        // A skip longer than a byte holds goes out in empty packets.
        while (skip > 255) {
            int step = 255 - 255 % unit;
            packets.push_back({step, false, 0, pos});
            skip -= step;
            pos += step / unit;
        }
        int run = 1;
        while (u + run < units && run < maxRepeat && equalUnits(u, u + run)) ++run;
        if (run >= 3) {
            packets.push_back({skip, true, run, u});
        } else {
            int n = 0;
            while (u + n < units && n < maxCopy && !same(u + n)) {
                if (u + n + 2 < units && equalUnits(u + n, u + n + 1) && equalUnits(u + n, u + n + 2) && n > 0)
                    break;
                ++n;
            }
            packets.push_back({skip, false, n, u});
            run = n;
        }
        u += run;
        pos = u;
    }
    return packets;
}

void emitPackets(std::vector<uint8_t>& out, const std::vector<Packet>& packets, const uint8_t* cur, int unit) {
    for (const Packet& p : packets) {
        out.push_back(uint8_t(p.skipBytes));
        if (p.repeat) {
            out.push_back(uint8_t(int8_t(-p.units)));
            out.insert(out.end(), cur + p.firstUnit * unit, cur + (p.firstUnit + 1) * unit);
        } else {
            out.push_back(uint8_t(p.units));
            out.insert(out.end(), cur + p.firstUnit * unit, cur + (p.firstUnit + p.units) * unit);
        }
    }
}

} // namespace

std::vector<uint8_t> paletteData(const std::vector<PalettePacket>& packets) {
    std::vector<uint8_t> out;
    bytes::appendLe16(out, uint32_t(packets.size()));
    for (const PalettePacket& p : packets) {
        out.push_back(p.skip);
        out.push_back(uint8_t(p.rgb.size() / 3));   // 256 colours wrap to 0
        out.insert(out.end(), p.rgb.begin(), p.rgb.end());
    }
    return out;
}

std::vector<uint8_t> fullPaletteData(const uint8_t palette[768]) {
    PalettePacket all;
    all.rgb.assign(palette, palette + 768);
    return paletteData({all});
}

std::vector<uint8_t> encodeDeltaFlc(const uint8_t* prev, const uint8_t* cur, int width, int height) {
    std::vector<uint8_t> out;
    bytes::appendLe16(out, 0);   // line count, filled in below
    int lines = 0;
    int pendingSkip = 0;
    const int words = width / 2;
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = prev + size_t(y) * size_t(width);
        const uint8_t* c = cur + size_t(y) * size_t(width);
        if (memcmp(p, c, size_t(width)) == 0) {
            ++pendingSkip;
            continue;
        }
        while (pendingSkip > 0) {
            int n = pendingSkip > 16384 ? 16384 : pendingSkip;
            bytes::appendLe16(out, 65536 - n);
            pendingSkip -= n;
        }
        if ((width & 1) && p[width - 1] != c[width - 1]) bytes::appendLe16(out, 0x8000 | c[width - 1]);
        std::vector<Packet> packets = linePackets(p, c, words, 2, 127, 128);
        bytes::appendLe16(out, uint32_t(packets.size()));
        emitPackets(out, packets, c, 2);
        ++lines;
    }
    bytes::putLe16(out.data(), uint16_t(lines));
    return out;
}

std::vector<uint8_t> encodeDeltaFli(const uint8_t* prev, const uint8_t* cur, int width, int height) {
    std::vector<uint8_t> out;
    int first = -1, last = -1;
    for (int y = 0; y < height; ++y)
        if (memcmp(prev + size_t(y) * size_t(width), cur + size_t(y) * size_t(width), size_t(width)) != 0) {
            if (first < 0) first = y;
            last = y;
        }
    if (first < 0) {
        bytes::appendLe16(out, 0);
        bytes::appendLe16(out, 0);
        return out;
    }
    bytes::appendLe16(out, uint32_t(first));
    bytes::appendLe16(out, uint32_t(last - first + 1));
    for (int y = first; y <= last; ++y) {
        const uint8_t* p = prev + size_t(y) * size_t(width);
        const uint8_t* c = cur + size_t(y) * size_t(width);
        std::vector<Packet> packets = linePackets(p, c, width, 1, 127, 128);
        if (packets.size() > 255) {
            // Too many for the count byte: literal pieces from the first changed pixel on.
            int start = 0;
            while (p[start] == c[start]) ++start;
            packets.clear();
            int pos = 0;
            while (start - pos > 255) {
                packets.push_back({255, false, 0, pos});
                pos += 255;
            }
            int skip = start - pos;
            for (int x = start; x < width; x += 127) {
                int n = width - x < 127 ? width - x : 127;
                packets.push_back({skip, false, n, x});
                skip = 0;
            }
        }
        out.push_back(uint8_t(packets.size()));
        emitPackets(out, packets, c, 1);
    }
    return out;
}

std::vector<uint8_t> encodeByteRun(const uint8_t* cur, int width, int height) {
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = cur + size_t(y) * size_t(width);
        std::vector<uint8_t> line;
        int packets = 0;
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 127 && row[x + run] == row[x]) ++run;
            if (run >= 3) {
                line.push_back(uint8_t(run));
                line.push_back(row[x]);
                x += run;
            } else {
                int start = x;
                while (x < width && x - start < 128) {
                    if (x + 2 < width && row[x] == row[x + 1] && row[x] == row[x + 2]) break;
                    ++x;
                }
                line.push_back(uint8_t(int8_t(-(x - start))));
                line.insert(line.end(), row + start, row + x);
            }
            ++packets;
        }
        out.push_back(uint8_t(packets > 255 ? 255 : packets));
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

std::vector<uint8_t> encodeCopy(const uint8_t* cur, int width, int height) {
    return std::vector<uint8_t>(cur, cur + size_t(width) * size_t(height));
}

FlicChunk packChunk(const FlicChunk& chunk) {
    FlicChunk packed;
    switch (chunk.type) {
    case FlicDeltaFlc: packed.type = FlicPackedDeltaFlc; break;
    case FlicDeltaFli: packed.type = FlicPackedDeltaFli; break;
    case FlicByteRun: packed.type = FlicPackedByteRun; break;
    case FlicCopy: packed.type = FlicPackedCopy; break;
    default: return chunk;
    }
    bytes::appendLe32(packed.data, uint32_t(chunk.data.size()));
    std::vector<uint8_t> stream = lzhufEncode(chunk.data.data(), chunk.data.size());
    packed.data.insert(packed.data.end(), stream.begin(), stream.end());
    return packed;
}

FlicWriter::FlicWriter(bool flc, int width, int height, uint32_t speed)
    : flc_(flc), width_(width), height_(height), speed_(speed) {}

std::vector<uint8_t> FlicWriter::frameBytes(const std::vector<FlicChunk>& chunks) {
    std::vector<uint8_t> out;
    bytes::appendLe32(out, 0);
    bytes::appendLe16(out, 0xF1FA);
    bytes::appendLe16(out, uint32_t(chunks.size()));
    out.resize(16, 0);
    for (const FlicChunk& c : chunks) {
        bytes::appendLe32(out, uint32_t(c.data.size() + 6));
        bytes::appendLe16(out, c.type);
        out.insert(out.end(), c.data.begin(), c.data.end());
    }
    bytes::putLe32(out.data(), uint32_t(out.size()));
    return out;
}

void FlicWriter::addFrame(const std::vector<FlicChunk>& chunks) {
    frames_.push_back(frameBytes(chunks));
}

void FlicWriter::setRingFrame(const std::vector<FlicChunk>& chunks) {
    ring_ = frameBytes(chunks);
}

std::vector<uint8_t> FlicWriter::finish() const {
    std::vector<uint8_t> out(128, 0);
    bytes::putLe16(out.data() + 4, flc_ ? 0xAF12 : 0xAF11);
    bytes::putLe16(out.data() + 6, uint16_t(frames_.size()));
    bytes::putLe16(out.data() + 8, uint16_t(width_));
    bytes::putLe16(out.data() + 10, uint16_t(height_));
    bytes::putLe16(out.data() + 12, 8);   // depth
    bytes::putLe32(out.data() + 16, speed_);
    uint32_t first = 128;
    uint32_t second = frames_.empty() ? first : first + uint32_t(frames_[0].size());
    if (flc_) {
        bytes::putLe32(out.data() + 80, first);
        bytes::putLe32(out.data() + 84, secondOffsetZero_ ? 0 : second);
    }
    for (const auto& f : frames_) out.insert(out.end(), f.begin(), f.end());
    out.insert(out.end(), ring_.begin(), ring_.end());
    bytes::putLe32(out.data(), uint32_t(out.size()));
    return out;
}

std::vector<uint8_t> makeAnimation(const std::vector<std::vector<uint8_t>>& frames, int width, int height,
                                   const uint8_t palette[768], const FlicOptions& options) {
    FlicWriter writer(options.flc, width, height, options.speed);
    auto pixelChunk = [&](uint16_t type, std::vector<uint8_t> data) {
        FlicChunk c{type, std::move(data)};
        return options.packed ? packChunk(c) : c;
    };
    auto delta = [&](const std::vector<uint8_t>& prev, const std::vector<uint8_t>& cur) {
        if (options.flc) return pixelChunk(FlicDeltaFlc, encodeDeltaFlc(prev.data(), cur.data(), width, height));
        return pixelChunk(FlicDeltaFli, encodeDeltaFli(prev.data(), cur.data(), width, height));
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        std::vector<FlicChunk> chunks;
        if (i == 0) {
            FlicChunk pal;
            if (options.sixBitPalette) {
                uint8_t six[768];
                for (int k = 0; k < 768; ++k) six[k] = palette[k] >> 2;
                pal = {FlicPalette64, fullPaletteData(six)};
            } else {
                pal = {FlicPalette256, fullPaletteData(palette)};
            }
            chunks.push_back(pal);
            chunks.push_back(pixelChunk(FlicByteRun, encodeByteRun(frames[0].data(), width, height)));
        } else {
            chunks.push_back(delta(frames[i - 1], frames[i]));
        }
        writer.addFrame(chunks);
    }
    if (!frames.empty()) writer.setRingFrame({delta(frames.back(), frames.front())});
    return writer.finish();
}

} // namespace kit
