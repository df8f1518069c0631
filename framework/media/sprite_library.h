// Sprite libraries (".SPR"): numbered pictures read on first use and held in a use-counted
// cache. Sprites nobody holds stay cached until memory runs short, when the out-of-memory
// handler of all libraries drops them.
#pragma once
#include <cstdint>
#include <fstream>
#include <vector>

#include "framework/graphics/image.h"
#include "framework/graphics/rect.h"
#include "framework/graphics/viewport.h"

class List;
class SpriteLibrary;

class Sprite : public KeyedImage {
public:
    Sprite(int w, int h, uint8_t key) : KeyedImage(w, h, key) {}

    SpriteLibrary* owner = nullptr;
    uint16_t frameWidth = 0;
    uint16_t frameHeight = 0;
    uint16_t xOffset = 0;
    uint16_t yOffset = 0;
    uint16_t hotSpotX = 0;
    uint16_t hotSpotY = 0;
    uint8_t extra = 0;
    // Bit 0 compressed; bits 1-5 the file header's flag bits 0, 3, 1, 2 and 4.
    uint8_t flags = 0;
    int32_t number = -1;   // in its library

    // Gives the sprite back to its library; it stays cached.
    void release();
};

struct SpriteCacheEntry {
    int32_t number = 0;
    Sprite* sprite = nullptr;
    uint8_t useCount = 0;
    // Set when the count reached its 255 limit: from then on the count no longer tells
    // whether anyone holds the sprite, so it is never purged.
    bool pinned = false;
};

class SpriteLibrary {
public:
    // Adds ".SPR" when the name has no extension. Throws "Couldn't open sprite library %s" or
    // "Couldn't read SpriteFileHeader in %s" with the name as passed.
    explicit SpriteLibrary(const char* name);
    ~SpriteLibrary();
    SpriteLibrary(const SpriteLibrary&) = delete;
    SpriteLibrary& operator=(const SpriteLibrary&) = delete;

    // Sprite n, held once more by the caller, who releases it.
    Sprite* get(int32_t n);
    void release(Sprite* sprite);
    void releaseNumber(int32_t n);

    // Draw colour-keyed with the picture's top-left corner at the point, at the point minus the
    // hot spot, or centred on the frame in the viewport.
    void draw(Viewport& viewport, Point point, int32_t n);
    void drawAtHotSpot(Viewport& viewport, Point point, int32_t n);
    void drawCentred(Viewport& viewport, int32_t n);

    const char* fileName() const { return fileName_; }
    uint16_t count() const { return count_; }
    List* cache() const { return cache_; }
    // The use count of a cached sprite, -1 when it is not cached.
    int useCount(int32_t n) const;

private:
    SpriteCacheEntry* find(int32_t n) const;
    Sprite* load(int32_t n);
    friend bool purgeUnusedSprites(List* cache);

    char* fileName_ = nullptr;
    std::fstream file_;
    uint64_t fileSize_ = 0;
    uint16_t count_ = 0;
    uint32_t* offsets_ = nullptr;
    List* cache_ = nullptr;
    // The cache's entries by number: a battle caches thousands, and the list is too long to
    // search at every get and release.
    std::vector<SpriteCacheEntry*> byNumber_;
};

// Deletes the entries nobody holds, with their sprites; true when any was deleted.
bool purgeUnusedSprites(List* cache);
