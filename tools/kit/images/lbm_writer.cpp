#include "tools/kit/images/lbm_writer.h"

#include <cstdio>
#include <cstring>

#include "framework/files/byte_order.h"

namespace kit {

namespace {

void putId(std::vector<uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(id[i]));
}

} // namespace

IffWriter::IffWriter(const char formType[4]) {
    memcpy(formType_, formType, 4);
}

void IffWriter::chunk(const char id[4], const std::vector<uint8_t>& data) {
    putId(body_, id);
    bytes::appendBe32(body_, uint32_t(data.size()));
    body_.insert(body_.end(), data.begin(), data.end());
    if (data.size() & 1) body_.push_back(0);
}

std::vector<uint8_t> IffWriter::finish() const {
    std::vector<uint8_t> out;
    out.reserve(body_.size() + 12);
    putId(out, "FORM");
    bytes::appendBe32(out, uint32_t(body_.size() + 4));
    putId(out, formType_);
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
}

std::vector<uint8_t> byteRun1Row(const uint8_t* row, size_t length) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < length) {
        size_t run = 1;
        while (i + run < length && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 3) {
            out.push_back(uint8_t(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // Literals up to the next run of three or the 128-byte limit.
        size_t start = i;
        while (i < length && i - start < 128) {
            if (i + 2 < length && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
            ++i;
        }
        out.push_back(uint8_t(i - start - 1));
        out.insert(out.end(), row + start, row + i);
    }
    return out;
}

std::vector<uint8_t> bmhdData(const LbmPicture& p) {
    std::vector<uint8_t> out;
    bytes::appendBe16(out, uint16_t(p.width));
    bytes::appendBe16(out, uint16_t(p.height));
    bytes::appendBe16(out, uint16_t(p.x));
    bytes::appendBe16(out, uint16_t(p.y));
    out.push_back(8);   // planes
    out.push_back(p.masking);
    out.push_back(uint8_t(p.compression));
    out.push_back(0);   // pad
    bytes::appendBe16(out, p.transparentColour);
    out.push_back(p.xAspect);
    out.push_back(p.yAspect);
    bytes::appendBe16(out, uint16_t(p.pageWidth ? p.pageWidth : p.width));
    bytes::appendBe16(out, uint16_t(p.pageHeight ? p.pageHeight : p.height));
    return out;
}

std::vector<uint8_t> bodyData(const LbmPicture& p) {
    std::vector<uint8_t> out;
    size_t padded = size_t(p.width) + (p.width & 1);
    std::vector<uint8_t> row(padded, 0);
    for (int y = 0; y < p.height; ++y) {
        memcpy(row.data(), p.pixels.data() + size_t(y) * size_t(p.width), size_t(p.width));
        if (p.compression == 1) {
            std::vector<uint8_t> packed = byteRun1Row(row.data(), padded);
            out.insert(out.end(), packed.begin(), packed.end());
        } else {
            out.insert(out.end(), row.begin(), row.end());
        }
    }
    return out;
}

std::vector<uint8_t> writeLbm(const LbmPicture& picture) {
    IffWriter iff("PBM ");
    iff.chunk("BMHD", bmhdData(picture));
    if (!picture.palette.empty()) iff.chunk("CMAP", picture.palette);
    iff.chunk("BODY", bodyData(picture));
    return iff.finish();
}

bool saveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (fclose(f) != 0) ok = false;
    return ok;
}

} // namespace kit
