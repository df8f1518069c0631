// chunk_dump FILE: lists a chunk file's header and directory. Exit status 1 when damaged.
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "tools/kit/files/chunk_dump.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: chunk_dump FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "chunk_dump: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool ok = false;
    std::cout << describeChunkFile(bytes, &ok);
    return ok ? 0 : 1;
}
