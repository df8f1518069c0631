#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/sound/sound_kit.h"
#include "tools/kit/sources/melody_compiler.h"

namespace {

const std::string head = "title t\ntempo 150\nbar 8\nbeat 4\npickup 2\n";

TEST(MelodyCompiler, BuildsOneChannelPerPartAndTimesNotesByTempo) {
    kit::Module m = kit::compileMelody(head +
                                       "melody fife 200 -10\n"
                                       "g4:2 | c5:4 e5:4 | g5:8\n"
                                       "chords\n| C | C |\n"
                                       "bass bass 150 0\nharmony strings 60 0\ndrums march 100\n");
    // melody, bass, two harmony voices, drums
    ASSERT_EQ(m.channels.size(), 5u);
    // A sixteenth at 150 a minute is 10 ticks; 18 sixteenths and the last drum's ring.
    EXPECT_GE(m.lengthTicks, 180u);
    EXPECT_LE(m.lengthTicks, 210u);
    // The last note (ticks 100-180) is released a tenth of its length early.
    EXPECT_EQ(m.channels[0].now(), 173u);
    std::vector<uint8_t> bytes = kit::writeModule(m);
    EXPECT_EQ(bytes[AmfChannelCountOffset], 5);
}

struct BadSong {
    const char* what;
    std::string text;
    const char* message;
};

TEST(MelodyCompiler, FaultsNameTheirLine) {
    const BadSong bad[] = {
        {"short bar", head + "melody fife 200 0\ng4:2 | c5:4 |\n", "line 7: a bar of 4 sixteenths, not 8"},
        {"bad note", head + "melody fife 200 0\nh4:2\n", "line 7: bad note h4:2"},
        {"no instrument", head + "melody kazoo 200 0\n", "unknown instrument kazoo"},
        {"chord", head + "chords\n| X |\nbass bass 100 0\n", "line 7: bad chord X"},
        {"directive", head + "volume 3\n", "line 6: unknown directive volume"},
    };
    for (const BadSong& b : bad) {
        try {
            kit::compileMelody(b.text);
            ADD_FAILURE() << b.what;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), b.message) << b.what;
        }
    }
}

} // namespace
