// module_maker SOURCE OUTPUT: compiles a song written as text into a music module.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/kit/files/language_writer.h"
#include "tools/kit/sources/melody_compiler.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: module_maker SOURCE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "module_maker: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream source;
    source << in.rdbuf();
    try {
        if (!writeHostFile(argv[2], kit::writeModule(kit::compileMelody(source.str())))) {
            std::cerr << "module_maker: cannot write " << argv[2] << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
