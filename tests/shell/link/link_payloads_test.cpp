/*
 * Checks the payload codecs of link messages: which lengths each message type accepts, the byte
 * layout each encoder writes, the decoders' range checks, and the apply functions, which change
 * GameOptions only when every field is in range. The helpers build a LinkMessage straight from
 * bytes, so tests can hand decoders any payload. `encoded` wraps an encoder's buffer the same way,
 * and a test can give the same bytes to both machines, marking one copy as its own echo and the
 * other as the peer's.
 */
#include "shell/link/link_payloads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shell/options/game_options.h"

namespace {

// Length records the full payload size while the copy stops at LinkPayloadSize, so an over-long
// payload keeps its claimed length and the decoder's length check sees it.
LinkMessage message(uint8_t type, const std::vector<uint8_t>& payload, uint8_t fromPeer = 1) {
    LinkMessage m;
    m.type = type;
    m.length = uint16_t(payload.size());
    m.fromPeer = fromPeer;
    // An empty payload skips memcpy, because data() of an empty vector may be null, and passing
    // null to memcpy is undefined even with a size of zero.
    if (!payload.empty())
        std::memcpy(m.payload, payload.data(), payload.size() < LinkPayloadSize ? payload.size() : LinkPayloadSize);
    return m;
}

// A message built from an encoder's buffer.
LinkMessage encoded(uint8_t type, uint8_t* buffer, uint16_t length, uint8_t fromPeer = 1) {
    // The unique_ptr takes the encoder's new[] buffer and frees it with delete[] once the bytes
    // are copied.
    std::unique_ptr<uint8_t[]> owned(buffer);
    return message(type, std::vector<uint8_t>(buffer, buffer + length), fromPeer);
}

// One digit per realism setting in index order; untouched options give "000000000" in these tests.
std::string optionLevels(const GameOptions& o) {
    std::string s;
    for (const RealismSetting& r : o.realism) s += char('0' + r.value());
    return s;
}

TEST(LinkPayloads, EveryTypeOfTheCatalogueTakesItsOwnLength) {
    // Fixed layouts by type; -1: a name (any length up to a full payload); 0: nothing.
    const int size[33] = {-1, -1, 0,  -1, 0,  1, 0, 0, 0, 0 /*9: 4 or 5*/, 12, 0, 1, 2, 0, 18, 15,
                          4,  1,  6,  19, 4, 8, 8, 8, 4, 4, 4, 0, -1, -1, 0, 0};
    for (int type = 0; type <= 32; ++type) {
        SCOPED_TRACE(type);
        // The loop runs to LinkPayloadSize + 1, so the one-over length is tried and must fail for
        // every type.
        for (uint16_t length = 0; length <= LinkPayloadSize + 1; ++length) {
            bool expected;
            if (length > LinkPayloadSize) expected = false;
            else if (type == ScreenResult) expected = length == 4 || length == 5;
            else if (size[type] > 0) expected = length == size[type];
            else expected = true;
            EXPECT_EQ(payloadLengthFits(uint8_t(type), length), expected) << length;
        }
    }
}

TEST(LinkPayloads, ScreenResults) {
    ScreenResultPayload r;
    // A plain result is four bytes of code with no mode byte.
    ASSERT_TRUE(decodeScreenResult(encoded(ScreenResult, encodeScreenResult(-2), ScreenResultSize), r));
    EXPECT_EQ(r.code, -2);
    EXPECT_FALSE(r.hasMode);
    LinkMessage menu = encoded(ScreenResult, encodeMainMenuResult(1, 1), MainMenuResultSize);
    // The code 1 is written little-endian in four bytes, then the mode byte 1.
    EXPECT_EQ(std::vector<uint8_t>(menu.payload, menu.payload + 5), (std::vector<uint8_t>{1, 0, 0, 0, 1}));
    ASSERT_TRUE(decodeScreenResult(menu, r));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.hasMode);
    EXPECT_EQ(r.mode, 1);
    EXPECT_FALSE(decodeScreenResult(message(ScreenResult, {0, 0, 0, 0, 2}), r));  // no such mode
    EXPECT_FALSE(decodeScreenResult(message(ScreenResult, {0, 0, 0}), r));
    // The right length under another type is still refused, so the decoder checks the type.
    EXPECT_FALSE(decodeScreenResult(message(Side, {0, 0, 0, 0}), r));
}

