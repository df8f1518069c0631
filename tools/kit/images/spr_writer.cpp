#include "tools/kit/images/spr_writer.h"

#include "framework/files/byte_order.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/images/lz_encoder.h"

namespace kit {

bool fitsPacked(const std::vector<uint8_t>& stream) {
    return stream.size() <= 0xFFFF;
}

std::vector<uint8_t> writeSpriteLibrary(const std::vector<SpriteSource>& sprites) {
    // Bytes 0-6 are ours to use: a tag and a format version.
    std::vector<uint8_t> out = {'M', 'R', 'K', 'S', 'P', 'R', 1};
    bytes::appendLe16(out, uint32_t(sprites.size()));
    size_t table = out.size();
    out.resize(out.size() + 4 * sprites.size(), 0);
    for (size_t i = 0; i < sprites.size(); ++i) {
        const SpriteSource& s = sprites[i];
        bytes::putLe32(out.data() + table + 4 * i, uint32_t(out.size()));
        std::vector<uint8_t> data(s.pixels.begin(), s.pixels.end());
        bool packed = false;
        if (s.compress) {
            std::vector<uint8_t> stream = lzhufEncode(data.data(), data.size());
            if (fitsPacked(stream)) {
                data = std::move(stream);
                packed = true;
            }
        }
        out.push_back(uint8_t((s.flags & 0x1F) | (packed ? 0x20 : 0)));
        out.push_back(s.spare);
        bytes::appendLe16(out, packed ? uint32_t(data.size()) : 0);
        bytes::appendLe16(out, uint32_t(s.width));
        bytes::appendLe16(out, uint32_t(s.height));
        bytes::appendLe16(out, s.frameWidth ? s.frameWidth : uint32_t(s.width));
        bytes::appendLe16(out, s.frameHeight ? s.frameHeight : uint32_t(s.height));
        bytes::appendLe16(out, uint16_t(s.xOffset));
        bytes::appendLe16(out, uint16_t(s.yOffset));
        bytes::appendLe16(out, uint16_t(s.hotSpotX));
        bytes::appendLe16(out, uint16_t(s.hotSpotY));
        out.push_back(s.extra);
        out.push_back(s.transparent);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

bool saveSpriteLibrary(const std::string& path, const std::vector<SpriteSource>& sprites) {
    return saveFile(path, writeSpriteLibrary(sprites));
}

} // namespace kit
