/*
 * Builds FLI and FLC animations with the kit writer, writes them to the test data directory and
 * checks FlicPlayer against the source frames. Each nextFrame call decodes one frame into
 * pixels(). After the last frame the ring frame brings the first picture back, and playback
 * carries on from frame 2. status reads 0 (Playing) while decoding works. It reads -1 on a bad
 * file or frame and 1 on the call after a failure. Cases cover each chunk encoding and looping,
 * the speed conversion and its cap, palette chunks and modes, bad files, and counts that run past
 * the picture's edges.
 */
#include "framework/media/flic_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/images/flic_writer.h"

namespace {

using Frames = std::vector<std::vector<uint8_t>>;

// Frames that exercise every packet kind: runs, literals, unchanged stretches, skipped lines
// and odd widths.
Frames makeFrames(int w, int h, int count) {
    Frames frames;
    std::vector<uint8_t> f(size_t(w) * h);
    // Frame 1 sets colour 9 where (x / 4 + y) % 5 == 0, which gives runs of four equal pixels
    // between varying ones.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f[size_t(y) * w + x] = uint8_t((x / 4 + y) % 5 == 0 ? 9 : x * 7 + y * 3);
    frames.push_back(f);
    for (int i = 1; i < count; ++i) {
        // Frame i changes every third line from line i, and every second pixel from column (i * 5)
        // % w. This leaves unchanged stretches inside lines and whole unchanged lines between
        // them.
        for (int y = i; y < h; y += 3)
            for (int x = (i * 5) % w; x < w; x += 2) f[size_t(y) * w + x] = uint8_t(x + i * 40);
        if (i % 2) memset(&f[size_t(h / 2) * w], i, size_t(w));   // a whole line of one colour
        f[size_t(w) - 1] = uint8_t(200 + i);                        // the last pixel of line 0
        frames.push_back(f);
    }
    return frames;
}

std::vector<uint8_t> makePalette() {
    std::vector<uint8_t> p(768);
    // The low two bits are cleared, so dividing a component by 4 and multiplying back gives the
    // same value. The same expected palette is compared for FLI files too.
    for (int i = 0; i < 768; ++i) p[i] = uint8_t((i * 5) & 0xFC);
    return p;
}

class Flic : public DataDirTest {};

// Compares the whole w x h buffer from pixels(). A failing ASSERT returns only from this helper,
// so the calling test goes on with later frames.
void expectFrame(FlicPlayer& player, const std::vector<uint8_t>& expected, const std::string& what) {
    ASSERT_EQ(player.status, FlicPlayer::Playing) << what;
    ASSERT_EQ(memcmp(player.pixels(), expected.data(), expected.size()), 0) << what;
}

} // namespace

TEST_F(Flic, PlaysAndLoopsEveryEncoding) {
    struct Case {
        bool flc, packed;
        int width;
    } cases[] = {{true, false, 33}, {true, true, 33}, {false, false, 33}, {false, true, 32}, {true, false, 300}};
    for (const Case& c : cases) {
        const int h = 21;
        Frames frames = makeFrames(c.width, h, 3);
        std::vector<uint8_t> palette = makePalette();
        kit::FlicOptions options;
        options.flc = c.flc;
        options.packed = c.packed;
        write("anim.flc", kit::makeAnimation(frames, c.width, h, palette.data(), options));
        std::string what = std::string(c.flc ? "flc" : "fli") + (c.packed ? " packed " : " ") + std::to_string(c.width);

        // The second argument is the palette mode, described in the palette test below.
        FlicPlayer player("anim.flc", 0);
        ASSERT_EQ(player.status, 0) << what;
        EXPECT_EQ(player.header.width, c.width);
        player.nextFrame();
        expectFrame(player, frames[0], what + " frame 1");
        // Only a frame carrying a palette chunk sets paletteChanged. Frame 2 has none, so the flag
        // reads 0 again.
        EXPECT_EQ(player.paletteChanged, 1);
        EXPECT_EQ(memcmp(player.palette, palette.data(), 768), 0);
        player.nextFrame();
        expectFrame(player, frames[1], what + " frame 2");
        EXPECT_EQ(player.paletteChanged, 0);
        player.nextFrame();
        expectFrame(player, frames[2], what + " frame 3");
        // loopCount becomes 1 when the last of the three frames is shown, and 2 at the end of the
        // second pass.
        EXPECT_EQ(player.loopCount, 1);
        player.nextFrame();
        // The fourth call decodes the ring frame. It must bring back frame 1's picture and restart
        // frameNumber at 1.
        expectFrame(player, frames[0], what + " ring");
        EXPECT_EQ(player.frameNumber, 1);
        player.nextFrame();
        expectFrame(player, frames[1], what + " frame 2 again");
        player.nextFrame();
        expectFrame(player, frames[2], what + " frame 3 again");
        EXPECT_EQ(player.loopCount, 2);
    }
}

