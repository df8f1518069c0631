/*
 * Plays FLI and FLC animations one frame per call. The constructor reads the 128-byte header,
 * checks the magic and picture size, scales the speed to milliseconds and seeks to the first
 * frame. Each nextFrame reads one frame record, bounds its size by the picture and the file, and
 * passes the rest to decodeChunks. decodeChunks splits it into chunks that decodeChunk sends to
 * the palette, delta, run-length and copy decoders, unpacking LZHUF chunks first. Every decoder
 * draws in place into the shared frame and palette, so each frame builds on the last.
 */
#include "framework/media/flic_player.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "framework/files/byte_order.h"
#include "framework/files/language.h"
#include "framework/files/lzhuf.h"

namespace {

// 0xAF11 marks an FLI file and 0xAF12 an FLC file, as the header's comment says; FrameMagic must
// open every frame record.
constexpr uint16_t FliMagic = 0xAF11;
constexpr uint16_t FlcMagic = 0xAF12;
constexpr uint16_t FrameMagic = 0xF1FA;
// Byte sizes of the file header, of a frame record's header (size, magic, chunk count) and of a
// chunk's header (size, type).
constexpr uint32_t FlicHeaderSize = 128;
constexpr uint32_t FrameHeaderSize = 16;
constexpr uint32_t ChunkHeaderSize = 6;

using bytes::le16;
using bytes::le32;

} // namespace

// paletteMode is stored before anything can fail, so even a Failed player has it.
FlicPlayer::FlicPlayer(const char* name, uint8_t mode) : paletteMode(mode) {
    handle_ = openDataFileHandle(name, O_RDONLY);
    if (handle_ < 0) {
        status = Failed;
        return;
    }
    // The file size bounds every frame record in nextFrame; a failed seek leaves 0, which refuses
    // every frame.
    off_t end = lseek(handle_, 0, SEEK_END);
    fileSize_ = end > 0 ? uint64_t(end) : 0;
    lseek(handle_, 0, SEEK_SET);
    uint8_t raw[FlicHeaderSize];
    if (!readExact(raw, FlicHeaderSize)) {
        close(handle_);
        handle_ = -1;
        status = Failed;
        return;
    }
    header.size = le32(raw);
    header.magic = le16(raw + 4);
    header.frames = le16(raw + 6);
    header.width = le16(raw + 8);
    header.height = le16(raw + 10);
    uint64_t speed = le32(raw + 16);
    header.firstFrame = le32(raw + 80);
    header.secondFrame = le32(raw + 84);
    // An FLI file keeps no first-frame offset, so its frames start right after the header, and its
    // speed is scaled by 1000/70: 5 becomes 71 milliseconds.
    if (header.magic == FliMagic) {
        header.firstFrame = FlicHeaderSize;
        speed = speed * 1000 / 70;
    } else if (header.magic != FlcMagic) {
        status = Failed;
        return;
    }
    // A minute a frame is already a slide show; more is damage, and would overflow the sums of
    // the delay in ticks.
    header.speed = uint32_t(speed < FlicMaxFrameDelay ? speed : FlicMaxFrameDelay);
    // Our image holds signed 16-bit sizes, and a frame size is bounded.
    if (header.width == 0 || header.height == 0 || header.width > 0x7FFF || header.height > 0x7FFF ||
        uint32_t(header.width) * header.height > MaxPixels) {
        status = Failed;
        return;
    }
    // With no second-frame offset, the second frame is taken to start where the first ends: the
    // first frame's 4-byte size is added to its offset, e.g. 128 + 5000 = 5128.
    if (header.secondFrame == 0) {
        uint8_t size[4];
        if (!seekTo(header.firstFrame) || !readExact(size, 4)) {
            status = Failed;
            return;
        }
        header.secondFrame = header.firstFrame + le32(size);
    }
    if (!seekTo(header.firstFrame)) {
        status = Failed;
        return;
    }
    // The member starts at 1, so it is cleared here; otherwise the first nextFrame would treat
    // frame 1 as the ring frame.
    ringFrameNext = 0;
}

FlicPlayer::~FlicPlayer() {
    if (handle_ >= 0) close(handle_);
}

