/*
 * Checks the byte_order helpers: the 16- and 32-bit little- and big-endian store, append and load
 * functions, and the ByteReader that walks a buffer. A table of Order entries lets one loop run
 * every value through every function of its width and compare it with a fixed byte layout. The
 * reader tests read a mixed record in sequence, then run a table of cases against short buffers to
 * pin down what a read, skip, seek or view does at and past the end: zero results, a failed state
 * that sticks, and a position left at the end.
 */
#include "framework/files/byte_order.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One field width and byte order: its store, its append and its load.
struct Order {
    const char* name;
    size_t width;
    bool bigEndian;
    void (*put)(uint8_t*, uint32_t);
    void (*append)(Bytes&, uint32_t);
    uint32_t (*get)(const uint8_t*);
};

// The 16-bit functions are wrapped in lambdas that narrow or widen to uint32_t, so all four orders
// share one signature.
const Order Orders[] = {
    {"le16", 2, false, [](uint8_t* p, uint32_t v) { bytes::putLe16(p, uint16_t(v)); }, bytes::appendLe16,
     [](const uint8_t* p) -> uint32_t { return bytes::le16(p); }},
    {"be16", 2, true, [](uint8_t* p, uint32_t v) { bytes::putBe16(p, uint16_t(v)); }, bytes::appendBe16,
     [](const uint8_t* p) -> uint32_t { return bytes::be16(p); }},
    {"le32", 4, false, bytes::putLe32, bytes::appendLe32, bytes::le32},
    {"be32", 4, true, bytes::putBe32, bytes::appendBe32, bytes::be32},
};

TEST(ByteOrder, FieldsHaveTheirLayoutAndReadBack) {
    // Each value with its little-endian bytes; the top bit set catches a sign slip.
    const std::pair<uint32_t, Bytes> cases[] = {
        {0x0000, {0x00, 0x00}},
        {0x1234, {0x34, 0x12}},
        {0x80FF, {0xFF, 0x80}},
        {0xFFFF, {0xFF, 0xFF}},
        {0x00000000, {0x00, 0x00, 0x00, 0x00}},
        {0x12345678, {0x78, 0x56, 0x34, 0x12}},
        {0x80000001, {0x01, 0x00, 0x00, 0x80}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& [value, little] : cases) {
        for (const Order& order : Orders) {
            // Each value is tested only with the orders of its own width.
            if (order.width != little.size()) continue;
            SCOPED_TRACE(std::string(order.name) + " " + std::to_string(value));
            // Big-endian bytes are the little-endian ones reversed, so 0x1234 expects 12 34.
            const Bytes expected = order.bigEndian ? Bytes(little.rbegin(), little.rend()) : little;
            Bytes stored(order.width);
            order.put(stored.data(), value);
            EXPECT_EQ(stored, expected);
            // A leading 0xAA sentinel shows that append adds after the existing bytes without
            // touching them.
            Bytes appended = {0xAA};
            order.append(appended, value);
            EXPECT_EQ(Bytes(appended.begin() + 1, appended.end()), expected);
            EXPECT_EQ(appended[0], 0xAA);
            EXPECT_EQ(order.get(expected.data()), value);
        }
    }
}

TEST(ByteReader, ReadsAMixedRecordInOrder) {
    Bytes record = {0x7F};
    bytes::appendLe16(record, 0xBEEF);
    bytes::appendBe16(record, 0xCAFE);
    bytes::appendLe32(record, 0xDEADBEEF);
    bytes::appendBe32(record, 0x01020304);
    record.insert(record.end(), {'a', 'b', 'c'});

    bytes::ByteReader in(record);
    EXPECT_EQ(in.u8(), 0x7F);
    EXPECT_EQ(in.le16(), 0xBEEF);
    EXPECT_EQ(in.be16(), 0xCAFE);
    EXPECT_EQ(in.le32(), 0xDEADBEEFu);
    EXPECT_EQ(in.be32(), 0x01020304u);
    // 1 + 2 + 2 + 4 + 4 bytes read so far.
    EXPECT_EQ(in.position(), 13u);
    char text[3];
    in.read(text, 3);
    EXPECT_EQ(std::string(text, 3), "abc");
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 0u);
}

// Each case reads from the first `size` bytes of 11 22 33 44 55.
struct EndCase {
    const char* name;
    size_t size;
    // Runs the reads on a fresh reader and returns the value to compare.
    std::function<uint32_t(bytes::ByteReader&)> read;
    uint32_t value;
    bool ok;
    // Every failing case expects this to equal size, so a failed read or skip leaves the reader at
    // its end.
    size_t position;
};

TEST(ByteReader, NeverReadsPastTheEndAndStaysFailed) {
    const uint8_t data[] = {0x11, 0x22, 0x33, 0x44, 0x55};
    const EndCase cases[] = {
        {"le32 ending at the end", 4, [](auto& r) { return r.le32(); }, 0x44332211, true, 4},
        {"be32 one byte short", 3, [](auto& r) { return r.be32(); }, 0, false, 3},
        {"le16 over the last byte", 5, [](auto& r) { r.skip(4); return r.le16(); }, 0, false, 5},
        {"u8 at the end", 2, [](auto& r) { r.skip(2); return r.u8(); }, 0, false, 2},
        {"skip past the end", 5, [](auto& r) { r.skip(6); return 0u; }, 0, false, 5},
        {"seek to the end", 5, [](auto& r) { r.seek(5); return 0u; }, 0, true, 5},
        {"seek past the end", 5, [](auto& r) { r.seek(6); return 0u; }, 0, false, 5},
        {"a failed reader ignores a seek back",
         5, [](auto& r) { r.seek(9); r.seek(0); return r.u8(); }, 0, false, 5},
        {"a failed read fails what follows",
         5, [](auto& r) { r.skip(4); r.le16(); return r.u8(); }, 0, false, 5},
        {"views of bytes that are there", 5,
         [](auto& r) {
             const uint8_t* a = r.view(2);
             const uint8_t* b = r.view(3);
             // view(2) covers 11 22 and view(3) the next 33 44 55, so a[0] << 8 | b[2] is 0x1155.
             return uint32_t(a[0] << 8 | b[2]);
         },
         0x1155, true, 5},
        {"view past the end", 5, [](auto& r) { return uint32_t(r.view(6) != nullptr); }, 0, false, 5},
        {"read past the end gives zeros", 3,
         [](auto& r) { uint8_t b[4] = {9, 9, 9, 9}; r.read(b, 4); return bytes::le32(b); }, 0, false, 3},
        {"no data at all", 0, [](auto& r) { return r.u8(); }, 0, false, 0},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A size of 0 passes a null pointer with size 99, so the reader must treat null data as
        // empty whatever size it is given.
        bytes::ByteReader in(c.size ? data : nullptr, c.size ? c.size : 99);
        EXPECT_EQ(c.read(in), c.value);
        EXPECT_EQ(in.ok(), c.ok);
        EXPECT_EQ(in.position(), c.position);
        // remaining() must equal size minus position whether or not the reader failed.
        EXPECT_EQ(in.remaining(), c.size - c.position);
    }
}

} // namespace