TEST(LinkPayloads, TwoPlayerSetupIsPackedFieldByField) {
    GameOptions master;
    master.ownSide = 2;
    for (int k = 0; k < RealismSettingCount; ++k) master.realism[k].set(uint32_t(k % 5));
    LinkMessage m = encoded(TwoPlayerSetup, encodeTwoPlayerSetup(twoPlayerSetupFrom(&master, 0xBEEF)), TwoPlayerSetupSize);
    // Byte 0 is 1 for a master on side 2, then the seed 0xBEEF little-endian, then the nine levels
    // k % 5.
    EXPECT_EQ(std::vector<uint8_t>(m.payload, m.payload + TwoPlayerSetupSize),
              (std::vector<uint8_t>{1, 0xEF, 0xBE, 0, 1, 2, 3, 4, 0, 1, 2, 3}));
}

TEST(LinkPayloads, TwoPlayerSetupGivesBothMachinesOppositeSidesTheSettingsAndAlikeGenerators) {
    GameOptions master, peer;
    master.ownSide = 2;
    master.realism[4].set(3);
    uint8_t* bytes = encodeTwoPlayerSetup(twoPlayerSetupFrom(&master, 4711));
    // Both machines get the same bytes: the master's copy is its own echo (fromPeer 0) and the
    // peer's is marked fromPeer 1.
    LinkMessage echo = message(TwoPlayerSetup, std::vector<uint8_t>(bytes, bytes + TwoPlayerSetupSize), 0);
    LinkMessage received = echo;
    received.fromPeer = 1;
    delete[] bytes;
    // The peer's generator starts from a different state, so matching draws later show the setup
    // replaced that state.
    peer.random1.seed(99);  // whatever state it had before
    // The library generator is seeded alike too: what the game seeds from it later agrees.
    seedLibraryRandom(1234);
    ASSERT_TRUE(applyTwoPlayerSetup(&master, echo));
    Random laterOnMaster;
    seedLibraryRandom(5678);
    ASSERT_TRUE(applyTwoPlayerSetup(&peer, received));
    Random laterOnPeer;
    EXPECT_EQ(std::memcmp(laterOnMaster.state(), laterOnPeer.state(), 6), 0);
    EXPECT_EQ(master.ownSide, 2);
    EXPECT_EQ(peer.ownSide, 1);
    EXPECT_EQ(optionLevels(peer), "000030000");
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(master.random1.next(), peer.random1.next());
        ASSERT_EQ(master.random2.next(), peer.random2.next());
    }
}

