// What the end-to-end tests run and read back: a game program headless, the files it wrote,
// and the screen pictures it dumped, compared pixel by pixel.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <zlib.h>

#include "framework/files/byte_order.h"

namespace session {

namespace fs = std::filesystem;

// In one read: the tests' own code is unoptimised, and a character at a time is slow under the
// sanitizers for the pictures and hash files of a long run.
inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::string bytes(size_t(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

// What a headless run of one of the game's programs left: its exit status (-1 when it did not
// exit) and what it printed.
struct ProgramRun {
    int status = -1;
    std::string output;
    std::string errors;
};

#ifdef MRK_BIN_DIR
// Runs `program` of the build headless in `dir` on `script` (written there): no display, no
// sound card of the user's settings, no serial port, no network, no input, its pictures into
// `dir`, stopped 30 s after its script ran out with nothing happening. `environment` adds to
// these settings or overrides them. What it prints stays in `dir` too (stdout.txt, stderr.txt).
inline ProgramRun runHeadless(const fs::path& dir, const std::string& program, const std::string& script,
                              const std::string& args = "", const std::string& environment = "") {
    std::ofstream(dir / "script.txt", std::ios::binary) << script;
    const std::string command = "cd '" + dir.string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u MRK_BLASTER -u MRK_ULTRASND "
                                "MRK_BACKEND=headless MRK_SCRIPT=script.txt MRK_SHOTS=. MRK_SCRIPT_LIMIT=30 "
                                "MRK_COM1=none MRK_COM2=none MRK_IPX=none " +
                                environment + " '" MRK_BIN_DIR "/" + program + "' " + args +
                                " > stdout.txt 2> stderr.txt < /dev/null";
    ProgramRun r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.output = readFile(dir / "stdout.txt");
    r.errors = readFile(dir / "stderr.txt");
    return r;
}
#endif

// The hash file's campaign lines ("night", "saved"): the battle's own lines, one a clock step,
// are left out.
inline std::string campaignHashLines(const std::string& hashFile) {
    std::string kept, line;
    std::istringstream in(hashFile);
    while (std::getline(in, line))
        if (line.rfind("battle ", 0) != 0) kept += line + "\n";
    return kept;
}

// A fresh working directory for a run (empty path when none could be made), with the data
// tree's install.dat: the install directory it names is the data tree itself.
inline fs::path freshRunDirectory(const std::string& prefix) {
    std::string pattern = ::testing::TempDir() + prefix + "_XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    fs::path dir = pattern;
    fs::copy_file(MRK_DATA_DIR "/install.dat", dir / "install.dat");
    if (fs::exists(MRK_DATA_DIR "/sndsetup.dat")) fs::copy_file(MRK_DATA_DIR "/sndsetup.dat", dir / "sndsetup.dat");
    return dir;
}

// The game art the sessions show has been built.
inline bool dataTreeBuilt() {
    return fs::exists(MRK_DATA_DIR "/art/game.SPR") && fs::exists(MRK_DATA_DIR "/art/screens/mn_menu.lbm") &&
           fs::exists(MRK_DATA_DIR "/art/screens/realism.lbm");
}

// What a WAV recording holds.
struct Recording {
    uint32_t rate = 0;
    size_t frames = 0;
    size_t loudFrames = 0;   // frames with a sample beyond +-64
    std::vector<size_t> loudBySecond;   // the same, second by second of the run's audio clock

    // The share (0-100) of the frames from second `from` up to `to` that are loud.
    int loudPercent(size_t from, size_t to) const {
        size_t loud = 0;
        for (size_t s = from; s < to && s < loudBySecond.size(); ++s) loud += loudBySecond[s];
        return to > from && rate ? int(loud * 100 / ((to - from) * rate)) : 0;
    }
};

inline Recording hear(const fs::path& path) {
    const std::string wav = readFile(path);
    Recording r;
    if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0) return r;
    const uint8_t* h = reinterpret_cast<const uint8_t*>(wav.data());
    r.rate = bytes::le32(h + 24);
    if (r.rate == 0) return r;
    r.frames = (wav.size() - 44) / 4;
    for (size_t i = 0; i < r.frames; ++i) {
        const int16_t left = int16_t(bytes::le16(h + 44 + i * 4)), right = int16_t(bytes::le16(h + 46 + i * 4));
        if (i % r.rate == 0) r.loudBySecond.push_back(0);
        if (left > 64 || left < -64 || right > 64 || right < -64) {
            ++r.loudFrames;
            ++r.loudBySecond.back();
        }
    }
    return r;
}

// The machine's sound card, as tonecheck detects it.
inline const char* const DetectedCard = "MRK_BLASTER='port=220 irq=5 dma=1 card=6'";

// On the stand-alone battle's file requester: scrolled a line (the eighth file comes into
// sight), then Gettysburg and OK; four seconds later the battle screen is shot.
inline const char* const ChooseGettysburg = "move 300 200\nwait 200\nshot requester\n"
                                            "click 355 315\nwait 300\nmove 300 200\nwait 200\nshot scrolled\n"
                                            "click 220 294\nwait 300\nclick 415 199\nwait 4000\nshot battle\n";

// The RGB pixels of a screen picture as the headless machine writes it (one IDAT, no filters).
inline std::vector<uint8_t> screenPixels(const std::string& png, size_t width = 640, size_t height = 480) {
    const size_t rowBytes = width * 3 + 1;
    std::vector<uint8_t> raw(height * rowBytes);
    size_t at = 8;
    while (at + 8 <= png.size()) {
        uint32_t length = bytes::be32(reinterpret_cast<const uint8_t*>(png.data() + at));
        if (png.compare(at + 4, 4, "IDAT") == 0 && at + 8 + length <= png.size()) {
            uLongf size = uLongf(raw.size());
            if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(png.data() + at + 8), length) != Z_OK ||
                size != raw.size())
                return {};
            std::vector<uint8_t> rgb;
            for (size_t y = 0; y < height; ++y)
                rgb.insert(rgb.end(), raw.begin() + long(y * rowBytes + 1), raw.begin() + long((y + 1) * rowBytes));
            return rgb;
        }
        at += 12 + length;
    }
    return {};
}

