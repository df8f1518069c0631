/*
 * Builds RIFF WAVE images in memory. writeWav puts the fmt record, any caller chunks and the data
 * chunk into a WAVE body through putChunk, then wraps that body as one RIFF chunk. writeWav8 and
 * writeWav16 fill a WavFormat and call writeWav.
 */
#include "tools/kit/files/wav_writer.h"

#include "framework/files/byte_order.h"

namespace kit {
namespace {

void putChunk(std::vector<uint8_t>& out, const std::string& id, const std::vector<uint8_t>& data) {
    // Ids shorter than four characters are padded with spaces, and longer ones are cut to four.
    for (int i = 0; i < 4; ++i) out.push_back(i < int(id.size()) ? uint8_t(id[size_t(i)]) : uint8_t(' '));
    // The size written is that of the data alone. An odd length gets one pad byte after the data,
    // so an outer chunk's size includes the padding of the chunks inside it.
    bytes::appendLe32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2) out.push_back(0);
}

} // namespace

std::vector<uint8_t> writeWav(const WavFormat& f, const std::vector<uint8_t>& data,
                              const std::vector<WavChunk>& extraChunks) {
    // The defaults follow from the format: 2 channels of 16 bits give an alignment of 4 and, at
    // 11025 Hz, 44100 bytes a second.
    const uint16_t align = f.blockAlign ? f.blockAlign : uint16_t(f.channels * f.bits / 8);
    const uint32_t perSecond = f.bytesPerSecond ? f.bytesPerSecond : f.rate * align;
    std::vector<uint8_t> fmt;
    bytes::appendLe16(fmt, f.format);
    bytes::appendLe16(fmt, f.channels);
    bytes::appendLe32(fmt, f.rate);
    bytes::appendLe32(fmt, perSecond);
    bytes::appendLe16(fmt, align);
    bytes::appendLe16(fmt, f.bits);
    fmt.insert(fmt.end(), f.extraFormat.begin(), f.extraFormat.end());

    std::vector<uint8_t> body;
    body.insert(body.end(), {'W', 'A', 'V', 'E'});
    putChunk(body, "fmt ", fmt);
    for (const WavChunk& c : extraChunks) putChunk(body, c.id, c.data);
    putChunk(body, "data", data);

    std::vector<uint8_t> out;
    putChunk(out, "RIFF", body);
    return out;
}

std::vector<uint8_t> writeWav8(uint32_t rate, const std::vector<uint8_t>& samples) {
    WavFormat f;
    f.rate = rate;
    return writeWav(f, samples);
}

std::vector<uint8_t> writeWav16(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples) {
    WavFormat f;
    f.rate = rate;
    f.channels = channels;
    f.bits = 16;
    std::vector<uint8_t> data;
    data.reserve(samples.size() * 2);
    // Each sample is written little-endian as its two's-complement pattern, in the order given, so
    // channels stay interleaved.
    for (int16_t s : samples) bytes::appendLe16(data, uint16_t(s));
    return writeWav(f, data);
}

} // namespace kit
