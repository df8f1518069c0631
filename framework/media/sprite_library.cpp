/*
 * Loads numbered sprites from a ".SPR" library and caches them with use counts. The constructor
 * reads the sprite count and a table of file offsets. get loads a sprite on its first request,
 * adds a cache entry indexed by number and raises the count on later requests; release and
 * releaseNumber lower it. purgeUnusedSprites deletes entries whose count is 0 and that are not
 * pinned. A single out-of-memory handler runs it over every open library's cache through a shared
 * registry.
 */
#include "framework/media/sprite_library.h"

#include <cstring>
#include <memory>

#include "framework/files/byte_order.h"
#include "framework/core/error.h"
#include "framework/files/language.h"
#include "framework/core/list.h"
#include "framework/files/lzhuf.h"
#include "framework/core/memory.h"

namespace {

// The count sits at bytes 7 and 8 of the file header, and the 4-byte offsets follow it; each
// sprite begins with a 22-byte header at its offset.
constexpr uint32_t FileHeaderSize = 9;
constexpr uint32_t SpriteHeaderSize = 22;
// LZHUF never packs better than this (a 60-byte match costs at least ten bits), so a sprite
// claiming more pixels than its packed bytes could hold is corrupt.
constexpr uint64_t MaxPackRatio = 64;

using bytes::le16;
using bytes::le32;

// The caches of every open library, in the order they were opened, and the one out-of-memory
// handler that purges them.
struct SpriteCacheRegistry {
    // caches holds pointers to the libraries' Lists, not the Lists themselves; record is the
    // handler entry and must live as long as the handler stays installed.
    List caches;
    bool handlerInstalled = false;
    OutOfMemoryHandler record{nullptr, nullptr};

    // The handler is removed before the caches it would walk are dropped.
    ~SpriteCacheRegistry() {
        if (handlerInstalled) removeOutOfMemoryHandler(&record);
        caches.clear();
    }
};

// Declared ahead so that the handler below can reach it.
SpriteCacheRegistry& registry();

// Frees from one cache at a time, oldest library first, and stops at the first cache that freed
// anything; the size argument is ignored.
bool purgeRegisteredCaches(uint32_t) {
    ListIterator it(registry().caches);
    while (it.next())
        if (purgeUnusedSprites(static_cast<List*>(it.current()))) return true;
    return false;
}

SpriteCacheRegistry& registry() {
    // Made by the first library that registers, so it outlives every library.
    static SpriteCacheRegistry instance;
    return instance;
}

// The handler is installed with the first cache and stays until the registry is destroyed.
void registerCache(List* cache) {
    SpriteCacheRegistry& r = registry();
    r.caches.append(cache);
    if (!r.handlerInstalled) {
        r.record.handler = purgeRegisteredCaches;
        addOutOfMemoryHandler(&r.record);
        r.handlerInstalled = true;
    }
}

// Moves header bits to sprite flag bits: 0x20 to 0x01, 0x01 to 0x02, 0x08 to 0x04, 0x02 to 0x08,
// 0x04 to 0x10 and 0x10 to 0x20. e.g. 0x21 becomes 0x03, and bits 0x40 and 0x80 are dropped.
uint8_t remapFlags(uint8_t header) {
    uint8_t flags = 0;
    if (header & 0x20) flags |= 0x01;
    if (header & 0x01) flags |= 0x02;
    if (header & 0x08) flags |= 0x04;
    if (header & 0x02) flags |= 0x08;
    if (header & 0x04) flags |= 0x10;
    if (header & 0x10) flags |= 0x20;
    return flags;
}

} // namespace

// A sprite with no owner library is left alone.
void Sprite::release() {
    if (owner) owner->release(this);
}