// A speed beyond a minute a frame (hours, or a FLI's that overflows its conversion) is taken
// as a minute.
TEST_F(Flic, ASpeedBeyondAMinuteIsAMinute) {
    Frames frames = makeFrames(8, 4, 2);
    std::vector<uint8_t> palette = makePalette();
    const struct {
        bool flc;
        uint32_t speed;
        uint32_t expected;
    } cases[] = {{true, 60000, 60000}, {true, 60001, 60000}, {true, 30000000, 60000}, {true, 0xFFFFFFFFu, 60000},
                 {false, 4200, 60000}, {false, 4199, 59985}, {false, 0xFFFFFFFFu, 60000}};
    // FLC speeds are milliseconds, kept as they are up to 60000. FLI speeds are in 1/70 s, so 4199
    // becomes 4199 * 1000 / 70 = 59985 after truncation, and 4200 becomes exactly 60000.
    for (const auto& c : cases) {
        kit::FlicOptions options;
        options.flc = c.flc;
        options.speed = c.speed;
        write("speed.flc", kit::makeAnimation(frames, 8, 4, palette.data(), options));
        FlicPlayer player("speed.flc", 0);
        EXPECT_EQ(player.status, FlicPlayer::Playing);
        EXPECT_EQ(player.header.speed, c.expected) << (c.flc ? "flc " : "fli ") << c.speed;
    }
}

TEST_F(Flic, FliSpeedAndSecondFrameOffsetZero) {
    Frames frames = makeFrames(8, 4, 2);
    std::vector<uint8_t> palette = makePalette();
    kit::FlicOptions options;
    options.flc = false;
    options.speed = 5;
    write("slow.fli", kit::makeAnimation(frames, 8, 4, palette.data(), options));
    FlicPlayer fli("slow.fli", 0);
    // 5 FLI ticks of 1/70 s give 5 * 1000 / 70 = 71 ms after truncation.
    EXPECT_EQ(fli.header.speed, 71u);

    kit::FlicWriter writer(true, 8, 4, 40);
    // With setSecondFrameOffsetZero set, three rounds must still alternate frame 1 and frame 2.
    // The ring frame supplies frame 1 from the second round on.
    writer.setSecondFrameOffsetZero(true);
    writer.addFrame({{kit::FlicCopy, kit::encodeCopy(frames[0].data(), 8, 4)}});
    writer.addFrame({{kit::FlicCopy, kit::encodeCopy(frames[1].data(), 8, 4)}});
    writer.setRingFrame({{kit::FlicDeltaFlc, kit::encodeDeltaFlc(frames[1].data(), frames[0].data(), 8, 4)}});
    write("zero.flc", writer.finish());
    FlicPlayer player("zero.flc", 0);
    EXPECT_EQ(player.header.speed, 40u);
    for (int round = 0; round < 3; ++round) {
        player.nextFrame();
        expectFrame(player, frames[0], "first or ring " + std::to_string(round));
        player.nextFrame();
        expectFrame(player, frames[1], "second " + std::to_string(round));
    }
}

// One frame has no second frame to go on with: its ring frame comes round again and again.
TEST_F(Flic, AOneFrameAnimationLoopsOnItsRingFrame) {
    Frames frames = makeFrames(8, 4, 1);
    std::vector<uint8_t> palette = makePalette();
    for (bool flc : {true, false}) {
        kit::FlicOptions options;
        options.flc = flc;
        write("still.flc", kit::makeAnimation(frames, 8, 4, palette.data(), options));
        FlicPlayer player("still.flc", 0);
        for (int call = 0; call < 5; ++call) {
            player.nextFrame();
            expectFrame(player, frames[0], (flc ? "flc call " : "fli call ") + std::to_string(call));
            // ringFrameNext stays 1 after every call, and loopCount rises by one per call, so 5
            // calls give 5.
            EXPECT_EQ(player.ringFrameNext, 1);
        }
        EXPECT_EQ(player.loopCount, 5);
    }
}

