// The polled PC keyboard: a type-ahead buffer of DOS key codes.
#pragma once
#include <cstdint>

namespace platform {

// A key as the BIOS has it: the character code (0 for extended keys) and the set-1 scan code.
struct KeyCode {
    uint8_t character;
    uint8_t scan;
};

// True when a key waits (yields first, so keys delivered by the host are seen).
bool keyAvailable();
// The same without letting time pass: whether a key is in the buffer now.
bool keyWaiting();
// Reads one key: its character, or 0 followed, on the next call, by its scan code. Waits
// (yielding) when no key is there.
int readKey();

// Put a key into the type-ahead buffer (the host back-ends and the input script do this).
// The buffer holds 15 keys, as the BIOS's; a key beyond that is dropped.
void pushKey(KeyCode key);
void clearKeys();

// Host key names used by the input script and the tests: "Enter", "Esc", "Tab", "Backspace",
// "Space", "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del",
// "F1".."F10", a single printable character, and "Ctrl+x" / "Alt+x" / "Shift+Tab".
// False when the name is unknown.
bool keyFromName(const char* name, KeyCode& out);

} // namespace platform

namespace platform {

// Host keys arrive as set-1 scan codes with the shift state; this gives what the BIOS would
// put in the buffer (US layout), or false for keys the BIOS keeps to itself (Shift, Ctrl...).
enum : uint8_t { KeyShift = 1, KeyCtrl = 2, KeyAlt = 4, KeyCapsLock = 8, KeyNumLock = 16 };
bool translateScanCode(uint8_t scan, uint8_t modifiers, KeyCode& out);

} // namespace platform
