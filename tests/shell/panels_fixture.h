// A started graphics system (the toolkit's small fixture) with the game options of a one-player
// game, a small "art\game" of plain sprites in known colours and the texts the shared buttons,
// the clock and the status lines use.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/media/sprite_library.h"
#include "shell/options/game_options.h"
#include "shell/link/link.h"
#include "shell/link/link_payloads.h"
#include "shell/program/status_holder.h"
#include "tests/framework/toolkit_fixture.h"
#include "data/texts/names.h"
#include "data/art/game.h"

namespace panels_test {

using toolkit_test::plainSprite;

// Sprite colours of the fixture's "art\game".
constexpr uint8_t ExitInk = 60;
constexpr uint8_t FaceInk = 5;
constexpr uint8_t SkyInk = 40;  // 40 to 43 for the four skies
constexpr uint8_t TileUsaInk = 120;
constexpr uint8_t TileCsaInk = 130;
constexpr uint8_t EmblemInk = 140;

inline std::vector<kit::SpriteSource> gameSpriteFixture() {
    std::vector<kit::SpriteSource> s;
    // Every sprite not drawn here is 4 x 4 in the colour of its number.
    for (int i = 0; i < gamesprite::LibrarySize; ++i) s.push_back(plainSprite(4, 4, uint8_t(i == 0 ? 1 : i)));
    s[gamesprite::ExitButton] = plainSprite(20, 10, ExitInk);
    s[gamesprite::ExitButtonGerman] = plainSprite(20, 10, ExitInk + 1);
    s[gamesprite::ClockFace] = plainSprite(129, 107, FaceInk);
    for (int k = 0; k < gamesprite::ClockSkyCount; ++k) {
        kit::SpriteSource& sky = s[size_t(gamesprite::ClockSky + k)];
        sky = plainSprite(20, 10, uint8_t(SkyInk + k));
        sky.hotSpotX = 10;
        sky.hotSpotY = 5;
    }
    // Tiles of two colours in alternate rows, 4 x 2, so the anchoring shows.
    for (int side = 0; side < 2; ++side) {
        kit::SpriteSource t = plainSprite(4, 2, uint8_t(side ? TileCsaInk : TileUsaInk));
        for (int x = 0; x < 4; ++x) t.pixels[size_t(4 + x)] = uint8_t(t.pixels[0] + 1);
        s[side ? gamesprite::ConfederateBackdrop : gamesprite::UnionBackdrop] = t;
    }
    // The emblem: 10 x 6 pixels in a 30-wide frame, 4 in from its left, one corner keyed out.
    kit::SpriteSource emblem = plainSprite(10, 6, EmblemInk);
    emblem.pixels[0] = 0;
    emblem.frameWidth = 30;
    emblem.frameHeight = 6;
    emblem.xOffset = 4;
    s[gamesprite::Emblem] = emblem;
    for (int flag : {gamesprite::UnionVictoryFlag, gamesprite::ConfederateVictoryFlag})
        s[size_t(flag)] = plainSprite(12, 12, uint8_t(flag));
    return s;
}

inline std::map<int, std::string> panelTexts() {
    return {{texts::Ok, "OK"},
            {texts::MissingFileButtons, "Retry|Cancel"},
            {texts::ExitHint, "Leave this screen"},
            {texts::StartQuestion, "Begin?"},
            {texts::StartButtons, "Yes|No"},
            {texts::StartHint, "Begin the game"},
            {texts::SaveGame, "Save Game"},
            {texts::ExitQuestion, "Go back?"},
            {texts::ExitButtons, "Yes|No"},
            {texts::OptionsHint, "Music and sound"},
            {texts::QuitHint, "Quit the game and close the program"},
            {texts::QuitQuestion, "Quit the game?"},
            {texts::QuitButtons, "Yes|No"},
            {texts::AbandonQuestion, "Abandon the game?"},
            {texts::EncyclopediaHint, "Open the encyclopedia"},
            {texts::Cancel, "Cancel"},
            {texts::NoMouseDriver, "No mouse driver was found."},
            {texts::MonthName + 3, "Apr."},
            {texts::On, "On"},
            {texts::Off, "Off"},
            {texts::Music, "Music"},
            {texts::Sound, "Sound"},
            {texts::NotBuiltYet, "Not yet"}};
}

// A front-end screen that records the screen results it applies.
class RecordingScreen : public FrontEndScreen {
public:
    RecordingScreen() : FrontEndScreen("MainMenu") {}
    void onMessage(LinkMessage* message) override {
        ScreenResultPayload r;
        if (message->type == ScreenResult && decodeScreenResult(*message, r)) results.push_back(r.code);
        else others.push_back(message->type);
    }
    std::vector<int32_t> results;
    std::vector<uint8_t> others;
};

class PanelsTest : public toolkit_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(panelTexts())));
        resetLanguageForTest();
        ASSERT_TRUE(kit::saveSpriteLibrary("art/game.SPR", gameSpriteFixture()));
        options_ = new GameOptions;
        options_->gameSprites = new SpriteLibrary("art\\game");
        gameOptions = options_;
    }
    void TearDown() override {
        gameOptions = nullptr;
        delete options_;
        ToolkitTest::TearDown();
    }

    // A script run while the test steps: its first command happens now, the rest during the
    // modal boxes that the step opens.
    static void script(const std::string& text) {
        ASSERT_TRUE(platform::loadInputScript(text));
        platform::advanceVirtualTime(2000);
    }

    static std::vector<uint8_t> region(int x0, int y0, int w, int h) {
        // Row by row: the tests' own code is unoptimised.
        std::vector<uint8_t> out;
        for (int y = y0; y < y0 + h; ++y) {
            const uint8_t* row = &screenImage().pixels[y * 640];
            out.insert(out.end(), row + x0, row + x0 + w);
        }
        return out;
    }

    GameOptions* options_ = nullptr;
};

} // namespace panels_test
