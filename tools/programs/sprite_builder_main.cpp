// sprite_builder RECIPE OUTPUT.SPR: draws the sprites a recipe describes into a library.
#include <cstdio>
#include <string>

#include "tools/kit/sources/sprite_builder.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s recipe output.SPR\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!kit::buildSpriteLibrary(argv[1], argv[2], error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
