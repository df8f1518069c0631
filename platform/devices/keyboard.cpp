/*
 * Keeps a BIOS-style type-ahead buffer of key codes and turns host scan codes, together with a
 * modifier mask, into the character and scan pairs a DOS program reads. Host code gets a KeyCode
 * from translateScanCode or from a name through keyFromName, and pushKey stores it in a small
 * ring. readKey drains the ring one byte per call: it returns an extended key (character 0) as 0
 * and then, on the next call, its scan code, which it holds in pendingScan in between.
 * keyAvailable and readKey yield, so virtual time passes while a program polls; clearKeys empties
 * the ring and the pending scan together.
 */
#include "platform/devices/keyboard.h"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "platform/internal.h"
#include "platform/machine.h"

namespace platform {
namespace {

constexpr int BufferSlots = 16;   // one slot stays free: 15 keys

struct KeyboardState {
    KeyCode ring[BufferSlots];
    // head is where pushKey writes next and tail is where readKey reads next; both wrap modulo
    // BufferSlots, and head == tail means empty.
    int head = 0, tail = 0;
    int pendingScan = -1;   // the scan code that follows a 0 from readKey
};

// Function-local static, built on first use and shared by every function in this file.
KeyboardState& keyboard() {
    static KeyboardState k;
    return k;
}

// Set-1 scan codes 0x00-0x58: the unshifted and shifted characters of a US keyboard.
struct ScanChars {
    char normal, shifted;
};
// Indexed directly by scan code, so its 0x59 entries cover exactly the range translateScanCode
// accepts; a 0 entry means the key makes no character in that shift state.
const ScanChars ScanTable[0x59] = {
    {0, 0},       {27, 27},     {'1', '!'},   {'2', '@'},   {'3', '#'},   {'4', '$'},   {'5', '%'},
    {'6', '^'},   {'7', '&'},   {'8', '*'},   {'9', '('},   {'0', ')'},   {'-', '_'},   {'=', '+'},
    {8, 8},       {9, 0},       {'q', 'Q'},   {'w', 'W'},   {'e', 'E'},   {'r', 'R'},   {'t', 'T'},
    {'y', 'Y'},   {'u', 'U'},   {'i', 'I'},   {'o', 'O'},   {'p', 'P'},   {'[', '{'},   {']', '}'},
    {13, 13},     {0, 0},       {'a', 'A'},   {'s', 'S'},   {'d', 'D'},   {'f', 'F'},   {'g', 'G'},
    {'h', 'H'},   {'j', 'J'},   {'k', 'K'},   {'l', 'L'},   {';', ':'},   {'\'', '"'},  {'`', '~'},
    {0, 0},       {'\\', '|'},  {'z', 'Z'},   {'x', 'X'},   {'c', 'C'},   {'v', 'V'},   {'b', 'B'},
    {'n', 'N'},   {'m', 'M'},   {',', '<'},   {'.', '>'},   {'/', '?'},   {0, 0},       {'*', '*'},
    {0, 0},       {' ', ' '},   {0, 0},       {0, 0},       {0, 0},       {0, 0},       {0, 0},
    {0, 0},       {0, 0},       {0, 0},       {0, 0},       {0, 0},       {0, 0},       {0, 0},
    {0, 0},       {'7', '7'},   {'8', '8'},   {'9', '9'},   {'-', '-'},   {'4', '4'},   {'5', '5'},
    {'6', '6'},   {'+', '+'},   {'1', '1'},   {'2', '2'},   {'3', '3'},   {'0', '0'},   {'.', '.'},
    {0, 0},       {0, 0},       {0, 0},       {0, 0},       {0, 0},
};

// These scan codes are dropped by translateScanCode before anything else, so pressing one of them
// alone never puts anything in the buffer.
bool isModifierScan(uint8_t scan) {
    return scan == 0x1D || scan == 0x2A || scan == 0x36 || scan == 0x38 || scan == 0x3A ||
           scan == 0x45 || scan == 0x46;
}

// The three ranges whose ScanTable entries are the letters (q..p, a..l, z..m); Ctrl control codes
// and Caps Lock apply only to them.
bool isLetterScan(uint8_t scan) {
    return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) || (scan >= 0x2C && scan <= 0x32);
}

// Excludes 0x4A and 0x4E, whose table entries are '-' and '+'; the remaining keys have a digit or
// '.' in the table.
bool isKeypadNavigation(uint8_t scan) { return scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4E; }

} // namespace

