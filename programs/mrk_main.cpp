// The game program. Until the game shell is built, this placeholder only brings the graphics
// system up (the first palette picture fades in), waits for a key or a click and takes the
// graphics down again. Run it in the data directory (where install.dat is).
#include <cstdio>

#include "framework/error.h"
#include "framework/graphics_system.h"
#include "framework/mouse.h"
#include "framework/screen.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {

void placeholderShowPalettePicture() {
    graphicsSystem.start();
    Mouse* mouse = graphicsSystem.mouse;
    mouse->flushEvents();
    while (!platform::keyAvailable() && !mouse->pollEvent()) {
        graphicsSystem.screen->update();
        platform::yield();
    }
    if (platform::keyAvailable()) platform::readKey();
}

} // namespace

int main() {
    platform::init();
    try {
        placeholderShowPalettePicture();
        graphicsSystem.shutDown();
    } catch (const Error& e) {
        try {
            graphicsSystem.shutDown();
        } catch (...) {
        }
        printf("%s\n%s\n", "\n\nError:\n", e.message() ? e.message() : "");
    } catch (...) {
        try {
            graphicsSystem.shutDown();
        } catch (...) {
        }
        printf("Unknown Error\n");
    }
    platform::shutdown();
    return 0;
}
