/*
 * Brings the display side up and down as one global record. start builds the timer, fonts, screen,
 * sprite libraries and mouse, links the mouse into the screen so updates draw through it, and
 * fades in the first palette. shutDown deletes each part and nulls its pointer. The put, grab and
 * keyed-draw calls forward to the screen image, and showPicture swaps the full-screen picture
 * between two fades.
 */
#include "framework/display/graphics_system.h"

#include <cstdlib>

#include "framework/files/dos_services.h"
#include "framework/graphics/font.h"
#include "framework/media/lbm.h"
#include "framework/display/mouse.h"
#include "framework/display/screen.h"
#include "framework/media/sprite_library.h"
#include "framework/core/tick_timer.h"
#include "platform/machine.h"

GraphicsSystem graphicsSystem;

namespace {

constexpr int StartFadeSteps = 40;
constexpr int PictureFadeOutSteps = 40;
constexpr int PictureFadeInSteps = 20;

uint8_t* paletteBytes(TrueColour* palette) { return reinterpret_cast<uint8_t*>(palette); }

// The machine (video card, timer, mouse driver) lives in function statics made after this
// record: an exit handler registered once they exist takes the display down before they go.
void shutDownAtExit() { graphicsSystem.shutDown(); }

} // namespace

GraphicsSystem::~GraphicsSystem() { shutDown(); }

void GraphicsSystem::start() {
    // Static, so start calls after a shutDown never register the exit handler a second time.
    static bool exitHandlerRegistered = false;
    platform::init();
    installDosHandlers();
    if (!exitHandlerRegistered) {
        exitHandlerRegistered = true;
        std::atexit(shutDownAtExit);
    }
    tickTimer = new TickTimer();
    fontSet = new FontSet();
    screen = new Screen();
    mice = new SpriteLibrary("art\\mice");
    system = new SpriteLibrary("art\\system");
    // The screen must exist first: the mouse fits the driver's range to the screen's size and
    // draws through it.
    mouse = new Mouse(screen, mice);
    screen->mouse = mouse;
    loadLbm("art\\palette.lbm", screen->image->image, paletteBytes(screen->palette), nullptr);
    // The screen was built with a black DAC, so the update below fades from black to the loaded
    // palette over 40 steps.
    screen->requestFade(StartFadeSteps);
    screen->invalidateAll();
    screen->update();
    started = 1;
}

void GraphicsSystem::shutDown() {
    auto destroy = [](auto*& p) {
        delete p;
        p = nullptr;
    };
    started = 0;
    // The mouse is unlinked so no update draws through a deleted mouse. It goes before the screen
    // because its destructor erases the pointer through the screen.
    if (mouse && screen && screen->mouse == mouse) screen->mouse = nullptr;
    destroy(mouse);
    destroy(screen);
    destroy(mice);
    destroy(system);
    destroy(fontSet);
    destroy(tickTimer);
}

void GraphicsSystem::putImage(const Image& image, Point p) { screen->putImage(image, p, Box()); }

void GraphicsSystem::grabImage(Image& image, Point p) { screen->grab(image, p); }

void GraphicsSystem::drawKeyed(const KeyedImage& image, Point p) { screen->drawKeyed(image, p); }

void showPicture(const char* name) {
    // When this record has no screen, the last constructed one is used.
    Screen* screen = graphicsSystem.screen ? graphicsSystem.screen : currentScreen;
    if (!screen) return;
    screen->fadeToBlack(PictureFadeOutSteps);
    loadLbm(name, screen->image->image, paletteBytes(screen->palette), nullptr);
    screen->invalidateAll();
    screen->requestFade(PictureFadeInSteps);
}
