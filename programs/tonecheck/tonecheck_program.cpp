#include "programs/tonecheck/tonecheck_program.h"

#include "data/texts/names.h"
#include "framework/core/error.h"
#include "framework/dialogs/message_box.h"
#include "framework/display/graphics_system.h"
#include "framework/display/screen.h"
#include "framework/files/language.h"
#include "framework/media/lbm.h"
#include "framework/sound/sound_system.h"
#include "programs/tonecheck/sound_setup_dialog.h"
#include "programs/tonecheck/sound_setup_values.h"
#include "programs/tonecheck/sound_setup_writer.h"

namespace tonecheck {
namespace {

constexpr int PaletteFadeSteps = 20;
constexpr const char* CannotWriteText = "The sound set-up could not be written to sndsetup.dat.";

void shutDownQuietly() {
    try {
        graphicsSystem.shutDown();
    } catch (...) {
    }
}

void startScreen() {
    graphicsSystem.start();
    Screen* screen = graphicsSystem.screen;
    screen->image->clear(100);
    screen->invalidateAll();
    loadLbm("art\\screens\\playscrn.lbm", nullptr, reinterpret_cast<uint8_t*>(screen->palette), nullptr);
    screen->requestFade(PaletteFadeSteps);
}

// Writes the file; a failure is told, and the program goes on.
bool saveSetup() {
    if (writeSoundSetup(soundSystem)) return true;
    runMessageBox(nullptr, CannotWriteText, getString(texts::Ok));
    return false;
}

// Null when the module cannot be had, also when the player gave up looking for it.
AmfModule* loadTestModule(const char* name) {
    try {
        return soundSystem.loadMusic(name);
    } catch (const Error&) {
        return nullptr;
    }
}

int runSetup(const char* module) {
    startScreen();
    if (!soundSystem.readSetup()) detectSetup(soundSystem);
    for (;;) {
        {
            SoundSetupDialog dialog(soundSystem);
            dialog.drawNow();
            dialog.run();
        }
        const bool written = saveSetup();
        if (soundSystem.setup.cardId == NoCard) return written ? ExitNormal : ExitUnknownError;
        // The card the player chose is tried even when the file could not take it.
        soundSystem.start(written);
        AmfModule* music = loadTestModule(module);
        if (!music) {
            runMessageBox(nullptr, "Error opening music file", "Ooops!");
            return ExitFatalError;
        }
        soundSystem.playMusic(music, 0);
        const int answer = runMessageBox(nullptr, getString(texts::HearMusicQuestion), getString(texts::YesNo));
        soundSystem.stopMusic(music);
        soundSystem.freeMusic(music);
        if (answer == 0) return saveSetup() ? ExitNormal : ExitUnknownError;
        // Stopped whatever the answer, so the next start takes the card chosen next.
        soundSystem.stop();
    }
}

} // namespace

const char* moduleArgument(int argc, const char* const* argv) {
    const char* module = DefaultModule;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg) continue;
        const bool isSwitch = (arg[0] == '-' || arg[0] == '/') && arg[1] && !arg[2];
        if (!isSwitch) module = arg;
    }
    return module;
}

int run(int argc, const char* const* argv, FILE* out) {
    const char* module = moduleArgument(argc, argv);
    try {
        return runSetup(module);
    } catch (const Error& e) {
        shutDownQuietly();
        std::fprintf(out, "Untrapped Error: %s\n", e.message() ? e.message() : "No description");
        std::fflush(out);
        return ExitFatalError;
    } catch (...) {
        shutDownQuietly();
        std::fprintf(out, "Caught some kind of error\n");
        std::fflush(out);
        return ExitUnknownError;
    }
}

} // namespace tonecheck
