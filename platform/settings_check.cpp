/*
 * Checks the MRK_ environment variables at start-up. checkSettings reads each name in a fixed list
 * with getenv and hands the name and value to settingProblem. settingProblem picks a parser by
 * name, and most parsers are built on settingNumber. The first variable with an unusable value is
 * passed to stopRun with its name, its value and the reason, while an unset variable is skipped.
 */
#include "platform/settings_check.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/comm/ipx_driver.h"
#include "platform/devices/sound_device.h"
#include "platform/machine.h"

namespace platform {
namespace {

// Digits only (hex digits with hex), at most max; no sign, no spaces, nothing after.
bool settingNumber(const std::string& text, bool hex, uint64_t max) {
    // Twenty digits is the length of the largest uint64_t value, so longer text, even with leading
    // zeros, is refused before the loop.
    if (text.empty() || text.size() > 20) return false;
    uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        const uint64_t base = hex ? 16 : 10;
        // Refuses before overflowing, since value * base + digit <= max exactly when value <= (max
        // - digit) / base. With max 65535, "65536" ends with value 6553 and digit 6, and (65535 -
        // 6) / 10 = 6552 refuses it. The first test keeps max - digit from wrapping, as with max 7
        // and digit 9.
        if (uint64_t(digit) > max || value > (max - uint64_t(digit)) / base) return false;
        value = value * base + uint64_t(digit);
    }
    return true;
}

// "HOST:PORT", a port of digits up to 65535 (0: any free port). A word alone is no endpoint:
// "listen:x" would be taken as a host named x on the default port.
bool settingEndpoint(const std::string& text) {
    // The last colon splits, so the host part may itself hold colons.
    const size_t colon = text.rfind(':');
    return colon != std::string::npos && settingNumber(text.substr(colon + 1), false, 65535);
}

const char* comPortProblem(const std::string& text) {
    // Without a colon, substr takes the whole text as the kind.
    const size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    const bool hasWhere = colon != std::string::npos;
    const std::string where = hasWhere ? text.substr(colon + 1) : std::string();
    // Even "none:" with nothing after the colon is refused.
    if (kind == "none" || kind == "idle") return hasWhere ? "none and idle take nothing after them" : nullptr;
    if (kind == "modem" || kind == "cable" || kind == "auto" || kind == "listen" || kind == "connect")
        return !hasWhere || settingEndpoint(where) ? nullptr : "expected HOST:PORT after the colon, a port 0 to 65535";
    return "expected none, idle, cable, auto, listen, connect or modem";
}

const char* ipxProblem(const std::string& text) {
    if (text == "none") return nullptr;
    const size_t a = text.find(':');
    // A host is required before the first colon: ":5000" is refused.
    if (a == std::string::npos || a == 0) return "expected none or HOST:FIRSTPORT[:COUNT]";
    const size_t b = text.find(':', a + 1);
    // Takes the text between the first and second colons, or the rest of the text when there is no
    // second colon.
    const std::string first = text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    if (!settingNumber(first, false, 65535) || std::strtoul(first.c_str(), nullptr, 10) == 0)
        return "the first port must be 1 to 65535";
    // Without a count, the default count from IpxSettings is used in the range check below.
    unsigned long ports = IpxSettings{}.portCount;
    if (b != std::string::npos) {
        const std::string count = text.substr(b + 1);
        if (!settingNumber(count, false, 64) || std::strtoul(count.c_str(), nullptr, 10) == 0)
            return "the count of ports must be 1 to 64";
        ports = std::strtoul(count.c_str(), nullptr, 10);
    }
    // Broadcasts go to every port of the range: past 65535 they would wrap to the lowest ports.
    if (std::strtoul(first.c_str(), nullptr, 10) + ports - 1 > 65535)
        return "the range of ports (the first port + the count - 1) must end at 65535 at the most";
    return nullptr;
}

const char* memoryProblem(const std::string& text) {
    // "0x" alone is not taken as hex, so the 'x' then fails settingNumber.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    return settingNumber(hex ? text.substr(2) : text, hex, UINT32_MAX) ? nullptr
                                                                       : "expected a number of bytes up to 4294967295";
}

} // namespace

const char* settingProblem(const char* name, const char* value) {
    // An unset variable (null value) raises no problem.
    if (!name || !value) return nullptr;
    const std::string n = name, v = value;
    if (n == "MRK_SCRIPT_LIMIT")
        return settingNumber(v, false, 1000000000) ? nullptr : "expected whole seconds, 0 to 1000000000";
    if (n == "MRK_CLOCK") return v == "real" || v == "virtual" ? nullptr : "expected real or virtual";
    if (n == "MRK_FREE_MEMORY") return memoryProblem(v);
    if (n == "MRK_IPX") return ipxProblem(v);
    if (n == "MRK_BLASTER" || n == "MRK_ULTRASND") {
        // Other values go to parseCardProbe, which decides whether they are usable.
        if (v.empty()) return nullptr;  // no card
        CardProbe probe;
        const CardFamily family = n == "MRK_BLASTER" ? CardFamily::Blaster : CardFamily::UltraSound;
        return parseCardProbe(family, value, probe) ? nullptr : "expected port=HEX irq=N dma=N (and card=1, 2 or 6)";
    }
    // Matches MRK_COM1 to MRK_COM4 exactly: eight characters with the digit at index 7.
    if (n.size() == 8 && n.rfind("MRK_COM", 0) == 0 && n[7] >= '1' && n[7] <= '4') return comPortProblem(v);
    if (n.size() == 13 && n.rfind("MRK_COM", 0) == 0 && n.compare(8, 5, "_UART") == 0)
        return v == "8250" || v == "16450" || v == "16550" || v == "none" ? nullptr
                                                                           : "expected 8250, 16450, 16550 or none";
    if (n.size() == 12 && n.rfind("MRK_COM", 0) == 0 && n.compare(8, 4, "_IRQ") == 0)
        return settingNumber(v, false, 7) && v >= "2" && v.size() == 1 ? nullptr : "expected an interrupt line, 2 to 7";
    return nullptr;
}

namespace detail {

void checkSettings() {
    static const char* const names[] = {
        "MRK_SCRIPT_LIMIT", "MRK_CLOCK",     "MRK_FREE_MEMORY", "MRK_IPX",       "MRK_BLASTER",
        "MRK_ULTRASND",     "MRK_COM1",      "MRK_COM2",        "MRK_COM3",      "MRK_COM4",
        "MRK_COM1_UART",    "MRK_COM2_UART", "MRK_COM3_UART",   "MRK_COM4_UART", "MRK_COM1_IRQ",
        "MRK_COM2_IRQ",     "MRK_COM3_IRQ",  "MRK_COM4_IRQ",
    };
    // Names are checked in this order, so the first failing one in the list is the one reported.
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (const char* problem = settingProblem(name, value))
            stopRun(SettingFailedStatus, "%s=%s: %s", name, value, problem);
    }
}

} // namespace detail
} // namespace platform