// Loops over partial reads until n bytes have arrived; end of file or a read error gives false,
// possibly after some bytes were stored.
bool FlicPlayer::readExact(void* buffer, uint32_t n) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (n > 0) {
        ssize_t got = read(handle_, out, n);
        if (got <= 0) return false;
        out += got;
        n -= uint32_t(got);
    }
    return true;
}

// True only when the seek lands exactly on the offset.
bool FlicPlayer::seekTo(uint32_t offset) {
    return lseek(handle_, off_t(offset), SEEK_SET) == off_t(offset);
}

// e.g. 320x200 gives 2*64000 + 1048576 = 1176576 bytes.
uint32_t FlicPlayer::maxFrameBytes() const {
    // Twice the picture (the worst of the run-length and delta codes) plus room for palettes.
    return 2u * header.width * header.height + FrameSlack;
}

void FlicPlayer::nextFrame() {
    // A player that failed or ended answers every later call with Ended, reads nothing and marks
    // the ring frame next.
    if (status != Playing) {
        ringFrameNext = 1;
        status = Ended;
        return;
    }
    // The image is made again only when it is missing or smaller than the header's size, so each
    // later frame draws over the previous picture.
    if (frame.width < header.width || frame.height < header.height || !frame.pixels) {
        frame.resize(header.width, header.height);
        // A first frame of deltas only would otherwise show whatever the heap held.
        memset(frame.pixels, 0, size_t(header.width) * header.height);
    }
    // Cleared for every frame; only a palette chunk in this frame sets it again.
    paletteChanged = 0;

    uint8_t raw[FrameHeaderSize];
    if (!readExact(raw, FrameHeaderSize)) {
        status = Failed;
        return;
    }
    uint32_t size = le32(raw);
    uint16_t magic = le16(raw + 4);
    uint16_t chunks = le16(raw + 6);
    // Checked before anything is allocated for it: a frame no bigger than a picture can need
    // and no longer than the file.
    off_t here = lseek(handle_, 0, SEEK_CUR);
    // here lies just past the 16-byte record header, so the record ends at here + size - 16, which
    // must not pass the end of the file.
    if (magic != FrameMagic || size > maxFrameBytes() || here < 0 || uint64_t(here) + size > fileSize_ + FrameHeaderSize) {
        status = Failed;
        return;
    }
    // A record that is only a header holds no chunks and changes nothing but the frame count.
    if (size > FrameHeaderSize) {
        uint32_t rest = size - FrameHeaderSize;
        std::unique_ptr<uint8_t[]> data(new uint8_t[rest]);
        if (!readExact(data.get(), rest)) {
            status = Failed;
            return;
        }
        // Chunk errors are not reported: a bad chunk ends the decoding, but the frame still counts
        // as played.
        decodeChunks(data.get(), rest, chunks);
    }

    // The ring frame just drawn follows the last frame; playing goes on from the second frame, and
    // the ring frame is counted as frame 1. With 3 frames the sequence is 1, 2, 3, ring, 2, 3,
    // ring and so on.
    if (ringFrameNext) {
        ringFrameNext = 0;
        frameNumber = 1;
        if (!seekTo(header.secondFrame)) {
            status = Failed;
        } else if (header.frames == 1) {
            // One frame has no second: the ring frame comes round again, where the next frame
            // would otherwise be read from past the end of the file.
            ringFrameNext = 1;
            ++loopCount;
        }
        return;
    }
    ++frameNumber;
    // After frame N the ring frame is due next, and the loop is counted now, before the ring frame
    // is drawn.
    if (frameNumber == header.frames) {
        ringFrameNext = 1;
        ++loopCount;
    }
}

// Walks chunkCount chunks placed back to back, and stops quietly when the bytes run out: with 100
// bytes, a 60-byte chunk followed by one that claims 50 decodes only the first.
void FlicPlayer::decodeChunks(const uint8_t* data, uint32_t size, uint16_t chunkCount) {
    uint32_t at = 0;
    for (unsigned i = 0; i < chunkCount; ++i) {
        // at never exceeds size here, so the unsigned difference cannot wrap.
        if (size - at < ChunkHeaderSize) return;
        uint32_t chunkSize = le32(data + at);
        uint16_t type = le16(data + at + 4);
        // A chunk that claims more than its frame holds ends the frame's chunks.
        if (chunkSize < ChunkHeaderSize || chunkSize > size - at) return;
        decodeChunk(type, data + at + ChunkHeaderSize, chunkSize - ChunkHeaderSize);
        at += chunkSize;
    }
}