SpriteLibrary::SpriteLibrary(const char* name) {
    size_t length = strlen(name);
    // Room for the 4-character ".SPR" and its terminator beyond the name.
    fileName_ = new char[length + 5];
    setDefaultExtension(fileName_, name, ".SPR", false);
    try {
        if (!openDataFile(file_, fileName_, std::ios::in | std::ios::binary))
            throw Error::format("Couldn't open sprite library %s", dataFileLabel(fileName_).c_str());
        file_.seekg(0, std::ios::end);
        std::streamoff end = file_.tellg();
        fileSize_ = end > 0 ? uint64_t(end) : 0;
        file_.seekg(0);
        uint8_t header[FileHeaderSize];
        if (!file_.read(reinterpret_cast<char*>(header), FileHeaderSize))
            throw Error::format("Couldn't read SpriteFileHeader in %s", dataFileLabel(fileName_).c_str());
        count_ = le16(header + 7);
        // At least one slot, so a library with no sprites still has a table.
        offsets_ = new uint32_t[count_ ? count_ : 1];
        uint8_t raw[4];
        for (unsigned i = 0; i < count_; ++i) {
            if (!file_.read(reinterpret_cast<char*>(raw), 4))
                throw Error::format("Couldn't read SpriteFileHeader in %s", dataFileLabel(fileName_).c_str());
            offsets_[i] = le32(raw);
        }
        // The cache is made and registered last, once the whole header has been read.
        cache_ = new List();
        registerCache(cache_);
    } catch (...) {
        delete cache_;
        delete[] offsets_;
        delete[] fileName_;
        throw;
    }
}

SpriteLibrary::~SpriteLibrary() {
    // Every cached sprite is deleted, whatever its use count, so pointers handed out by get are
    // invalid after this.
    while (SpriteCacheEntry* entry = static_cast<SpriteCacheEntry*>(cache_->popFront())) {
        delete entry->sprite;
        delete entry;
    }
    // Unregistered before it is deleted, so the out-of-memory handler never walks a freed list.
    registry().caches.remove(cache_);
    delete cache_;
    delete[] offsets_;
    delete[] fileName_;
}

// byNumber_ stays empty until the first load, so every lookup before then misses.
SpriteCacheEntry* SpriteLibrary::find(int32_t n) const {
    return n >= 0 && size_t(n) < byNumber_.size() ? byNumber_[size_t(n)] : nullptr;
}

Sprite* SpriteLibrary::get(int32_t n) {
    if (n < 0 || n >= count_) throw Error::format("Illegal Sprite Number %d in %s", int(n), fileName_);
    if (SpriteCacheEntry* entry = find(n)) {
        // At 255 the count stops and the entry is pinned instead, so it is never purged.
        if (entry->useCount < 255)
            ++entry->useCount;
        else
            entry->pinned = true;
        return entry->sprite;
    }
    Sprite* sprite = load(n);
    // The guards free the sprite and the entry if appending or sizing the index throws; both are
    // let go only once the entry is in the cache and the index.
    std::unique_ptr<Sprite> guard(sprite);
    std::unique_ptr<SpriteCacheEntry> entry(new SpriteCacheEntry);
    entry->number = n;
    entry->sprite = sprite;
    entry->useCount = 1;
    sprite->number = n;
    // Sized to the whole library, once, on the first load.
    if (byNumber_.empty()) byNumber_.assign(count_, nullptr);
    cache_->append(entry.get());
    byNumber_[size_t(n)] = entry.release();
    return guard.release();
}

Sprite* SpriteLibrary::load(int32_t n) {
    // Clears a failed or end-of-file state left by an earlier read, which would otherwise make the
    // seek fail.
    file_.clear();
    uint8_t h[SpriteHeaderSize];
    uint64_t offset = offsets_[n];
    if (!file_.seekg(std::streamoff(offset)) || !file_.read(reinterpret_cast<char*>(h), SpriteHeaderSize))
        throw Error::format("Couldn't read SpriteHeader of %d in %s", int(n), dataFileLabel(fileName_).c_str());
    const uint8_t headerFlags = h[0];
    const uint16_t packedSize = le16(h + 2);
    const uint16_t width = le16(h + 4);
    const uint16_t height = le16(h + 6);
    // An Image holds signed 16-bit sizes.
    if (width > 0x7FFF || height > 0x7FFF)
        throw Error::format("Couldn't read SpriteHeader of %d in %s", int(n), dataFileLabel(fileName_).c_str());
    const bool compressed = headerFlags & 0x20;
    const uint64_t pixels = uint64_t(width) * height;
    // Bytes after the header. A packed sprite of 100 bytes may unpack to at most 6464 pixels; an
    // unpacked sprite needs all its pixels within these bytes.
    const uint64_t available = fileSize_ - (offset + SpriteHeaderSize);
    // Checked before anything is allocated: the data must be in the file.
    if ((compressed && (packedSize > available || pixels > packedSize * MaxPackRatio + 64)) ||
        (!compressed && pixels > available))
        throw Error::format("Couldn't read Sprite data for %d in %s", int(n), dataFileLabel(fileName_).c_str());

    // Byte 21 goes to the constructor and byte 20 to extra; bytes 2 to 7 are the sizes read above.
    std::unique_ptr<Sprite> sprite(new Sprite(width, height, h[21]));
    sprite->owner = this;
    sprite->frameWidth = le16(h + 8);
    sprite->frameHeight = le16(h + 10);
    sprite->xOffset = le16(h + 12);
    sprite->yOffset = le16(h + 14);
    sprite->hotSpotX = le16(h + 16);
    sprite->hotSpotY = le16(h + 18);
    sprite->extra = h[20];
    sprite->flags = remapFlags(headerFlags);

    bool ok;
    // The packed data is read whole into a buffer, then unpacked straight into the sprite's
    // pixels.
    if (compressed) {
        std::unique_ptr<uint8_t[]> packed(new uint8_t[packedSize ? packedSize : 1]);
        ok = bool(file_.read(reinterpret_cast<char*>(packed.get()), packedSize));
        // A stream that runs out before its picture is complete is as bad as a short read.
        if (ok && pixels) ok = lzhufDecode(packed.get(), sprite->pixels, packedSize, uint32_t(pixels));
    } else {
        // A sprite with no pixels reads nothing and succeeds.
        ok = pixels == 0 || bool(file_.read(reinterpret_cast<char*>(sprite->pixels), std::streamsize(pixels)));
    }
    if (!ok)
        throw Error::format("Couldn't read Sprite data for %d in %s", int(n), dataFileLabel(fileName_).c_str());
    return sprite.release();
}

