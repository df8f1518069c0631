/*
 * Writes LBM pictures with the kit writer and checks loadLbm on them. It covers pixels, palette
 * and BitmapHeader for both compressions, pre-sized images, palette-only loads, chunk order and
 * padding, ByteRun1 controls, and the exact message of each failure. loadLbm returns 0 on success
 * and throws Error on failure. The message names the file through label, given the upper-case
 * ".LBM" name built from what was asked and the name on disk.
 */
#include "framework/media/lbm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/core/error.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/images/lbm_writer.h"

namespace {

kit::LbmPicture makePicture(int w, int h, int compression) {
    kit::LbmPicture p;
    p.width = w;
    p.height = h;
    p.compression = compression;
    p.pixels.resize(size_t(w) * size_t(h));
    // Every odd band of five columns is colour 7, which gives runs to compress. The even bands
    // vary from pixel to pixel, so literals are needed too.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.pixels[size_t(y) * w + x] = uint8_t(x / 5 % 2 ? 7 : (x * 3 + y) % 256);
    p.palette.resize(768);
    for (int i = 0; i < 768; ++i) p.palette[i] = uint8_t(i * 7);
    // Read back as header.transparentColour.
    p.transparentColour = 12;
    return p;
}

// Runs loadLbm with the given outputs, and returns the thrown Error's message or "no error" if
// nothing was thrown.
std::string errorOf(const char* name, Image* image, uint8_t* palette, BitmapHeader* header) {
    try {
        loadLbm(name, image, palette, header);
    } catch (const Error& e) {
        return e.message();
    }
    return "no error";
}

class Lbm : public DataDirTest {};

} // namespace

TEST_F(Lbm, ReadsPixelsPaletteAndHeaderBothCompressions) {
    for (int compression : {0, 1}) {
        // The odd widths 319 and 1 need the rows' even-length padding handled; 320 and 300 need
        // none.
        for (int width : {319, 320, 1, 300}) {
            kit::LbmPicture p = makePicture(width, 7, compression);
            write("pic.lbm", kit::writeLbm(p));
            Image image;
            uint8_t palette[768];
            BitmapHeader header;
            // The name is given without its extension, and the loader finds pic.lbm.
            ASSERT_EQ(loadLbm("pic", &image, palette, &header), 0);
            ASSERT_EQ(image.width, width);
            ASSERT_EQ(image.height, 7);
            EXPECT_EQ(memcmp(image.pixels, p.pixels.data(), p.pixels.size()), 0) << width << " " << compression;
            EXPECT_EQ(memcmp(palette, p.palette.data(), 768), 0);
            EXPECT_EQ(header.width, width);
            EXPECT_EQ(header.compression, compression);
            EXPECT_EQ(header.transparentColour, 12);
            EXPECT_EQ(header.planes, 8);
        }
    }
}

TEST_F(Lbm, PreSizedImageMustMatch) {
    write("pic.lbm", kit::writeLbm(makePicture(10, 4, 1)));
    Image same(10, 4);
    // Null palette and header ask for the pixels only.
    EXPECT_EQ(loadLbm("pic.lbm", &same, nullptr, nullptr), 0);
    Image smaller(8, 4);
    std::string message = errorOf("pic.lbm", &smaller, nullptr, nullptr);
    EXPECT_NE(message, "no error");
    // A mismatched pre-sized image throws and keeps its width of 8, so it was not resized.
    EXPECT_EQ(smaller.width, 8);
}

TEST_F(Lbm, PaletteOnlyStillNeedsHeaderAndBody) {
    kit::LbmPicture p = makePicture(4, 2, 0);
    kit::IffWriter noBody("PBM ");
    noBody.chunk("BMHD", kit::bmhdData(p));
    noBody.chunk("CMAP", p.palette);
    write("nobody.lbm", noBody.finish());
    uint8_t palette[768];
    // Without a BODY chunk the load fails even though only the palette was asked for.
    EXPECT_EQ(errorOf("nobody", nullptr, palette, nullptr), "Error reading Picture in " + label("nobody.LBM", "nobody.lbm"));

    write("full.lbm", kit::writeLbm(p));
    // The same palette-only request succeeds once the body is present.
    EXPECT_EQ(loadLbm("full", nullptr, palette, nullptr), 0);
    EXPECT_EQ(palette[767], p.palette[767]);
}

TEST_F(Lbm, ChunkOrderOddLengthsAndOtherChunks) {
    kit::LbmPicture p = makePicture(5, 3, 1);
    // An odd-length unknown chunk first: its pad byte must be skipped.
    kit::IffWriter iff("PBM ");
    iff.chunk("ANNO", {'o', 'd', 'd'});
    iff.chunk("BMHD", kit::bmhdData(p));
    // DPPS is an unknown chunk and is skipped. Chunks may come in any order as long as BMHD
    // precedes BODY.
    iff.chunk("DPPS", {1, 2, 3, 4, 5});
    iff.chunk("CMAP", p.palette);
    iff.chunk("BODY", kit::bodyData(p));
    write("odd.lbm", iff.finish());
    Image image;
    ASSERT_EQ(loadLbm("odd", &image, nullptr, nullptr), 0);
    EXPECT_EQ(memcmp(image.pixels, p.pixels.data(), 15), 0);

    kit::IffWriter bodyFirst("PBM ");
    bodyFirst.chunk("BODY", kit::bodyData(p));
    bodyFirst.chunk("BMHD", kit::bmhdData(p));
    write("first.lbm", bodyFirst.finish());
    Image other;
    // When pixels are wanted, a BODY before BMHD is an error.
    EXPECT_EQ(errorOf("first", &other, nullptr, nullptr), "BMHD Missing in " + label("first.LBM", "first.lbm"));
    uint8_t palette[768];
    EXPECT_EQ(loadLbm("first", nullptr, palette, nullptr), 0);   // no image asked: no header needed first
}

