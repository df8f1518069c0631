// A fresh headless machine in a fresh data directory, with helpers to read the display back
// and to write the small pointer library the mouse needs.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/devices/video_card.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/images/spr_writer.h"

class DisplayTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        platform::resetHeadless();
    }
    void TearDown() override {
        platform::resetHeadless();
        DataDirTest::TearDown();
    }

    // The display in mode 0x101 is 640 bytes a line from the start of video memory.
    static uint8_t displayPixel(int x, int y) { return platform::videoMemory()[y * 640 + x]; }

    // DAC entry i as six-bit components.
    static std::vector<uint8_t> dacEntry(int i) {
        const uint8_t* dac = platform::displayState().dac;
        return {dac[i * 3], dac[i * 3 + 1], dac[i * 3 + 2]};
    }

    // A pointer shape of size w x h: ink `ink` with a transparent (0) top-right corner pixel,
    // hot spot (hx, hy).
    static kit::SpriteSource pointerShape(int w, int h, uint8_t ink, int hx, int hy) {
        kit::SpriteSource s;
        s.width = w;
        s.height = h;
        s.pixels.assign(size_t(w) * h, ink);
        s.pixels[size_t(w) - 1] = 0;
        s.transparent = 0;
        s.hotSpotX = int16_t(hx);
        s.hotSpotY = int16_t(hy);
        return s;
    }

    // "art\mice": shapes 0 to 5, shape n of size (4 + n) square in colour 200 + n, hot spot
    // (1, 2).
    static void writeMice(const std::string& path = "art/mice.SPR") {
        std::vector<kit::SpriteSource> shapes;
        for (int n = 0; n < 6; ++n) shapes.push_back(pointerShape(4 + n, 4 + n, uint8_t(200 + n), 1, 2));
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(kit::saveSpriteLibrary(path, shapes));
    }
};
