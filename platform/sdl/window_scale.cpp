/*
 * Fits the picture in the window: sizes the window at a whole multiple of 640 x 480 and centres
 * the picture, or uses the largest 4:3 rectangle when the window is smaller.
 */
#include "platform/sdl/window_scale.h"

#include <algorithm>

namespace platform {
namespace {

constexpr int FrameWidth = 640;
constexpr int FrameHeight = 480;

int wholeScale(int width, int height) { return std::min(width / FrameWidth, height / FrameHeight); }

} // namespace

int windowScale(int usableWidth, int usableHeight) { return std::max(1, wholeScale(usableWidth, usableHeight)); }

PictureRect pictureRect(int windowWidth, int windowHeight) {
    int w = 0, h = 0;
    if (int k = wholeScale(windowWidth, windowHeight); k >= 1) {
        w = k * FrameWidth;
        h = k * FrameHeight;
    } else if (windowWidth > 0 && windowHeight > 0) {
        w = windowWidth;
        // Width decides first, then height if that is too tall: a 600 x 400 window gives 600 x
        // 450, which is too tall, so 533 x 400 at x 33.
        h = windowWidth * 3 / 4;
        if (h > windowHeight) {
            h = windowHeight;
            w = windowHeight * 4 / 3;
        }
    }
    return PictureRect{(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

} // namespace platform
