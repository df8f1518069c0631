// A started graphics system on a small data set of our own, for the widget toolkit's tests:
// nine copies of one block font (every glyph a filled box, 6 wide and 8 high, "i" 2 wide),
// pointer and system sprites of plain colours, a grey palette picture, and a language file
// with the few texts the boxes use. Everything runs headless on the virtual clock.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/toolkit/dialog.h"
#include "framework/display/graphics_system.h"
#include "framework/core/idle_task.h"
#include "framework/files/language.h"
#include "framework/display/mouse.h"
#include "framework/display/screen.h"
#include "platform/headless/headless.h"
#include "platform/devices/keyboard.h"
#include "platform/machine.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/images/font_writer.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/images/spr_writer.h"
#include "data/texts/names.h"
#include "data/art/mice.h"
#include "data/art/system.h"

namespace toolkit_test {

constexpr int GlyphHeight = 8;
constexpr int GlyphWidth = 6;
constexpr uint8_t Backdrop = 7;   // the colour of the palette picture

inline kit::FontSource blockFont() {
    kit::FontSource font;
    font.height = GlyphHeight;
    font.first = 32;
    for (int c = 32; c < 127; ++c) {
        kit::FontGlyph g;
        g.width = c == 'i' ? 2 : GlyphWidth;
        g.pixels.assign(size_t(g.width * GlyphHeight), c == ' ' ? 0 : 1);
        font.glyphs.push_back(g);
    }
    return font;
}

inline kit::SpriteSource plainSprite(int w, int h, uint8_t colour, uint8_t key = 0) {
    kit::SpriteSource s;
    s.width = w;
    s.height = h;
    s.pixels.assign(size_t(w * h), colour);
    s.transparent = key;
    return s;
}

class ToolkitTest : public DataDirTest {
protected:
    void SetUp() override {
        platform::resetHeadless();
        DataDirTest::SetUp();
        namespace fs = std::filesystem;
        fs::create_directories("art");
        for (int i = 0; i < 9; ++i)
            ASSERT_TRUE(kit::saveFont(std::string("art/") + fontFile(i) + ".FNT", blockFont()));
        std::vector<kit::SpriteSource> mice;
        for (int i = 0; i < mousepointer::LibrarySize; ++i) mice.push_back(plainSprite(4, 4, uint8_t(200 + i)));
        ASSERT_TRUE(kit::saveSpriteLibrary("art/mice.SPR", mice));
        std::vector<kit::SpriteSource> system;
        for (int i = 0; i < systemsprite::LibrarySize; ++i) system.push_back(plainSprite(8, 8, uint8_t(100 + i), 0));
        // The arrow glyphs: a 6 x 6 mark on transparent ground.
        for (int i : {systemsprite::ArrowUp, systemsprite::ArrowDown, systemsprite::ArrowLeft, systemsprite::ArrowRight})
            system[size_t(i)] = plainSprite(6, 6, uint8_t(100 + i), 0);
        ASSERT_TRUE(kit::saveSpriteLibrary("art/system.SPR", system));
        kit::LbmPicture picture;
        picture.width = 640;
        picture.height = 480;
        picture.pixels.assign(640 * 480, Backdrop);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if ((x / 16 + y / 16) % 2) picture.pixels[size_t(y * 640 + x)] = Backdrop + 1;
        picture.palette.resize(768);
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c) picture.palette[size_t(i * 3 + c)] = uint8_t(i);
        ASSERT_TRUE(writeHostFile("art/palette.lbm", kit::writeLbm(picture)));
        std::map<int, std::string> strings = {{texts::Ok, "OK"},
                                              {texts::MissingFile, "Unable to find the file %s"},
                                              {texts::MissingFileButtons, "Retry|Cancel"},
                                              {texts::ScrollLeftHint, "Scroll left"},
                                              {texts::ScrollRightHint, "Scroll right"},
                                              {texts::ScrollUpHint, "Scroll up"},
                                              {texts::ScrollDownHint, "Scroll down"},
                                              {texts::Cancel, "Cancel"},
                                              {texts::NoMouseDriver, "No mouse driver was found."},
                                              {texts::NoFilesFound, "No files found"}};
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(strings)));
        resetLanguageForTest();
        graphicsSystem.start();
        ASSERT_TRUE(graphicsSystem.started);
        // Let the start-up's fade and pointer settle.
        graphicsSystem.screen->update();
        graphicsSystem.mouse->flushEvents();
        platform::clearKeys();
    }

    void TearDown() override {
        graphicsSystem.shutDown();
        DataDirTest::TearDown();
    }

    static const char* fontFile(int i) {
        static const char* const names[9] = {"f_tosk_5", "f_tosk08", "f_tosk15", "f_tosk32", "f_urvi14",
                                              "f_urvo_8", "f_urvo10", "f_urvo15", "f_urvo32"};
        return names[i];
    }

    // The screen image (what the program drew) and the display (what the player sees).
    static Image& screenImage() { return *graphicsSystem.screen->image->image; }
    static uint8_t pixel(int x, int y) { return screenImage().pixels[y * 640 + x]; }
    static std::vector<uint8_t> screenCopy() {
        Image& im = screenImage();
        return std::vector<uint8_t>(im.pixels, im.pixels + 640 * 480);
    }
    // The display as RGB, without the pointer (whose shape a pass may change).
    static std::vector<uint8_t> displayCopy() {
        int w = 0, h = 0;
        graphicsSystem.mouse->hideCursor();
        std::vector<uint8_t> rgb = platform::screenRgb(&w, &h);
        graphicsSystem.mouse->showCursor();
        return rgb;
    }

    // Moves the pointer without clicking, through the driver as a hand would.
    static void movePointer(int x, int y) {
        std::string script = "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
        ASSERT_TRUE(platform::loadInputScript(script));
        platform::advanceVirtualTime(2000);
    }
    static void click(int x, int y, bool right = false) {
        std::string script = "click " + std::to_string(x) + " " + std::to_string(y) + (right ? " right" : "") + "\n";
        ASSERT_TRUE(platform::loadInputScript(script));
        platform::advanceVirtualTime(2000);
    }
    static void key(const char* name) {
        platform::KeyCode k;
        ASSERT_TRUE(platform::keyFromName(name, k)) << name;
        platform::pushKey(k);
    }
    // Steps the dialog until it closes, at most n passes; the passes it took.
    static int runFor(Dialog& d, int n = 50) {
        int passes = 0;
        while (!d.closing() && passes < n) {
            d.step();
            ++passes;
        }
        return passes;
    }
};

} // namespace toolkit_test
