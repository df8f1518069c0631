// Arbitrary streams into the LZ decoder; the first two bytes choose the unpacked size.
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/files/byte_order.h"
#include "framework/files/lzhuf.h"
#include "tools/kit/images/lz_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint32_t unpacked = bytes::le16(data);
    // A copy of exactly the packed bytes, so a read past them is caught.
    std::vector<uint8_t> packed(data + 2, data + size);
    std::vector<uint8_t> out(unpacked);
    lzhufDecode(packed.data(), out.data(), uint32_t(packed.size()), unpacked);

    // The encoder must round-trip whatever it is given.
    std::vector<uint8_t> again = lzhufEncode(packed.data(), packed.size());
    std::vector<uint8_t> back(packed.size());
    if (!lzhufDecode(again.data(), back.data(), uint32_t(again.size()), uint32_t(back.size())) || back != packed)
        __builtin_trap();
    return 0;
}