TEST_F(Flic, PaletteChunksAndModes) {
    std::vector<uint8_t> all(768);
    for (int i = 0; i < 768; ++i) all[i] = uint8_t(i % 64);
    kit::PalettePacket skipPacket;
    skipPacket.skip = 10;
    skipPacket.rgb = {60, 61, 62, 1, 2, 3};
    struct Case {
        uint16_t type;
        uint8_t mode;
        uint8_t expected10;   // first component of colour 10
        uint8_t expected255;  // first component of colour 255 from the full packet
    } cases[] = {
        {kit::FlicPalette256, 0, 60, uint8_t(765 % 64)},
        {kit::FlicPalette256, 1, 60 >> 2, uint8_t((765 % 64) >> 2)},
        {kit::FlicPalette64, 0, 240, uint8_t((765 % 64) * 4)},
        {kit::FlicPalette64, 1, 60, uint8_t(765 % 64)},
    };
    // Each frame has a full palette chunk and then a second chunk that skips 10 colours and sets
    // colours 10 and 11. Index 30 therefore shows the later chunk, and index 765 shows the full
    // one. Mode 0 keeps 256-level values and multiplies 64-level ones by 4, so 60 becomes 240.
    // Mode 1 keeps 64-level values and divides 256-level ones by 4, so 60 becomes 15.
    for (const Case& c : cases) {
        kit::FlicWriter writer(true, 2, 2, 10);
        writer.addFrame({{c.type, kit::fullPaletteData(all.data())}, {c.type, kit::paletteData({skipPacket})}});
        write("pal.flc", writer.finish());
        FlicPlayer player("pal.flc", c.mode);
        player.nextFrame();
        ASSERT_EQ(player.status, 0);
        // Two palette chunks in one frame still give a flag of 1.
        EXPECT_EQ(player.paletteChanged, 1);
        EXPECT_EQ(player.palette[30], c.expected10) << c.type << " " << int(c.mode);
        EXPECT_EQ(player.palette[765], c.expected255) << c.type << " " << int(c.mode);
    }

    // Packets that run past colour 255 stop at the palette's end.
    kit::PalettePacket over;
    // Skipping 250 colours and then writing 30 bytes (10 colours) would reach colour 259, so only
    // colours 250..255 take the value 7. The second packet starts beyond colour 255 altogether.
    over.skip = 250;
    over.rgb.assign(30, 7);
    kit::FlicWriter writer(true, 2, 2, 10);
    writer.addFrame({{kit::FlicPalette256, kit::paletteData({over, over})}});
    write("over.flc", writer.finish());
    FlicPlayer player("over.flc", 0);
    player.nextFrame();
    EXPECT_EQ(player.status, 0);
    EXPECT_EQ(player.palette[250 * 3], 7);
    EXPECT_EQ(player.palette[255 * 3 + 2], 7);
}

TEST_F(Flic, BlackAndCopyChunksPackedOrNot) {
    Frames frames = makeFrames(9, 5, 1);
    kit::FlicWriter writer(true, 9, 5, 10);
    writer.addFrame({kit::packChunk({kit::FlicCopy, kit::encodeCopy(frames[0].data(), 9, 5)})});
    // The second frame has an empty black chunk followed by a chunk of type 999 with three bytes.
    writer.addFrame({{kit::FlicBlack, {}}, {999, {1, 2, 3}}});   // unknown types are skipped
    writer.setRingFrame({{kit::FlicCopy, kit::encodeCopy(frames[0].data(), 9, 5)}});
    write("bc.flc", writer.finish());
    FlicPlayer player("bc.flc", 0);
    player.nextFrame();
    expectFrame(player, frames[0], "copy");
    player.nextFrame();
    // The black chunk zeroes all 9 * 5 = 45 pixels over the copied picture, and the unknown chunk
    // after it changes nothing.
    expectFrame(player, std::vector<uint8_t>(45, 0), "black");
}