void SpriteLibrary::release(Sprite* sprite) {
    // Only a sprite this library's cache holds: another's, or one never loaded, is ignored.
    SpriteCacheEntry* entry = sprite ? find(sprite->number) : nullptr;
    if (entry && entry->sprite == sprite && entry->useCount > 0) --entry->useCount;
}

// Lowers the count by number alone, without checking which sprite was meant; the count never goes
// below 0.
void SpriteLibrary::releaseNumber(int32_t n) {
    if (SpriteCacheEntry* entry = find(n))
        if (entry->useCount > 0) --entry->useCount;
}

// -1 when the sprite is not cached, because it was never loaded or has been purged.
int SpriteLibrary::useCount(int32_t n) const {
    SpriteCacheEntry* entry = find(n);
    return entry ? entry->useCount : -1;
}

// get and release come in pairs, so a sprite first loaded here stays cached with a count of 0 and
// can be purged.
void SpriteLibrary::draw(Viewport& viewport, Point point, int32_t n) {
    Sprite* sprite = get(n);
    viewport.drawKeyed(*sprite, point);
    release(sprite);
}

void SpriteLibrary::drawAtHotSpot(Viewport& viewport, Point point, int32_t n) {
    Sprite* sprite = get(n);
    // Puts the hot spot on the point: a hot spot of (10, 4) drawn at (100, 50) puts the sprite's
    // corner at (90, 46).
    viewport.drawKeyed(*sprite, Point(point.x - sprite->hotSpotX, point.y - sprite->hotSpotY));
    release(sprite);
}

void SpriteLibrary::drawCentred(Viewport& viewport, int32_t n) {
    Sprite* sprite = get(n);
    // Centres the frame, not the picture, then adds the offsets: a 320-wide viewport and a
    // 100-wide frame with xOffset 5 give x = 110 + 5 = 115.
    int x = (viewport.w - int(sprite->frameWidth)) / 2 + sprite->xOffset;
    int y = (viewport.h - int(sprite->frameHeight)) / 2 + sprite->yOffset;
    viewport.drawKeyed(*sprite, Point(x, y));
    release(sprite);
}

// Deletes each entry whose count is 0 and that is not pinned, and clears its index slot only if
// the slot still points at that entry; returns true if any entry was freed.
bool purgeUnusedSprites(List* cache) {
    bool purged = false;
    ListIterator it(*cache);
    while (it.next()) {
        SpriteCacheEntry* entry = static_cast<SpriteCacheEntry*>(it.current());
        if (entry->useCount != 0 || entry->pinned) continue;
        // Unlinked through the iterator before deletion, so the walk can go on.
        it.removeCurrent();
        if (Sprite* s = entry->sprite; s && s->owner && s->owner->find(s->number) == entry)
            s->owner->byNumber_[size_t(s->number)] = nullptr;
        delete entry->sprite;
        delete entry;
        purged = true;
    }
    return purged;
}