// Returns false for scan 0, codes past the table, the modifier codes, Ctrl combinations with no
// listed code and plain keys whose table entry is 0. Function keys and the keypad are handled
// before Alt and Ctrl, and Alt is tested before Ctrl, so Ctrl+Alt on a main key gives the Alt
// result.
bool translateScanCode(uint8_t scan, uint8_t mods, KeyCode& out) {
    if (scan == 0 || scan > 0x58 || isModifierScan(scan)) return false;
    bool shift = mods & KeyShift, ctrl = mods & KeyCtrl, alt = mods & KeyAlt;
    out.scan = scan;
    out.character = 0;

    // Function keys: their own scan codes for each shift state.
    if (scan >= 0x3B && scan <= 0x44) {
        int n = scan - 0x3B;
        // Alt wins over Ctrl and Ctrl over Shift; the character stays 0. Example: F3 is 0x3D, so n
        // = 2, and with Ctrl the scan becomes 0x5E + 2 = 0x60, with Shift 0x56.
        out.scan = uint8_t(alt ? 0x68 + n : ctrl ? 0x5E + n : shift ? 0x54 + n : scan);
        return true;
    }
    if (scan == 0x57 || scan == 0x58) {   // F11, F12
        int n = scan - 0x57;
        // F11 and F12 never keep their own scan code: with no modifier they become 0x85 and 0x86.
        // Example: Shift-F12 gives 0x87 + 1 = 0x88.
        out.scan = uint8_t(alt ? 0x8B + n : ctrl ? 0x89 + n : shift ? 0x87 + n : 0x85 + n);
        return true;
    }
    // Keypad: navigation keys unless Num Lock (or Shift) makes them digits.
    if (isKeypadNavigation(scan)) {
        // Shift inverts Num Lock: Num Lock alone gives digits, Num Lock with Shift gives
        // navigation, Shift alone gives digits.
        bool digits = ((mods & KeyNumLock) != 0) != shift;
        // Navigation keys, and any keypad key with Ctrl or Alt, yield character 0; Ctrl remaps the
        // listed keys, and every other key keeps its own scan code.
        if (!digits || ctrl || alt) {
            if (ctrl) {
                switch (scan) {
                case 0x4B: out.scan = 0x73; break;
                case 0x4D: out.scan = 0x74; break;
                case 0x4F: out.scan = 0x75; break;
                case 0x51: out.scan = 0x76; break;
                case 0x47: out.scan = 0x77; break;
                case 0x49: out.scan = 0x84; break;
                case 0x48: out.scan = 0x8D; break;
                case 0x50: out.scan = 0x91; break;
                default: break;
                }
            }
            return true;
        }
        out.character = uint8_t(ScanTable[scan].normal);
        return true;
    }
    if (alt) {
        // Only the top row 0x02..0x0D is remapped: Alt-1 (0x02) becomes 0x78 and Alt-= (0x0D)
        // becomes 0x83; other Alt keys keep their scan code.
        if (scan >= 0x02 && scan <= 0x0D) out.scan = uint8_t(0x78 + scan - 0x02);
        return true;   // character 0: the scan code tells the key
    }
    if (ctrl) {
        if (isLetterScan(scan)) {
            // Letters map to 1..26: 'a' gives 1 and 'z' gives 26, whatever Shift or Caps Lock say.
            out.character = uint8_t(ScanTable[scan].normal - 'a' + 1);
            return true;
        }
        switch (scan) {
        case 0x1C: out.character = 10; return true;
        case 0x0E: out.character = 0x7F; return true;
        case 0x01: out.character = 27; return true;
        case 0x1A: out.character = 0x1B; return true;
        case 0x1B: out.character = 0x1D; return true;
        case 0x2B: out.character = 0x1C; return true;
        case 0x0C: out.character = 0x1F; return true;
        case 0x03: out.character = 0; return true;   // Ctrl-2 is NUL
        case 0x39: out.character = ' '; return true;
        // Any other Ctrl combination makes nothing, and the caller buffers nothing.
        default: return false;
        }
    }
    if (scan == 0x0F && shift) return true;   // Shift-Tab: 0, 0x0F
    char c = shift ? ScanTable[scan].shifted : ScanTable[scan].normal;
    // Caps Lock flips the case of letters only, and Shift flips it back: with Caps Lock, Shift and
    // the 'q' key give 'q'.
    if (isLetterScan(scan) && (mods & KeyCapsLock)) c = shift ? char(tolower(c)) : char(toupper(c));
    out.character = uint8_t(c);
    // False when the table holds 0 for this shift state, for example scan 0x54.
    return c != 0;
}

