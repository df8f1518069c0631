// The machine's sound cards come from the environment, in words of our own.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/devices/sound_device.h"

namespace {

using platform::CardFamily;
using platform::CardProbe;

struct ProbeCase {
    CardFamily family;
    const char* text;
    bool found;
    uint8_t cardId = 0;
    uint16_t version = 0, port = 0;
    uint8_t irq = 0, dma = 0;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << (c.text ? c.text : "(null)"); }

class CardProbeCases : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(CardProbeCases, ParsesOrFindsNothing) {
    const ProbeCase& c = GetParam();
    CardProbe probe;
    probe.cardId = 77;
    EXPECT_EQ(platform::parseCardProbe(c.family, c.text, probe), c.found) << (c.text ? c.text : "(null)");
    if (!c.found) {
        EXPECT_EQ(probe.cardId, 77) << "a failed probe leaves the record alone";
        return;
    }
    EXPECT_EQ(probe.cardId, c.cardId);
    EXPECT_EQ(probe.version, c.version);
    EXPECT_EQ(probe.port, c.port);
    EXPECT_EQ(probe.irq, c.irq);
    EXPECT_EQ(probe.dma, c.dma);
}

INSTANTIATE_TEST_SUITE_P(
    Words, CardProbeCases,
    ::testing::Values(
        ProbeCase{CardFamily::Blaster, "port=220 irq=5 dma=1 card=6", true, 6, 0x0405, 0x220, 5, 1},
        ProbeCase{CardFamily::Blaster, "  DMA=3\tIRQ=7 PORT=240  ", true, 1, 0x0201, 0x240, 7, 3},
        ProbeCase{CardFamily::Blaster, "port=220 irq=5 dma=1 card=2", true, 2, 0x0302, 0x220, 5, 1},
        ProbeCase{CardFamily::UltraSound, "port=240 irq=11 dma=1", true, 10, 0x0100, 0x240, 11, 1},
        // A card the family does not have, a missing or unknown word, values out of range.
        ProbeCase{CardFamily::Blaster, "port=220 irq=5 dma=1 card=3", false, 0, 0, 0, 0, 0},
        ProbeCase{CardFamily::UltraSound, "port=240 irq=11 dma=1 card=10", false, 0, 0, 0, 0, 0},
        ProbeCase{CardFamily::Blaster, "port=220 irq=5", false, 0, 0, 0, 0, 0},
        ProbeCase{CardFamily::Blaster, "port=220 irq=5 dma=1 high=5", false, 0, 0, 0, 0, 0},
        ProbeCase{CardFamily::Blaster, "port=220 irq=16 dma=1", false, 0, 0, 0, 0, 0},
        ProbeCase{CardFamily::Blaster, "port=220 irq=5 dma=8", false, 0, 0, 0, 0, 0},
        ProbeCase{CardFamily::Blaster, "port=10000 irq=5 dma=1", false, 0, 0, 0, 0, 0},
        ProbeCase{CardFamily::Blaster, "port=22g irq=5 dma=1", false, 0, 0, 0, 0, 0},
        ProbeCase{CardFamily::Blaster, "port= irq=5 dma=1", false, 0, 0, 0, 0, 0},
        ProbeCase{CardFamily::Blaster, "A220 I5 D1 T6", false, 0, 0, 0, 0, 0},
        ProbeCase{CardFamily::Blaster, "", false, 0, 0, 0, 0, 0},
        ProbeCase{CardFamily::Blaster, nullptr, false, 0, 0, 0, 0, 0},
        ProbeCase{CardFamily::ProAudio, "port=220 irq=5 dma=1", false, 0, 0, 0, 0, 0}));

TEST(CardProbe, ReadsItsFamilysVariable) {
    setenv("MRK_BLASTER", "port=220 irq=5 dma=1 card=6", 1);
    unsetenv("MRK_ULTRASND");
    CardProbe probe;
    EXPECT_TRUE(platform::probeSoundCard(CardFamily::Blaster, probe));
    EXPECT_EQ(probe.cardId, 6);
    EXPECT_FALSE(platform::probeSoundCard(CardFamily::UltraSound, probe));
    EXPECT_FALSE(platform::probeSoundCard(CardFamily::ProAudio, probe));
    unsetenv("MRK_BLASTER");
    EXPECT_FALSE(platform::probeSoundCard(CardFamily::Blaster, probe));
}

} // namespace
