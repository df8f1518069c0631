// How big the window opens and where the picture goes in it. The picture always fills the
// monitor's 4:3 frame: 640 x 480 at a whole scale k where the window allows it, so a 640 x 480
// mode gets k x k host pixels a pixel. A 320 x 200 mode fills the same frame as a monitor of
// the day showed it: 2k pixels across, and 2.4k down, i.e. rows of whole heights in a fixed
// five-row pattern (2, 3, 2, 3, 2 at k = 1; even from k = 5).
#pragma once

namespace platform {

struct PictureRect {
    int x, y, w, h;
};

// The window's scale when it opens: the largest k >= 1 with k*640 x k*480 within the
// display's usable area (1 on a display smaller than that).
int windowScale(int usableWidth, int usableHeight);

// Where the picture goes in a window of the given size in pixels, centred: the largest whole
// multiple of 640 x 480 that fits; in a window smaller than 640 x 480, the largest 4:3
// rectangle.
PictureRect pictureRect(int windowWidth, int windowHeight);

} // namespace platform
