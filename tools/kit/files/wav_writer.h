// RIFF WAVE files: the "fmt " record and the "data" chunk, with room for the odd shapes other
// writers produce (a longer "fmt " record, chunks of their own).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct WavFormat {
    uint16_t format = 1;          // PCM
    uint16_t channels = 1;
    uint32_t rate = 11025;
    uint16_t bits = 8;
    // 0: computed from channels x bits / 8 (and the average bytes a second from it).
    uint16_t blockAlign = 0;
    uint32_t bytesPerSecond = 0;
    std::vector<uint8_t> extraFormat;   // appended to the 16-byte "fmt " record
};

struct WavChunk {
    std::string id;   // four characters
    std::vector<uint8_t> data;
};

// RIFF, WAVE, "fmt ", the extra chunks (between "fmt " and "data"), then "data" with the
// sample bytes as given. Chunks of odd length are padded.
std::vector<uint8_t> writeWav(const WavFormat& format, const std::vector<uint8_t>& data,
                              const std::vector<WavChunk>& extraChunks = {});
// Unsigned 8-bit mono.
std::vector<uint8_t> writeWav8(uint32_t rate, const std::vector<uint8_t>& samples);
// Signed 16-bit, channels interleaved.
std::vector<uint8_t> writeWav16(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples);

} // namespace kit
