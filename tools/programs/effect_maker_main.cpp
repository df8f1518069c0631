// effect_maker DIR NAME...: writes DIR/NAME.wav for each synthesised effect.
#include <iostream>
#include <string>

#include "tools/kit/sources/effect_synth.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/files/wav_writer.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: effect_maker DIR NAME...\n";
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        std::vector<uint8_t> samples = kit::synthEffect(argv[i]);
        if (samples.empty()) {
            std::cerr << "effect_maker: no effect named " << argv[i] << "\n";
            return 1;
        }
        std::string path = std::string(argv[1]) + "/" + argv[i] + ".wav";
        if (!writeHostFile(path, kit::writeWav8(kit::EffectRate, samples))) {
            std::cerr << "effect_maker: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