// Type numbers choose a decoder by what it does. 4 and 11 set colours (11 in 6-bit values), 7 and
// 12 draw line deltas, 13 clears the picture, 15 run-length fills it and 16 copies raw pixels.
// Unknown types are skipped.
void FlicPlayer::decodeChunk(uint16_t type, const uint8_t* data, uint32_t size) {
    switch (type) {
    case 4: paletteChunk(data, size, false); return;
    case 11: paletteChunk(data, size, true); return;
    case 7: deltaFlc(data, size); return;
    case 12: deltaFli(data, size); return;
    case 13: memset(frame.pixels, 0, size_t(header.width) * header.height); return;
    case 15: byteRun(data, size); return;
    case 16: copyFrame(data, size); return;
    case 256:
    case 257:
    case 258:
    case 259: {
        if (size < 4) return;
        // The first 4 bytes give the unpacked size, bounded by the frame limit and by 64 times the
        // packed bytes plus 64: a 1000-byte chunk (996 packed) allows at most 63808.
        uint32_t unpacked = le32(data);
        // LZHUF packs at most about 48 to 1; more than that is a corrupt size.
        if (unpacked > maxFrameBytes() || uint64_t(unpacked) > uint64_t(size - 4) * 64 + 64) return;
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[unpacked ? unpacked : 1]);
        // A failed unpack drops the chunk.
        if (!lzhufDecode(data + 4, buffer.get(), size - 4, unpacked)) return;
        // 256 to 259 map in order onto 7, 12, 15 and 16, so 258 unpacks and then runs as byte-run.
        // None of those types is itself packed, so this recurses only once.
        static const uint16_t Inner[] = {7, 12, 15, 16};
        decodeChunk(Inner[type - 256], buffer.get(), unpacked);
        return;
    }
    default: return;
    }
}

// Each packet skips some entries and then sets count entries (0 means 256), three bytes each;
// index carries over from one packet to the next.
void FlicPlayer::paletteChunk(const uint8_t* data, uint32_t size, bool sixBit) {
    paletteChanged = 1;
    // Running out of the chunk's bytes ends it; nothing is read beyond it.
    bytes::ByteReader in(data, size);
    uint16_t packets = in.le16();
    if (!in.ok()) return;
    unsigned index = 0;
    for (unsigned p = 0; p < packets; ++p) {
        uint8_t skip = in.u8();
        uint8_t count = in.u8();
        if (!in.ok()) return;
        index += skip;
        unsigned n = count ? count : 256;
        for (unsigned c = 0; c < n; ++c, ++index) {
            const uint8_t* rgb = in.view(3);
            // Entries past the 256th are dropped, not written beyond the palette.
            if (!rgb || index >= 256) return;
            for (int k = 0; k < 3; ++k) {
                uint8_t v = rgb[k];
                // Mode 0 widens 6-bit values (63 becomes 252) and mode 1 narrows 8-bit ones (255
                // becomes 63); values that already have the right width pass through.
                if (paletteMode == 0)
                    palette[index * 3 + k] = sixBit ? uint8_t(v << 2) : v;
                else
                    palette[index * 3 + k] = sixBit ? v : uint8_t(v >> 2);
            }
        }
    }
}