// Yields first, so keys the host pushes during that yield are already seen.
bool keyAvailable() {
    yield();
    return keyWaiting();
}

bool keyWaiting() {
    const KeyboardState& k = keyboard();
    // A pending scan counts as a waiting key, so after readKey has returned 0 the second half
    // still reads as available.
    return k.pendingScan >= 0 || k.head != k.tail;
}

// Example: for a buffered {0, 0x48} the first call returns 0 and stores 0x48, and the second
// returns 0x48 without touching the ring. With nothing buffered it yields until the host pushes a
// key.
int readKey() {
    KeyboardState& k = keyboard();
    if (k.pendingScan >= 0) {
        int scan = k.pendingScan;
        k.pendingScan = -1;
        return scan;
    }
    while (k.head == k.tail) yield();
    KeyCode key = k.ring[k.tail];
    k.tail = (k.tail + 1) % BufferSlots;
    if (key.character == 0) {
        k.pendingScan = key.scan;
        return 0;
    }
    return key.character;
}

void pushKey(KeyCode key) {
    KeyboardState& k = keyboard();
    int next = (k.head + 1) % BufferSlots;
    // Stopping here keeps head from catching up with tail, which would make a full ring look
    // empty.
    if (next == k.tail) return;   // the BIOS beeps and drops it
    k.ring[k.head] = key;
    k.head = next;
}

void clearKeys() {
    KeyboardState& k = keyboard();
    // Resetting both indices discards the contents without clearing the array.
    k.head = k.tail = 0;
    k.pendingScan = -1;
}

// Prefixes may come in any order and case, and may repeat. The rest is matched case-insensitively
// against the named keys, and otherwise must be a single character found in ScanTable. found is
// written only through translateScanCode.
bool keyFromName(const char* name, KeyCode& out) {
    if (!name || !*name) return false;
    uint8_t mods = 0;
    // Modifier prefixes: "Ctrl+", "Alt+", "Shift+".
    for (;;) {
        if (strncasecmp(name, "Ctrl+", 5) == 0) { mods |= KeyCtrl; name += 5; }
        else if (strncasecmp(name, "Alt+", 4) == 0) { mods |= KeyAlt; name += 4; }
        else if (strncasecmp(name, "Shift+", 6) == 0) { mods |= KeyShift; name += 6; }
        else break;
    }
    static const struct { const char* name; uint8_t scan; } Named[] = {
        {"Esc", 0x01}, {"Escape", 0x01}, {"Enter", 0x1C}, {"Return", 0x1C}, {"Tab", 0x0F},
        {"Backspace", 0x0E}, {"Space", 0x39}, {"Up", 0x48}, {"Down", 0x50}, {"Left", 0x4B},
        {"Right", 0x4D}, {"Home", 0x47}, {"End", 0x4F}, {"PgUp", 0x49}, {"PgDn", 0x51},
        {"Ins", 0x52}, {"Insert", 0x52}, {"Del", 0x53}, {"Delete", 0x53},
        {"F1", 0x3B}, {"F2", 0x3C}, {"F3", 0x3D}, {"F4", 0x3E}, {"F5", 0x3F}, {"F6", 0x40},
        {"F7", 0x41}, {"F8", 0x42}, {"F9", 0x43}, {"F10", 0x44}, {"F11", 0x57}, {"F12", 0x58},
    };
    for (const auto& n : Named)
        if (strcasecmp(name, n.name) == 0) return translateScanCode(n.scan, mods, out);
    if (strlen(name) != 1) return false;
    char c = name[0];
    // Only scans below 0x47 are searched, so digits map to the top row rather than the keypad, and
    // the lowest matching scan wins. Example: "*" is found first as the shifted entry of 0x09,
    // giving Shift+8 rather than 0x37.
    for (uint8_t scan = 1; scan < 0x47; ++scan) {
        if (ScanTable[scan].normal == c && c != 0) return translateScanCode(scan, mods, out);
        if (ScanTable[scan].shifted == c && c != 0) return translateScanCode(scan, mods | KeyShift, out);
    }
    return false;
}

namespace detail {
// The reset hook only empties the buffer and the pending scan.
void keyboardReset() { clearKeys(); }
} // namespace detail

} // namespace platform
