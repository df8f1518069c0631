// language_compiler SOURCE OUTPUT: compiles a text source into a language strings file.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/kit/files/language_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: language_compiler SOURCE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "language_compiler: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream source;
    source << in.rdbuf();
    try {
        auto texts = parseLanguageSource(source.str());
        if (!writeHostFile(argv[2], buildLanguageFile(texts))) {
            std::cerr << "language_compiler: cannot write " << argv[2] << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