struct Area {
    int x, y, w, h;
    bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Where the mouse pointer may cover the screen when it points at (x, y): the pointers are at
// most 22 pixels square, their hot spots at most 8 right of and 11 below their corner. Two
// screens with the pointer in two places differ there by up to a few hundred pixels.
inline Area pointerAt(int x, int y) { return Area{x - 8, y - 11, 30, 33}; }

// Pixels that differ between two screens, inside and outside one area, not counting those in
// the areas ignored (where the pointer stands in either); -1 outside when a picture cannot be
// read.
struct ScreenDifference {
    int inside = 0;
    int elsewhere = 0;
};

inline ScreenDifference compareScreens(const std::string& a, const std::string& b, Area area,
                                       const std::vector<Area>& ignored = {}) {
    std::vector<uint8_t> pa = screenPixels(a), pb = screenPixels(b);
    ScreenDifference d;
    if (pa.empty() || pa.size() != pb.size()) {
        d.elsewhere = -1;
        return d;
    }
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            size_t i = size_t(y * 640 + x) * 3;
            if (pa[i] == pb[i] && pa[i + 1] == pb[i + 1] && pa[i + 2] == pb[i + 2]) continue;
            bool skip = false;
            for (const Area& n : ignored) skip = skip || n.holds(x, y);
            if (!skip) ++(area.holds(x, y) ? d.inside : d.elsewhere);
        }
    return d;
}

// The main menu's side button: the one place where the two players' menus differ.
inline const Area SideButton{518, 158, 120, 105};
// The whole screen.
inline const Area WholeScreen{0, 0, 640, 480};
// The main menu's button of one or two players.
inline const Area PlayersButton{518, 51, 120, 105};
// The clock on the realism screen.
inline const Area ClockFace{129, 372, 129, 107};

} // namespace session
