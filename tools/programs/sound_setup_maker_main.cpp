// sound_setup_maker SHIPPED OUTPUT: the default sound set-up of the data tree. SHIPPED
// (data/sound/sndsetup.dat) must be byte for byte what tonecheck writes when it finds the
// card below and the player presses OK; the first line that differs is reported and nothing
// is written. Otherwise SHIPPED is copied to OUTPUT.
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/sound/sound_system.h"
#include "programs/tonecheck/sound_setup_values.h"
#include "programs/tonecheck/sound_setup_writer.h"

namespace {

// The card a new player is given: a Sound Blaster 16 at its usual port, IRQ and DMA.
constexpr const char* DefaultCard = "port=220 irq=5 dma=1 card=6";

std::string lineAt(const std::string& text, size_t at) {
    size_t begin = text.rfind('\n', at == 0 ? 0 : at - 1);
    begin = begin == std::string::npos ? 0 : begin + 1;
    size_t end = text.find('\n', at);
    std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s shipped-sndsetup.dat output\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "sound_setup_maker: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // The set-up program's own detection and writer.
    setenv("MRK_BLASTER", DefaultCard, 1);
    unsetenv("MRK_ULTRASND");
    SoundSystem sound;
    detectSetup(sound);
    const std::string written = soundSetupText(sound);

    if (shipped != written) {
        size_t at = 0;
        while (at < shipped.size() && at < written.size() && shipped[at] == written[at]) ++at;
        const std::string a = lineAt(shipped, at), b = lineAt(written, at);
        fprintf(stderr, "%s: differs from what tonecheck writes for that card (%s), at byte %zu:\n  shipped:   \"%s\"\n  tonecheck: \"%s\"%s\n",
                argv[1], DefaultCard, at, a.c_str(), b.c_str(), a == b ? "\n  (the line ends differ: tonecheck ends its lines with CR LF)" : "");
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    if (!out || !out.write(shipped.data(), std::streamsize(shipped.size()))) {
        fprintf(stderr, "sound_setup_maker: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