// Each line starts with words. A word from 0xC000 up skips 65536 - word lines (0xFFFE skips 2). A
// word from 0x4000 to 0xBFFF puts its low byte into the line's last pixel. A smaller word is the
// packet count, which ends the run of words.
void FlicPlayer::deltaFlc(const uint8_t* data, uint32_t size) {
    const int width = header.width, height = header.height;
    bytes::ByteReader in(data, size);
    uint16_t lines = in.le16();
    if (!in.ok()) return;
    int y = 0;
    for (unsigned line = 0; line < lines; ++line) {
        uint16_t word;
        for (;;) {
            word = in.le16();
            if (!in.ok()) return;
            if (word >= 0xC000) {
                y += 65536 - word;
            } else if (word >= 0x4000) {
                // Checking y before writing keeps a skip past the bottom from drawing.
                if (y >= height) return;
                frame.pixels[size_t(y) * width + width - 1] = uint8_t(word);
            } else {
                break;
            }
        }
        if (y >= height) return;
        uint8_t* row = frame.pixels + size_t(y) * width;
        int x = 0;
        // Packets count in pixel pairs: a positive count copies that many pairs, a negative one
        // repeats one pair -count times. Pixels past the width are read but not drawn.
        for (unsigned packet = 0; packet < word; ++packet) {
            uint8_t skip = in.u8();
            int count = int8_t(in.u8());
            if (!in.ok()) return;
            x += skip;
            if (count > 0) {
                const uint8_t* src = in.view(uint32_t(count) * 2);
                if (!src) return;
                for (int i = 0; i < 2 * count; ++i, ++x)
                    if (x < width) row[x] = src[i];
            } else if (count < 0) {
                const uint8_t* pair = in.view(2);
                if (!pair) return;
                for (int i = 0; i < -count; ++i)
                    for (int k = 0; k < 2; ++k, ++x)
                        if (x < width) row[x] = pair[k];
            }
        }
        // Only a line that is drawn advances y; a packet count of 0 leaves that line unchanged.
        ++y;
    }
}

// Lines follow one another from the first line given. Each has a one-byte packet count, and
// packets count in single pixels: a positive count copies bytes, a negative one repeats one byte.
void FlicPlayer::deltaFli(const uint8_t* data, uint32_t size) {
    const int width = header.width, height = header.height;
    bytes::ByteReader in(data, size);
    uint16_t first = in.le16();
    uint16_t lines = in.le16();
    if (!in.ok()) return;
    for (unsigned line = 0; line < lines; ++line) {
        int y = first + int(line);
        if (y >= height) return;
        uint8_t* row = frame.pixels + size_t(y) * width;
        uint8_t packets = in.u8();
        if (!in.ok()) return;
        int x = 0;
        for (unsigned packet = 0; packet < packets; ++packet) {
            uint8_t skip = in.u8();
            int count = int8_t(in.u8());
            if (!in.ok()) return;
            x += skip;
            if (count > 0) {
                const uint8_t* src = in.view(uint32_t(count));
                if (!src) return;
                for (int i = 0; i < count; ++i, ++x)
                    if (x < width) row[x] = src[i];
            } else if (count < 0) {
                uint8_t value = in.u8();
                if (!in.ok()) return;
                for (int i = 0; i < -count; ++i, ++x)
                    if (x < width) row[x] = value;
            }
        }
    }
}

// Redraws every line in full. The sign works the other way from the delta codes: a count from 0 up
// repeats one byte, a negative one copies -count bytes. So 5, 7 gives five pixels of 7, and -3
// copies the next three bytes.
void FlicPlayer::byteRun(const uint8_t* data, uint32_t size) {
    const int width = header.width, height = header.height;
    bytes::ByteReader in(data, size);
    for (int y = 0; y < height; ++y) {
        in.skip(1);   // the packet count, unused
        if (!in.ok()) return;
        uint8_t* row = frame.pixels + size_t(y) * width;
        int x = 0;
        while (x < width) {
            int count = int8_t(in.u8());
            if (!in.ok()) return;
            if (count >= 0) {
                uint8_t value = in.u8();
                if (!in.ok()) return;
                // A run longer than the rest of the line is not drawn and ends the line.
                if (count > width - x) break;
                memset(row + x, value, size_t(count));
                x += count;
            } else {
                const uint8_t* src = in.view(uint32_t(-count));
                if (!src) return;
                // Like a run, a literal too long for the line is read but not drawn, and the next
                // line starts after it.
                if (-count > width - x) break;
                memcpy(row + x, src, size_t(-count));
                x += -count;
            }
        }
    }
}

// A short chunk fills only the pixels it holds; the rest keep the previous frame.
void FlicPlayer::copyFrame(const uint8_t* data, uint32_t size) {
    size_t n = size_t(header.width) * header.height;
    if (n > size) n = size;
    memcpy(frame.pixels, data, n);
}
