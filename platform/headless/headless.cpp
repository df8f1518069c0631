#include "platform/headless/headless.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "platform/backend.h"
#include "platform/devices/host_display.h"
#include "platform/headless/input_script.h"
#include "platform/devices/keyboard.h"
#include "platform/machine.h"
#include "platform/devices/mouse_driver.h"
#include "platform/headless/png_writer.h"
#include "platform/host_paths.h"
#include "platform/printable_text.h"
#include "platform/devices/video_card.h"

namespace platform {
namespace {

enum class Op { Key, Move, Press, Release, Shot, Await };
// What an await holds for: a file, a change in an area of the screen, a pixel's colour.
enum class Until { File, Change, Pixel };

struct Command {
    uint64_t at;   // microseconds after the script was loaded
    Op op;
    KeyCode key{};
    int x = 0, y = 0;
    uint16_t buttons = 0;
    std::string name;
    uint64_t limit = 0;   // for await: microseconds at the most
    Until until = Until::File;
    int w = 0, h = 0;     // await change: the area's size (x, y its corner)
    uint32_t rgb = 0;     // await pixel: 0xRRGGBB
};

struct ScriptState {
    bool loaded = false;
    std::vector<Command> commands;
    size_t next = 0;
    uint64_t base = 0;
    // When the last wait ends, counted as the commands' times are: a script that ends with a
    // wait has not run out before it.
    uint64_t end = 0;
    uint64_t lastActivity = 0;
    uint16_t held = 0;
    // The area an "await change" holds on, as it was when the command came due.
    std::vector<uint8_t> before;
    size_t beforeFor = SIZE_MAX;
    uint64_t lastLook = 0;
    // The await on a file that pictureWanted last found missing: the yield after it finds it
    // missing too, so a file that comes between the two cannot let a shot through unseen.
    size_t fileMissingFor = SIZE_MAX;
};

// The screen is looked at this often while an await holds on it: often enough to go on
// within a frame or two, seldom enough to cost nothing beside the program.
constexpr uint64_t LookEveryMicros = 20000;
// How much of a script's line an error shows.
constexpr size_t ShownLineLimit = 80;

ScriptState& script() {
    static ScriptState s;
    return s;
}

bool parseButton(const std::string& word, uint16_t& bit) {
    if (word == "left") bit = 1;
    else if (word == "right") bit = 2;
    else return false;
    return true;
}

// An area of the visible screen as RGB, clipped to it; empty in text mode.
std::vector<uint8_t> areaRgb(int x, int y, int w, int h) {
    DisplayState d = displayState();
    std::vector<uint8_t> rgb;
    if (d.width == 0 || d.height == 0) return rgb;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, d.width), y1 = std::min(y + h, d.height);
    if (x0 >= x1 || y0 >= y1) return rgb;
    uint32_t table[256];
    dacToArgb(d.dac, d.pixelMask, table);
    rgb.reserve(size_t(x1 - x0) * (y1 - y0) * 3);
    for (int row = y0; row < y1; ++row) {
        const uint8_t* line = d.memory + size_t(row) * d.bytesPerLine;
        for (int col = x0; col < x1; ++col) {
            uint32_t c = table[line[col]];
            rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    }
    return rgb;
}

std::string shotPath(const std::string& name) {
    const char* dir = getenv("MRK_SHOTS");
    std::string path = dir && *dir ? std::string(dir) + "/" : std::string();
    return path + name + ".png";
}

} // namespace

bool loadInputScript(const std::string& text, std::string* error) {
    ScriptState& s = script();
    std::vector<Command> commands;
    uint64_t at = 0;
    uint16_t held = 0;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const char* what) {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + what + ": " + printableText(line, ShownLineLimit);
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::string body = line.substr(0, line.find('#'));
        std::istringstream words(body);
        std::string op;
        if (!(words >> op)) continue;
        Command c;
        c.at = at;
        if (op == "wait") {
            long long ms;
            if (!(words >> ms) || ms < 0) return fail("wait needs milliseconds");
            at += uint64_t(ms) * 1000;
            continue;
        } else if (op == "key") {
            std::string name;
            if (!(words >> name) || !keyFromName(name.c_str(), c.key)) return fail("unknown key");
            c.op = Op::Key;
            commands.push_back(c);
        } else if (op == "text") {
            size_t open = body.find('"'), close = body.rfind('"');
            if (open == std::string::npos || close == open) return fail("text needs \"quotes\"");
            for (size_t i = open + 1; i < close; ++i) {
                char name[2] = {body[i], 0};
                if (!keyFromName(name, c.key)) return fail("a character has no key");
                c.op = Op::Key;
                commands.push_back(c);
            }
        } else if (op == "move" || op == "click") {
            if (!(words >> c.x >> c.y)) return fail("needs X Y");
            std::string which = "left";
            words >> which;
            uint16_t bit;
            if (!parseButton(which, bit)) return fail("button is left or right");
            c.op = Op::Move;
            commands.push_back(c);
            if (op == "click") {
                c.op = Op::Press;
                c.buttons = uint16_t(held | bit);
                commands.push_back(c);
                c.op = Op::Release;
                c.buttons = held;
                commands.push_back(c);
            }
        } else if (op == "press" || op == "release") {
            std::string which;
            uint16_t bit;
            if (!(words >> which) || !parseButton(which, bit)) return fail("button is left or right");
            held = op == "press" ? uint16_t(held | bit) : uint16_t(held & ~bit);
            c.op = op == "press" ? Op::Press : Op::Release;
            c.buttons = held;
            commands.push_back(c);
        } else if (op == "shot") {
            if (!(words >> c.name)) return fail("shot needs a name");
            c.op = Op::Shot;
            commands.push_back(c);
        } else if (op == "await") {
            long long ms = 0;
            if (!(words >> c.name)) return fail("await needs a file");
            if (c.name == "change") {
                c.until = Until::Change;
                if (!(words >> c.x >> c.y >> c.w >> c.h) || c.w <= 0 || c.h <= 0)
                    return fail("await change needs X Y WIDTH HEIGHT");
            } else if (c.name == "pixel") {
                c.until = Until::Pixel;
                std::string colour;
                if (!(words >> c.x >> c.y >> colour) || colour.size() != 6 ||
                    colour.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                    return fail("await pixel needs X Y RRGGBB");
                c.rgb = uint32_t(std::stoul(colour, nullptr, 16));
            }
            if (!(words >> ms)) {
                if (!words.eof()) return fail("await limit is milliseconds");
                ms = 60000;
            }
            if (ms < 0) return fail("await limit is milliseconds");
            c.op = Op::Await;
            c.limit = uint64_t(ms) * 1000;
            commands.push_back(c);
        } else {
            return fail("unknown command");
        }
    }
    init();
    s.loaded = true;
    s.commands = std::move(commands);
    s.next = 0;
    s.base = detail::backendInUse().kind == BackendKind::Headless ? detail::scriptClock() : nowMicros();
    s.end = at;
    s.lastActivity = s.base;
    s.held = 0;
    s.before.clear();
    s.beforeFor = SIZE_MAX;
    s.fileMissingFor = SIZE_MAX;
    return true;
}

void advanceVirtualTime(uint64_t micros) {
    uint64_t end = nowMicros() + micros;
    while (nowMicros() < end) yield();
}

std::vector<uint8_t> screenRgb(int* width, int* height) {
    DisplayState d = displayState();
    *width = d.width;
    *height = d.height;
    std::vector<uint8_t> rgb(size_t(d.width) * d.height * 3);
    uint32_t table[256];
    dacToArgb(d.dac, d.pixelMask, table);
    for (int y = 0; y < d.height; ++y) {
        const uint8_t* row = d.memory + size_t(y) * d.bytesPerLine;
        uint8_t* out = rgb.data() + size_t(y) * d.width * 3;
        for (int x = 0; x < d.width; ++x) {
            uint32_t c = table[row[x]];
            out[x * 3] = uint8_t(c >> 16);
            out[x * 3 + 1] = uint8_t(c >> 8);
            out[x * 3 + 2] = uint8_t(c);
        }
    }
    return rgb;
}

bool writeScreenshot(const std::string& path) {
    int w, h;
    std::vector<uint8_t> rgb = screenRgb(&w, &h);
    if (w == 0 || h == 0) return false;
    return writePng(path, w, h, rgb.data());
}

namespace {

std::string describe(const Command& c) {
    char text[64];
    switch (c.until) {
    case Until::Change: snprintf(text, sizeof text, "change %d %d %d %d", c.x, c.y, c.w, c.h); return text;
    case Until::Pixel: snprintf(text, sizeof text, "pixel %d %d %06x", c.x, c.y, unsigned(c.rgb)); return text;
    case Until::File: break;
    }
    return c.name;
}

// Whether the screen as it stands shows what an await on it holds for: its area changed from
// how it was when the await came due, or its pixel in the colour.
bool screenMeets(const ScriptState& s, const Command& c) {
    if (c.until == Until::Change) return areaRgb(c.x, c.y, c.w, c.h) != s.before;
    const std::vector<uint8_t> p = areaRgb(c.x, c.y, 1, 1);
    return p.size() == 3 && (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) == c.rgb;
}

bool awaitMet(ScriptState& s, const Command& c, uint64_t now) {
    if (c.until == Until::File) {
        if (s.fileMissingFor == s.next) {
            s.fileMissingFor = SIZE_MAX;
            return false;
        }
        std::error_code ignored;
        return std::filesystem::exists(c.name, ignored);
    }
    if (c.until == Until::Change && s.beforeFor != s.next) {
        s.before = areaRgb(c.x, c.y, c.w, c.h);
        s.beforeFor = s.next;
        s.lastLook = now;
        return false;
    }
    if (now - s.lastLook < LookEveryMicros) return false;
    s.lastLook = now;
    return screenMeets(s, c);
}

} // namespace

namespace detail {

void scriptRun(uint64_t now) {
    ScriptState& s = script();
    while (s.next < s.commands.size() && s.base + s.commands[s.next].at <= now) {
        const Command& c = s.commands[s.next];
        if (c.op == Op::Await) {
            uint64_t due = s.base + c.at;
            if (!awaitMet(s, c, now)) {
                if (now - due < c.limit) return;
                // Gone on without it: said, so that a run that then goes wrong shows where.
                sayOnStderr("script: await %s gave up after %llu ms", describe(c).c_str(),
                            (unsigned long long)(c.limit / 1000));
            }
            s.before.clear();
            s.beforeFor = SIZE_MAX;
            // What follows counts from now.
            s.base += now - due;
        }
        ++s.next;
        s.lastActivity = now;
        switch (c.op) {
        case Op::Key: pushKey(c.key); break;
        case Op::Move: mouseHostMove(c.x, c.y); break;
        case Op::Press:
        case Op::Release: mouseHostButtons(c.buttons); break;
        case Op::Await: break;
        case Op::Shot:
            if (!writeScreenshot(shotPath(c.name)))
                sayOnStderr("could not write screenshot %s", shotPath(c.name).c_str());
            break;
        }
    }
}

uint64_t scriptNextDue() {
    ScriptState& s = script();
    if (s.next >= s.commands.size()) return UINT64_MAX;
    return s.base + s.commands[s.next].at;
}

bool scriptWantsPicture(uint64_t now) {
    ScriptState& s = script();
    if (!s.loaded) return true;
    // The commands scriptRun would take in this yield, as it would take them.
    uint64_t base = s.base;
    for (size_t i = s.next; i < s.commands.size(); ++i) {
        const Command& c = s.commands[i];
        const uint64_t due = base + c.at;
        if (due > now) return false;
        if (c.op == Op::Shot) return true;
        if (c.op != Op::Await) continue;
        if (c.until != Until::File) {
            // Its first look takes the area as it stands; later ones come every LookEveryMicros
            // (and one that gives up lets the rest go on: looked at alike).
            if (c.until == Until::Change && s.beforeFor != i) return true;
            return now - s.lastLook >= LookEveryMicros || now - due >= c.limit;
        }
        std::error_code ignored;
        if (!std::filesystem::exists(c.name, ignored) && now - due < c.limit) {
            s.fileMissingFor = i;
            return false;
        }
        base += now - due;
    }
    return false;
}

bool scriptAwaitsOtherScreen(uint64_t now, uint64_t& givesUpAt) {
    ScriptState& s = script();
    if (s.next >= s.commands.size()) return false;
    const Command& c = s.commands[s.next];
    const uint64_t due = s.base + c.at;
    if (c.op != Op::Await || c.until == Until::File || due > now || now - due >= c.limit) return false;
    if ((c.until == Until::Change && s.beforeFor != s.next) || screenMeets(s, c)) return false;
    givesUpAt = due + c.limit;
    return true;
}

void scriptLookInRest(uint64_t now) {
    ScriptState& s = script();
    if (now - s.lastLook >= LookEveryMicros) s.lastLook = now;
}

uint64_t scriptRanOutAt() {
    const ScriptState& s = script();
    if (s.next < s.commands.size()) return UINT64_MAX;
    return std::max(s.lastActivity, s.base + s.end);
}

void scriptReset() {
    ScriptState& s = script();
    s.loaded = false;
    s.commands.clear();
    s.next = 0;
    s.base = 0;
    s.end = 0;
    s.lastActivity = 0;
    s.held = 0;
    s.before.clear();
    s.beforeFor = SIZE_MAX;
    s.lastLook = 0;
    s.fileMissingFor = SIZE_MAX;
}

void scriptLoadFromEnvironment() {
    const char* path = getenv("MRK_SCRIPT");
    if (!path || !*path) return;
    // Only a regular file: a FIFO nobody writes to would hold the run for ever.
    std::string why;
    std::unique_ptr<FILE, int (*)(FILE*)> in(openHostStream(path, "rb", &why), fclose);
    if (!in) stopRun(ScriptFailedStatus, "cannot read the input script %s: %s", path, why.c_str());
    // Read with a limit: a file that grows while it is read is cut there.
    std::string text(InputScriptLimit + 1, '\0');
    const size_t got = fread(text.data(), 1, text.size(), in.get());
    if (ferror(in.get())) stopRun(ScriptFailedStatus, "cannot read the input script %s", path);
    if (got > InputScriptLimit)
        stopRun(ScriptFailedStatus, "the input script %s is larger than %zu bytes", path, InputScriptLimit);
    text.resize(got);
    std::string problem;
    if (!loadInputScript(text, &problem))
        stopRun(ScriptFailedStatus, "input script %s: %s", path, problem.c_str());
}

} // namespace detail
} // namespace platform
