// What a page brings with it besides its text: the portrait of a biography, the song of a
// song page, and, through links and lists, maps, animations and full-screen pictures.
#include <algorithm>

#include "data/art/mice.h"
#include "encyclopedia/browser/encyclopedia_browser.h"
#include "encyclopedia/text/notice.h"
#include "framework/core/error.h"
#include "framework/core/idle_task.h"
#include "framework/core/tick_timer.h"
#include "framework/display/graphics_system.h"
#include "framework/display/mouse.h"
#include "framework/display/screen.h"
#include "framework/media/flic_player.h"
#include "framework/media/sprite_library.h"
#include "framework/sound/music_jukebox.h"
#include "framework/toolkit/dialog.h"
#include "platform/devices/keyboard.h"
#include "platform/machine.h"
#include "shell/options/game_options.h"

const char* const pageSongs[SongCount] = {
    "bonblufl", "tramp",    "richmond", "batlcry", "batlmthr", "batlhymn", "ballad",  "homeward",
    "dixie",    "cleartrk", "tenting",  "maryland", "rollalab", "cumbrlnd", "ylorose",
};

const char* const pageAnimations[AnimationCount] = {
    "anim\\rifle1.fli", "anim\\6lb_gun.fli", "anim\\12lb_nap.fli", "anim\\Sharps.fli",
    "anim\\canon2.fli", "anim\\boat2.fli",   "anim\\boat4.fli",
};

const char* const pageMaps[MapCount] = {
    "dbdata\\map_01", "dbdata\\map_02", "dbdata\\map_03", "dbdata\\map_04", "dbdata\\map_05", "dbdata\\map_00",
};

namespace {

// Animations are centred above the controls.
constexpr int AnimationAreaWidth = 640;
constexpr int AnimationAreaHeight = 440;

bool isBiographySection(int letter) { return letter == '2' || (letter >= 'K' && letter <= 'P'); }

void setCursor(int shape) {
    if (graphicsSystem.mouse) graphicsSystem.mouse->setCursor(shape);
}

// True once a mouse button or a key was pressed (the key is taken); the music goes on meanwhile.
bool pressed() {
    if (graphicsSystem.mouse && graphicsSystem.mouse->pollEvent()) return true;
    if (readPassKey()) return true;
    return false;
}

} // namespace

void EncyclopediaBrowser::showPortrait() {
    portraitShown = mediaNumber;
    // What lies under the portrait box, to cover the portrait with when the page changes.
    Image* image = canvas();
    saveUnders[3].resize(PortraitBox.w, PortraitBox.h);
    if (image) Image::blit(saveUnders[3], *image, Point(0, 0), Box(areas[3].x, areas[3].y, PortraitBox.w, PortraitBox.h));
    if (mediaNumber < 1 || mediaNumber > PortraitCount || !portraits || noPortraitViewport) return;
    if (mediaNumber > portraits->count()) return;
    portraits->drawCentred(portraitViewport, mediaNumber - 1);
    if (currentScreen) currentScreen->invalidate(PortraitBox);
}

void EncyclopediaBrowser::startSong(int song) {
    if (song < 0 || song >= SongCount) return;
    if (!gameOptions || !gameOptions->pageSongs || !gameOptions->jukebox) return;
    namedSongPlaying = 1;
    gameOptions->jukebox->playSong(pageSongs[song]);
}

void EncyclopediaBrowser::showPageMedia() {
    if (portraitShown) restoreSaveUnder(3);
    if (isBiographySection(sectionLetter) && mediaNumber >= 1 && pageType == pagetype::Biography) {
        showPortrait();
    } else {
        portraitShown = 0;
        if (sectionLetter == 'D' && pageNumber < SongCount) startSong(pageNumber);
    }
    displayIndex = 0;
}

