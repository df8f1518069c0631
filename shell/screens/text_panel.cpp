/*
 * Draws the framed text panel and the side panel's tiled backdrop onto viewports, then marks the
 * drawn area dirty on the current screen. Sprites are borrowed from the game's sprite library
 * through a scoped holder, so each is released when its drawing is done.
 */
#include "shell/screens/text_panel.h"

#include "framework/display/screen.h"
#include "framework/media/sprite_library.h"
#include "shell/options/game_options.h"
#include "data/art/game.h"

namespace {

constexpr int PanelFont = 6;
constexpr uint8_t PanelInk = 240;
constexpr uint8_t PanelGround = 29;
constexpr uint8_t PanelLight = 31;
constexpr uint8_t PanelDark = 80;

void invalidateViewport(const Viewport& v) {
    if (currentScreen && v.w > 0 && v.h > 0) currentScreen->invalidate(Box(v.x, v.y, v.w, v.h));
}

// A sprite of "art\game", given back when the holder goes.
class HeldSprite {
public:
    HeldSprite(SpriteLibrary* library, int number) : library_(library), sprite_(library->get(number)) {}
    ~HeldSprite() { library_->release(sprite_); }
    HeldSprite(const HeldSprite&) = delete;
    HeldSprite& operator=(const HeldSprite&) = delete;
    Sprite* operator->() const { return sprite_; }
    Sprite& operator*() const { return *sprite_; }

private:
    SpriteLibrary* library_;
    Sprite* sprite_;
};

} // namespace

// Members initialise in declaration order, and viewport is declared before style, so the style
// receives the address of an already built viewport.
TextPanel::TextPanel(Image* image, Box rect) : viewport(image, rect), style(&viewport, PanelFont) {}

void TextPanel::show(const char* text) {
    style.flags = TextTransparent | TextCentreLines | TextCentreBlock;
    style.colour = PanelInk;
    viewport.clear(PanelGround);
    // The frame stands one pixel inside the right and bottom edges.
    viewport.bevel(0, 0, viewport.w - 1, viewport.h - 1, PanelLight, PanelDark);
    if (text) style.drawText(text);
    invalidateViewport(viewport);
}

void drawSidePanelBackdrop(Viewport& v) {
    SpriteLibrary* sprites = gameOptions ? gameOptions->gameSprites : nullptr;
    if (!sprites) return;
    {
        HeldSprite tile(sprites, gameOptions->ownSide == 1 ? gamesprite::UnionBackdrop : gamesprite::ConfederateBackdrop);
        v.tile(*tile);
    }
    {
        HeldSprite emblem(sprites, gamesprite::Emblem);
        // The frame is centred and the sprite's own x offset is added: a 160-wide viewport and a
        // 100-wide frame with offset 4 give x = 30 + 4 = 34.
        int x = (v.w - int(emblem->frameWidth)) / 2 + int(emblem->xOffset);
        v.drawKeyed(*emblem, Point(x, SidePanelEmblemTop));
    }
    invalidateViewport(v);
}
