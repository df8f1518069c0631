/*
 * Checks which MRK_ settings settingProblem refuses: a null answer means the value is taken, and
 * anything else means refused. The table pins each setting's form. Numbers must be plain digits
 * that fit, and MRK_FREE_MEMORY also takes hex up to 4294967295. MRK_IPX is host:port with an
 * optional count of at most 64. The COM settings take none, modem or a mode with host and port. An
 * IRQ runs from 2 to 7 with no leading zero, a BLASTER string must hold hex values, and names the
 * check does not know pass.
 */
#include "platform/settings_check.h"

#include <gtest/gtest.h>

namespace {

// Every MRK_ value the machine reads is refused unless it is one it can use, rather than being
// read as some other number.
TEST(SettingsCheck, OnlyValuesTheMachineCanUseAreTaken) {
    // Each case is a name, a value and whether settingProblem should return null for them.
    const struct {
        const char* name;
        const char* value;
        bool ok;
    } cases[] = {
        {"MRK_SCRIPT_LIMIT", "30", true},        {"MRK_SCRIPT_LIMIT", "0", true},
        {"MRK_SCRIPT_LIMIT", "", false},         {"MRK_SCRIPT_LIMIT", "3s", false},
        {"MRK_SCRIPT_LIMIT", "-1", false},       {"MRK_SCRIPT_LIMIT", "99999999999999999999", false},
        {"MRK_CLOCK", "real", true},             {"MRK_CLOCK", "virtual", true},
        {"MRK_CLOCK", "REAL", false},            {"MRK_FREE_MEMORY", "2097152", true},
        {"MRK_FREE_MEMORY", "0x200000", true},   {"MRK_FREE_MEMORY", "4294967295", true},
        {"MRK_FREE_MEMORY", "4294967296", false}, {"MRK_FREE_MEMORY", "0x", false},
        {"MRK_FREE_MEMORY", "2M", false},        {"MRK_IPX", "none", true},
        {"MRK_IPX", "127.0.0.1:25510", true},    {"MRK_IPX", "127.0.0.1:25510:2", true},
        {"MRK_IPX", "127.0.0.1", false},         {"MRK_IPX", ":25510", false},
        {"MRK_IPX", "host:0", false},            {"MRK_IPX", "host:25510:65", false},
        {"MRK_IPX", "host:25510:", false},       {"MRK_COM1", "none", true},
        {"MRK_COM2", "modem", true},             {"MRK_COM3", "listen:127.0.0.1:25501", true},
        {"MRK_IPX", "127.0.0.1:65530:64", false}, {"MRK_IPX", "127.0.0.1:65472:64", true},
        {"MRK_IPX", "127.0.0.1:65473:64", false}, {"MRK_IPX", "127.0.0.1:65528", true},
        {"MRK_IPX", "127.0.0.1:65529", false},   {"MRK_IPX", "127.0.0.1:65535:1", true},
        {"MRK_COM4", "auto:localhost:25501", true}, {"MRK_COM1", "cable:", false},
        {"MRK_COM1", "listen:x", false},         {"MRK_COM1", "listen:25501", false},
        {"MRK_COM4", "auto:localhost", false},   {"MRK_COM2", "modem:host", false},
        {"MRK_COM2", "modem:host:", false},      {"MRK_COM2", "modem:127.0.0.1:0", true},
        {"MRK_COM1", "connect:host:-1", false},  {"MRK_COM1", "connect::25501", true},
        {"MRK_COM1", "connect:host:99999", false}, {"MRK_COM1", "idle:x", false},
        {"MRK_COM1", "serial", false},           {"MRK_COM2_UART", "16550", true},
        {"MRK_COM2_UART", "16551", false},       {"MRK_COM3_IRQ", "2", true},
        {"MRK_COM3_IRQ", "7", true},             {"MRK_COM3_IRQ", "1", false},
        {"MRK_COM3_IRQ", "9", false},            {"MRK_COM3_IRQ", "07", false},
        {"MRK_BLASTER", "port=220 irq=5 dma=1 card=6", true}, {"MRK_BLASTER", "", true},
        {"MRK_BLASTER", "port=22G irq=5 dma=1", false},        {"MRK_ULTRASND", "port=240 irq=11", false},
        {"MRK_SOMETHING_ELSE", "anything", true},
    };
    // The IPX cases bound the run of ports from the given one at 65535. With 64 ports, 65472 is
    // the last start taken and 65473 is refused. With no count, 65528 is taken and 65529 refused,
    // the same as a count of eight. Port 0 is refused for IPX but taken after modem:host.
    for (const auto& c : cases)
        EXPECT_EQ(platform::settingProblem(c.name, c.value) == nullptr, c.ok) << c.name << "=" << c.value;
}

} // namespace