TEST(LinkPayloads, ASetupOutOfRangeChangesNothing) {
    const std::vector<uint8_t> good = {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"side 0", {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"side 3", {3, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"a level of 5", {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 5}},
        {"a level of 255", {1, 0, 0, 255, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"short", {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"long", {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameOptions options;
        options.ownSide = 2;
        // next() is drawn from a copy, so the later draw on the original must equal it if the
        // failed apply left the state unmoved.
        uint32_t before = Random(options.random1).next();
        EXPECT_FALSE(applyTwoPlayerSetup(&options, message(TwoPlayerSetup, c.payload)));
        EXPECT_EQ(options.ownSide, 2);
        EXPECT_EQ(optionLevels(options), "000000000");
        EXPECT_EQ(options.random1.next(), before);
    }
    GameOptions options;
    EXPECT_TRUE(applyTwoPlayerSetup(&options, message(TwoPlayerSetup, good)));
    EXPECT_EQ(optionLevels(options), "111111111");
}

TEST(LinkPayloads, SideChangesTakeOnlySidesOneAndTwo) {
    struct Case {
        std::vector<uint8_t> payload;
        uint8_t fromPeer;
        // The side begins at 1. An own message of 1 gives 2 and a peer's message of 2 gives 2,
        // while a peer's 1, an out-of-range side or a wrong length leaves 1.
        uint8_t ownSide;  // afterwards, from 1
    } cases[] = {
        {{1}, 0, 2},      // my own click: I was 1, now 2
        {{2}, 1, 2},      // the peer was 2: I take 2
        {{1}, 1, 1},
        {{0}, 1, 1},      // no such side
        {{3}, 0, 1},
        {{255}, 1, 1},
        {{1, 0}, 1, 1},   // wrong length
        {{}, 1, 1},
    };
    for (const Case& c : cases) {
        GameOptions options;
        // Any return value is ignored; only the resulting ownSide is checked.
        applySide(&options, message(Side, c.payload, c.fromPeer));
        EXPECT_EQ(options.ownSide, c.ownSide) << int(c.payload.empty() ? -1 : c.payload[0]) << " " << int(c.fromPeer);
    }
    LinkMessage m = encoded(Side, encodeSide(2), SideSize);
    EXPECT_EQ(m.payload[0], 2);
}

TEST(LinkPayloads, RealismChangesStayInRange) {
    struct Case {
        std::vector<uint8_t> payload;
        bool applied;
        const char* levels;
    } cases[] = {
        {{0, 4}, true, "400000000"},
        {{8, 1}, true, "000000001"},
        {{9, 3}, true, "333333333"},   // the preset
        {{9, 0}, true, "000000000"},
        {{10, 1}, false, "000000000"}, // no such setting
        {{255, 1}, false, "000000000"},
        {{2, 5}, false, "000000000"},  // no such level
        {{9, 200}, false, "000000000"},
        {{2}, false, "000000000"},
        {{2, 1, 0}, false, "000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.payload));
        GameOptions options;
        EXPECT_EQ(applyRealismChange(&options, message(RealismChange, c.payload)), c.applied);
        EXPECT_EQ(optionLevels(options), c.levels);
    }
    RealismChangePayload change;
    ASSERT_TRUE(decodeRealismChange(encoded(RealismChange, encodeRealismChange(9, 2), RealismChangeSize), change));
    EXPECT_EQ(change.index, 9);
    EXPECT_EQ(change.value, 2);
}

TEST(LinkPayloads, ClockAndAnswerChoice) {
    // Day 0x1234 goes out as two little-endian bytes, then the time of day as four.
    LinkMessage clock = encoded(CampaignClock, encodeCampaignClock(0x1234, 0x00ABCDEF), CampaignClockSize);
    EXPECT_EQ(std::vector<uint8_t>(clock.payload, clock.payload + 6),
              (std::vector<uint8_t>{0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x00}));
    CampaignClockPayload c;
    ASSERT_TRUE(decodeCampaignClock(clock, c));
    EXPECT_EQ(c.day, 0x1234);
    EXPECT_EQ(c.timeOfDay, 0x00ABCDEFu);
    EXPECT_FALSE(decodeCampaignClock(message(CampaignClock, {1, 2, 3, 4, 5}), c));

    // The button starts at 9, so a successful decode has visibly written 2.
    uint8_t button = 9;
    ASSERT_TRUE(decodeAnswerChoice(encoded(AnswerChoice, encodeAnswerChoice(2), AnswerChoiceSize), button));
    EXPECT_EQ(button, 2);
    EXPECT_FALSE(decodeAnswerChoice(message(AnswerChoice, {}), button));

    bool ready = false;
    ASSERT_TRUE(decodeBattleReady(encoded(BattleReady, encodeBattleReady(true), BattleReadySize), ready));
    EXPECT_TRUE(ready);
    ASSERT_TRUE(decodeBattleReady(message(BattleReady, {0}), ready));
    EXPECT_FALSE(ready);
    // Only 0 and 1 decode as a ready flag.
    EXPECT_FALSE(decodeBattleReady(message(BattleReady, {2}), ready));  // neither yes nor no
}

TEST(LinkPayloads, NamesAreBoundedAndTerminated) {
    uint16_t length = 99;
    // length is set to the name plus its NUL: the 9 characters of "game1.sv2" give 10.
    std::unique_ptr<uint8_t[]> p(encodeFileName("game1.sv2", length));
    EXPECT_EQ(length, 10);
    EXPECT_EQ(std::memcmp(p.get(), "game1.sv2", 10), 0);
    std::string longest(63, 'a'), tooLong(64, 'a');
    p.reset(encodeFileName(longest.c_str(), length));
    EXPECT_EQ(length, 64);
    // 64 characters need 65 bytes with the NUL and do not fit, so the encoder returns null and
    // sets length 0.
    p.reset(encodeFileName(tooLong.c_str(), length));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(length, 0);

    // out holds 16 bytes, so 15 characters plus NUL fit and 16 do not.
    char out[16];
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        bool ok;
        const char* text;
    } cases[] = {
        {"cancelled", {}, true, ""},
        {"a name", {'a', '.', 's', 'v', '2', 0}, true, "a.sv2"},
        {"NUL before the end", {'a', 0, 'b', 'c'}, true, "a"},
        {"no NUL", {'a', 'b', 'c'}, false, ""},
        {"a full payload without NUL", std::vector<uint8_t>(64, 'x'), false, ""},
        {"longer than the buffer", {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', '4', '5', '6', 0}, false, ""},
        {"just fits", {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', '4', '5', 0}, true, "123456789012345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer is filled with 'Z' first, so each case shows what decode wrote; a refused
        // name must still leave an empty string.
        std::memset(out, 'Z', sizeof out);
        EXPECT_EQ(decodeFileName(message(FileChosen, c.payload), out, sizeof out), c.ok);
        EXPECT_STREQ(out, c.text);
    }
}

TEST(LinkPayloads, APeersFileNameMustBeAPlainNameOfThePattern) {
    struct Case {
        const char* name;
        const char* pattern;
        bool ok;
    } cases[] = {
        {"GAME1.sv2", "*.sv2", true},
        {"game1.SV2", "*.sv2", true},
        {"game1.sav", "*.sv2", false},
        {"gamedata\\BULLRUN.btl", "gamedata\\*.btl", true},
        {"GAMEDATA\\bullrun.BTL", "gamedata\\*.btl", true},
        {"bullrun.btl", "gamedata\\*.btl", false},         // not in the pattern's directory
        {"work\\bullrun.btl", "gamedata\\*.btl", false},
        {"gamedata\\..\\x.btl", "gamedata\\*.btl", false},
        {"gamedata\\sub\\x.btl", "gamedata\\*.btl", false},
        {"gamedata/x.btl", "gamedata\\*.btl", false},
        {"..\\x.sv2", "*.sv2", false},
        {"c:x.sv2", "*.sv2", false},
        {"/etc/x.sv2", "*.sv2", false},
        {"\\x.sv2", "*.sv2", false},
        {"ninechars.sv2", "*.sv2", false},
        {"a.sv2x", "*.*", false},                          // extension over 3
        {".sv2", "*.sv2", false},
        {"a.b.sv2", "*.sv2", false},
        {"a b.sv2", "*.sv2", false},
        {"a\x01.sv2", "*.sv2", false},
        {"\xE9t\xE9.sv2", "*.sv2", false},
        {"*.sv2", "*.sv2", false},
        {"", "*.sv2", false},
        {"gamedata\\", "gamedata\\*.btl", false},
    };
    for (const Case& c : cases) EXPECT_EQ(acceptablePeerFileName(c.name, c.pattern), c.ok) << c.name << " / " << c.pattern;
}

} // namespace
