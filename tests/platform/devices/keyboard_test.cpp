#include "platform/devices/keyboard.h"

#include <gtest/gtest.h>

#include "platform/machine.h"

using namespace platform;

namespace {

struct Case {
    const char* name;
    uint8_t character, scan;
};

TEST(KeyboardTest, TranslationTable) {
    resetHeadless();
    const Case cases[] = {
        {"a", 'a', 0x1E},      {"A", 'A', 0x1E},         {"Enter", 13, 0x1C},      {"Esc", 27, 0x01},
        {"Backspace", 8, 0x0E}, {"Tab", 9, 0x0F},        {"Shift+Tab", 0, 0x0F},   {"Space", ' ', 0x39},
        {"Up", 0, 0x48},       {"Down", 0, 0x50},        {"Left", 0, 0x4B},        {"Right", 0, 0x4D},
        {"Home", 0, 0x47},     {"End", 0, 0x4F},         {"Del", 0, 0x53},         {"PgDn", 0, 0x51},
        {"F1", 0, 0x3B},       {"F10", 0, 0x44},         {"Shift+F1", 0, 0x54},    {"Alt+F1", 0, 0x68},
        {"Ctrl+c", 3, 0x2E},   {"Alt+x", 0, 0x2D},       {"Alt+1", 0, 0x78},       {"Ctrl+Left", 0, 0x73},
        {"?", '?', 0x35},      {"*", '*', 0x09},         {"0", '0', 0x0B},         {"\\", '\\', 0x2B},
    };
    for (const Case& c : cases) {
        KeyCode k;
        ASSERT_TRUE(keyFromName(c.name, k)) << c.name;
        EXPECT_EQ(k.character, c.character) << c.name;
        EXPECT_EQ(k.scan, c.scan) << c.name;
    }
    KeyCode k;
    EXPECT_FALSE(keyFromName("Hyper", k));
    EXPECT_FALSE(translateScanCode(0x2A, 0, k));   // Shift alone puts nothing in the buffer
    ASSERT_TRUE(translateScanCode(0x47, KeyNumLock, k));
    EXPECT_EQ(k.character, '7');                     // keypad 7 with Num Lock
    ASSERT_TRUE(translateScanCode(0x1E, KeyCapsLock | KeyShift, k));
    EXPECT_EQ(k.character, 'a');
}

TEST(KeyboardTest, ExtendedKeysReadAsZeroThenScanCode) {
    resetHeadless();
    EXPECT_FALSE(keyAvailable());
    KeyCode up, x;
    keyFromName("Up", up);
    keyFromName("x", x);
    pushKey(up);
    pushKey(x);
    ASSERT_TRUE(keyAvailable());
    EXPECT_EQ(readKey(), 0);
    EXPECT_TRUE(keyAvailable());   // the scan code is still to be read
    EXPECT_EQ(readKey(), 0x48);
    EXPECT_EQ(readKey(), 'x');
    EXPECT_FALSE(keyAvailable());
}

TEST(KeyboardTest, BufferHoldsFifteenKeys) {
    resetHeadless();
    for (int i = 0; i < 20; ++i) pushKey(KeyCode{uint8_t('a' + i), 0x1E});
    for (int i = 0; i < 15; ++i) EXPECT_EQ(readKey(), 'a' + i);
    EXPECT_FALSE(keyAvailable());
}

} // namespace