TEST_F(Lbm, ByteRun1ControlsAndShortPalette) {
    kit::LbmPicture p = makePicture(6, 1, 1);
    // 128 is a no-op; a repeat running past the row is cut at its end.
    std::vector<uint8_t> body = {128, 1, 10, 11, 128, uint8_t(257 - 10), 42};
    kit::IffWriter iff("PBM ");
    iff.chunk("BMHD", kit::bmhdData(p));
    // The CMAP chunk has only 6 bytes.
    iff.chunk("CMAP", {1, 2, 3, 4, 5, 6});   // only two colours, then the body
    iff.chunk("BODY", body);
    write("runs.lbm", iff.finish());
    Image image;
    uint8_t palette[768];
    memset(palette, 0xEE, sizeof palette);
    ASSERT_EQ(loadLbm("runs", &image, palette, nullptr), 0);
    // Tracing ByteRun1 over the 6-pixel row: 128 is skipped. 1 copies the next two bytes, 10 and
    // 11. The next 128 is skipped. 247 is -9 as a signed byte, so 42 repeats ten times and is cut
    // to the four pixels left.
    const uint8_t expected[] = {10, 11, 42, 42, 42, 42};
    EXPECT_EQ(memcmp(image.pixels, expected, 6), 0);
    // Colours 0 and 1 come from the 6-byte CMAP. Colour 2 reads 0 rather than the 0xEE set
    // beforehand.
    EXPECT_EQ(palette[5], 6);
    EXPECT_EQ(palette[6], 0);   // not the body's bytes
}

TEST_F(Lbm, EveryFailureNamesTheFileAsAskedForAndOnThisMachine) {
    kit::LbmPicture p = makePicture(8, 8, 1);
    // The form type is ILBM rather than PBM.
    kit::IffWriter ilbm("ILBM");
    kit::IffWriter shortHeader("PBM ");
    // A 4-byte BMHD is shorter than the header to be read.
    shortHeader.chunk("BMHD", {0, 8, 0, 8});
    std::vector<uint8_t> body = kit::bodyData(p);
    // Halving the packed body leaves rows undecoded.
    body.resize(body.size() / 2);
    kit::IffWriter cut("PBM ");
    cut.chunk("BMHD", kit::bmhdData(p));
    cut.chunk("BODY", body);
    kit::LbmPicture badCompression = p;
    // Compression 2 is not one the body reader accepts.
    badCompression.compression = 2;
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        // Not an IFF file at all: said, not skipped.
        {"notiff.lbm", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}, "%s is not an IFF picture"},
        {"empty.lbm", {}, "%s is not an IFF picture"},
        {"ilbm.lbm", ilbm.finish(), "Picture is not PBM in %s"},
        {"shorthdr.lbm", shortHeader.finish(), "Error reading BMHD in %s"},
        {"cut.lbm", cut.finish(), "Error reading Body in %s"},
        {"comp.lbm", kit::writeLbm(badCompression), "Error reading Body in %s"},
    };
    for (const Case& c : cases) {
        write(c.file, c.bytes);
        // base drops the 4-character ".lbm", so the loader is asked by bare name.
        std::string base(c.file, strlen(c.file) - 4);
        std::string expected = c.message;
        // The expected text is the message with label(...) put in place of %s.
        expected.replace(expected.find("%s"), 2, label(base + ".LBM", c.file));
        Image image;
        EXPECT_EQ(errorOf(base.c_str(), &image, nullptr, nullptr), expected);
    }
    // A missing file is given up on by the data-file lookup, which names it.
    EXPECT_NE(errorOf("missing", nullptr, nullptr, nullptr).find("missing.LBM"), std::string::npos);

    // A header promising a huge picture over a tiny body is refused before allocating.
    kit::LbmPicture huge = makePicture(2, 2, 0);
    std::vector<uint8_t> hdr = kit::bmhdData(huge);
    // Bytes 0..3 of BMHD set width and height to 0x7FFF each, the big-endian order IFF uses.
    hdr[0] = 0x7F; hdr[1] = 0xFF; hdr[2] = 0x7F; hdr[3] = 0xFF;
    kit::IffWriter big("PBM ");
    big.chunk("BMHD", hdr);
    big.chunk("BODY", {0, 1});
    write("big.lbm", big.finish());
    Image none;
    // A 32767 x 32767 picture against a 2-byte body fails as a body read error. pixels staying
    // null shows nothing was allocated.
    EXPECT_EQ(errorOf("big", &none, nullptr, nullptr), "Error reading Body in " + label("big.LBM", "big.lbm"));
    EXPECT_EQ(none.pixels, nullptr);
}
