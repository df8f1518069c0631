// install_writer OUTPUT DIRECTORY [CODE]: writes "install.dat" naming the install directory.
#include <iostream>

#include "tools/kit/files/install_writer.h"
#include "tools/kit/files/language_writer.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: install_writer OUTPUT DIRECTORY [CODE]\n";
        return 2;
    }
    try {
        if (!writeHostFile(argv[1], buildInstallFile(argv[2], argc == 4 ? argv[3] : "ENG"))) {
            std::cerr << "install_writer: cannot write " << argv[1] << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "install_writer: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
