// IFF "FORM PBM " pictures: big-endian chunks padded to even lengths, a bitmap header, a
// 256-colour map and a body, uncompressed or ByteRun1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Assembles one FORM: chunks are appended in the order given, each padded to an even length.
class IffWriter {
public:
    explicit IffWriter(const char formType[4]);
    void chunk(const char id[4], const std::vector<uint8_t>& data);
    // The whole file: "FORM", its big-endian length, the form type and the chunks.
    std::vector<uint8_t> finish() const;

private:
    char formType_[4];
    std::vector<uint8_t> body_;
};

struct LbmPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;    // width x height, row by row
    std::vector<uint8_t> palette;   // 768 bytes of 8-bit RGB, or empty for no CMAP
    int compression = 1;            // 0 none, 1 ByteRun1
    uint16_t transparentColour = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint8_t masking = 0;
    uint8_t xAspect = 1;
    uint8_t yAspect = 1;
    int16_t pageWidth = 0;          // 0: the picture's width
    int16_t pageHeight = 0;
};

// One row packed as ByteRun1: runs of 3 or more as a repeat, the rest as literals.
std::vector<uint8_t> byteRun1Row(const uint8_t* row, size_t length);
std::vector<uint8_t> bmhdData(const LbmPicture& picture);
// Rows padded to an even length (pad byte 0), packed as the picture's compression says.
std::vector<uint8_t> bodyData(const LbmPicture& picture);
// BMHD, CMAP (when there is a palette) and BODY.
std::vector<uint8_t> writeLbm(const LbmPicture& picture);
bool saveFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace kit