TEST_F(Flic, BadFilesGiveStatusNotCrashes) {
    std::vector<uint8_t> other(128, 0);
    // Bytes 4 and 5 of the 128-byte header read 0x1234 as a little-endian word, which is neither
    // format's magic.
    other[4] = 0x34;
    other[5] = 0x12;
    write("magic.flc", other);
    FlicPlayer bad("magic.flc", 0);
    // A failed open gives -1 straight away.
    EXPECT_EQ(bad.status, -1);
    bad.nextFrame();
    // A nextFrame call after the failure turns status to 1 and does no decoding.
    EXPECT_EQ(bad.status, 1);

    // 100 bytes cannot hold the 128-byte header.
    write("short.flc", std::vector<uint8_t>(100, 0));
    FlicPlayer shortHeader("short.flc", 0);
    EXPECT_EQ(shortHeader.status, -1);

    // Frame size beyond what the picture could need, and a bad frame magic.
    Frames frames = makeFrames(4, 4, 1);
    kit::FlicWriter writer(true, 4, 4, 10);
    writer.addFrame({{kit::FlicCopy, kit::encodeCopy(frames[0].data(), 4, 4)}});
    std::vector<uint8_t> file = writer.finish();
    std::vector<uint8_t> huge = file;
    // Byte 3 of the first frame's 32-bit little-endian size becomes 0x7F, which asks for a frame
    // near 2 GB.
    huge[128 + 3] = 0x7F;
    write("huge.flc", huge);
    FlicPlayer big("huge.flc", 0);
    big.nextFrame();
    EXPECT_EQ(big.status, -1);
    big.nextFrame();
    EXPECT_EQ(big.status, 1);
    std::vector<uint8_t> magic = file;
    // Zeroing the low byte of the frame's magic word makes the frame unrecognisable.
    magic[128 + 4] = 0;
    write("fmagic.flc", magic);
    FlicPlayer wrongFrame("fmagic.flc", 0);
    wrongFrame.nextFrame();
    EXPECT_EQ(wrongFrame.status, -1);

    // Truncated after the header: the first frame fails to read.
    file.resize(140);
    // Only 12 bytes follow the 128-byte header, too few for the first frame's header.
    write("cut.flc", file);
    FlicPlayer cut("cut.flc", 0);
    cut.nextFrame();
    EXPECT_EQ(cut.status, -1);
}

TEST_F(Flic, OutOfRangeCountsAreCut) {
    const int w = 6, h = 3;
    std::vector<uint8_t> black(w * h, 0);
    // A line delta aimed below the picture and packets running past the right edge.
    std::vector<uint8_t> fli = {1, 0, 5, 0,                        // first line 1, 5 lines
                                1, 4, 5, 1, 2, 3, 4, 5,            // skip 4, copy 5 (3 land past the edge)
                                1, 0, uint8_t(-100), 8};           // repeat 8 a hundred times
    // A word delta: skip 2 lines, then a line of one packet repeating a pair past the edge.
    std::vector<uint8_t> flc = {2, 0, 0xFE, 0xFF, 1, 0, 2, uint8_t(-10), 7, 9, 0xF0, 0xFF};
    // A run-length frame whose runs overflow the line.
    std::vector<uint8_t> brun = {1, 100, 3, 1, 4, 2, uint8_t(-3), 5, 6, 7, 1, 6, 9};
    kit::FlicWriter writer(true, w, h, 10);
    writer.addFrame({{kit::FlicBlack, {}}, {kit::FlicDeltaFli, fli}});
    writer.addFrame({{kit::FlicBlack, {}}, {kit::FlicDeltaFlc, flc}});
    writer.addFrame({{kit::FlicBlack, {}}, {kit::FlicByteRun, brun}});
    write("range.flc", writer.finish());
    FlicPlayer player("range.flc", 0);
    player.nextFrame();
    const uint8_t fliExpected[] = {0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 1, 2,
                                   8, 8, 8, 8, 8, 8};
    ASSERT_EQ(player.status, 0);
    EXPECT_EQ(memcmp(player.pixels(), fliExpected, sizeof fliExpected), 0);
    player.nextFrame();
    const uint8_t flcExpected[] = {0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0,
                                   0, 0, 7, 9, 7, 9};
    // After the two skipped lines, the packet skips 2 columns and repeats the pair 7, 9 ten times,
    // and only two pairs fit the 6-wide line. The trailing word 0xFFF0 asks to skip lines past the
    // picture's end.
    ASSERT_EQ(player.status, 0);
    EXPECT_EQ(memcmp(player.pixels(), flcExpected, sizeof flcExpected), 0);
    player.nextFrame();
    const uint8_t brunExpected[] = {0, 0, 0, 0, 0, 0,
                                    2, 2, 2, 2, 0, 0,
                                    9, 9, 9, 9, 9, 9};
    ASSERT_EQ(player.status, 0);
    EXPECT_EQ(memcmp(player.pixels(), brunExpected, sizeof brunExpected), 0);
}
