/*
 * Places Viewport windows on images and lets OwnedViewport own its image. setRect keeps each
 * window inside its image or makes it empty, and the drawing primitives check this again through
 * drawable().
 */
#include "framework/graphics/viewport.h"

Viewport::Viewport(Image* image_, Box box) : image(image_) {
    if (box.w == 0)
        setRect(0, 0, 0, 0);
    else
        setRect(box.x, box.y, box.w, box.h);
}

void Viewport::setRect(int nx, int ny, int nw, int nh) {
    int iw = image ? image->width : 0;
    int ih = image ? image->height : 0;
    // A window on an empty image is empty; clamping would otherwise leave it at -1.
    if (!image || !image->pixels || iw <= 0 || ih <= 0) {
        Rect::setRect(0, 0, 0, 0);
        return;
    }
    if (nw == 0) {
        Rect::setRect(0, 0, iw, ih);
        return;
    }
    if (nx < 0) nx = 0;
    if (ny < 0) ny = 0;
    // Example: image width 100, x 120 and width 30 give x 99 and width 1.
    if (nx >= iw) nx = iw - 1;
    if (ny >= ih) ny = ih - 1;
    if (nx + nw > iw) nw = iw - nx;
    if (ny + nh > ih) nh = ih - ny;
    // A negative size would make every primitive's cut misbehave: treat it as empty.
    if (nw < 0) nw = 0;
    if (nh < 0) nh = 0;
    Rect::setRect(nx, ny, nw, nh);
}

void Viewport::drawKeyed(const KeyedImage& k, Point p) {
    if (!drawable() || !k.pixels) return;
    Box b(0, 0, k.width, k.height);
    // Converts to image coordinates, where the Rect fields lie, so clipTarget trims to the window
    // before blitKeyed clips against the image.
    Point dst(p.x + x, p.y + y);
    if (clipTarget(dst, b) < 0) return;
    Image::blitKeyed(*image, k, dst, b);
}

OwnedViewport::OwnedViewport() {
    image = new Image();
    Rect::setRect(0, 0, 0, 0);
}

OwnedViewport::OwnedViewport(Point size) {
    image = new Image(size.x, size.y);
    setRect(0, 0, 0, 0);
}

OwnedViewport::~OwnedViewport() {
    delete image;
}

void OwnedViewport::resize(Point size) {
    if (image)
        image->resize(size.x, size.y);
    else
        image = new Image(size.x, size.y);
    // A width of 0 makes setRect cover the whole new image.
    setRect(0, 0, 0, 0);
}
