#include "framework/core/digest.h"

#include <gtest/gtest.h>

namespace {

// Hashes saved beside files and compared between machines and builds must never move: every
// field feeder is the byte feeder of its bytes, low first, and the values are FNV-1a's.
TEST(DigestTest, EachFeederIsTheByteFeederOfItsLittleEndianBytes) {
    EXPECT_EQ(Digest().value, 0xCBF29CE484222325ull);
    Digest a;
    a.bytes("a", 1);
    EXPECT_EQ(a.value, 0xAF63DC4C8601EC8Cull);   // FNV-1a 64 of "a"

    for (uint32_t v : {0u, 1u, 0xFFu, 0x100u, 0x12345678u, 0x80000000u, 0xFFFFFFFFu}) {
        Digest byField, byBytes;
        byField.u32(v);
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        byBytes.bytes(b, 4);
        EXPECT_EQ(byField.value, byBytes.value) << v;
    }

    Digest wide, halves;
    wide.u64(0x0123456789ABCDEFull);
    halves.u32(0x89ABCDEFu);
    halves.u32(0x01234567u);
    EXPECT_EQ(wide.value, halves.value);

    Digest text, parts;
    text.text("Shiloh");
    parts.u32(6);
    parts.bytes("Shiloh", 6);
    EXPECT_EQ(text.value, parts.value);
}

} // namespace