void EncyclopediaBrowser::waitForPress() {
    if (graphicsSystem.mouse) graphicsSystem.mouse->flushEvents();
    // A key ends the wait too: without a mouse nothing else could.
    while (!pressed()) {
        platform::yield();
        idleTaskList.runAll();
    }
}

void EncyclopediaBrowser::restoreLinkState() {
    pagingCommand = savedPaging_;
    lookFlags = savedLook_;
}

void EncyclopediaBrowser::playAnimation(int number) {
    pageType = pagetype::Animation;
    hotSpotCount = uint8_t(setupPageType(history.depth(), true));
    closePageFile();
    greyControls(true);
    {
        FlicPlayer player(pageAnimations[std::clamp(number, 0, AnimationCount - 1)], 0);
        if (player.status == FlicPlayer::Playing) {
            Point at((AnimationAreaWidth - player.header.width) / 2, (AnimationAreaHeight - player.header.height) / 2);
            if (graphicsSystem.mouse) graphicsSystem.mouse->flushEvents();
            setCursor(mousepointer::Plain);
            const int32_t pace = int32_t(std::max<int64_t>(1, int64_t(player.header.speed) * TicksPerSecond / 1000));
            Image* image = canvas();
            while (!pressed()) {
                player.nextFrame();
                if (player.status == FlicPlayer::Failed) break;
                if (player.paletteChanged && currentScreen) {
                    TrueColour colours[PaletteEntries];
                    for (int i = 0; i < PaletteEntries; ++i)
                        colours[i] = TrueColour{player.palette[i * 3], player.palette[i * 3 + 1], player.palette[i * 3 + 2]};
                    currentScreen->setPaletteEntries(0, PaletteEntries, colours);
                }
                if (image) {
                    Image::blit(*image, player.frame, at, Box());
                    if (currentScreen) currentScreen->invalidate(Box(at.x, at.y, player.frame.width, player.frame.height));
                }
                if (currentScreen) currentScreen->update();
                idleTaskList.runAll();
                // A press during a long frame ends the animation then, not when the frame is over.
                if (tickTimer) {
                    if (tickTimer->paceFrame(pace, pressed)) break;
                } else {
                    platform::yield();
                }
            }
        }
    }
    restoreLinkState();
    setCursor(mousepointer::Busy);
    drawControls();
    displayIndex = savedDisplayIndex_;
    goBack();
}

void EncyclopediaBrowser::showMap(int number) {
    try {
        showPicture(pageMaps[std::clamp(number, 0, MapCount - 1)]);
    } catch (const Error& e) {
        if (currentScreen) currentScreen->requestFade(20);
        showNotice(e.message() ? e.message() : "", "OK");
    }
    pageType = pagetype::Contents;
    restoreLinkState();
    if (currentScreen) currentScreen->update();
    if (graphicsSystem.mouse) graphicsSystem.mouse->hideCursor();
    waitForPress();
    if (graphicsSystem.mouse) graphicsSystem.mouse->showCursor();
    goBack();
}

void EncyclopediaBrowser::showPictureRow(int row) {
    greyControls(true);
    std::unique_ptr<SpriteLibrary> pictures;
    try {
        pictures = std::make_unique<SpriteLibrary>(PicturesFileName);
    } catch (const Error& e) {
        showNotice(e.message() ? e.message() : "", "OK");
        drawControls();
        return;
    }
    Image* image = canvas();
    if (image && row >= 0 && row < PictureCount && row < pictures->count()) {
        Viewport whole(image, Box(0, 0, 640, 480));
        try {
            pictures->drawCentred(whole, row);
        } catch (const Error&) {
            // A damaged picture shows nothing.
        }
    }
    if (currentScreen) {
        currentScreen->invalidateAll();
        currentScreen->update();
    }
    setCursor(mousepointer::Plain);
    waitForPress();
    pictures.reset();
    pushCurrentPage();
    pageType = pagetype::Contents;
    goBack();
    setCursor(mousepointer::Busy);
    drawControls();
}
