/*
 * Loads sound effects from WAV files, reduces them to unsigned 8-bit mono, caches them per player
 * and plays them on the shared effect voices. Each cache entry's use count is raised by play and
 * lowered through EffectSample::release. The voices call that release when a sound is refused,
 * replaced, stopped or reaped. Entries at zero are deleted by purgeUnusedEffects. Every player's
 * cache joins one registry, whose out-of-memory handler purges the caches in registration order.
 */
#include "framework/sound/effect_player.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/files/byte_order.h"
#include "framework/files/language.h"
#include "framework/core/list.h"
#include "framework/core/memory.h"
#include "framework/sound/sound_options.h"
#include "framework/sound/sound_system.h"
#include "platform/host_paths.h"

// The one voice set on which every player starts its sounds.
EffectVoices effectVoices;

namespace {

using bytes::le32;
using bytes::le16;

// The fields of "fmt " we read; anything beyond its first 16 bytes is skipped.
constexpr uint32_t FormatRecordSize = 16;
// No effect is this long; a bigger size is a damaged file, not an allocation to try.
constexpr uint32_t MaxWavFileSize = 64u << 20;

// The caches of every player, in registration order, and the one handler that purges them.
struct EffectCacheRegistry {
    List caches;
    bool handlerInstalled = false;
    OutOfMemoryHandler record{nullptr, nullptr};

    // Runs at static destruction; the handler is removed before the list goes, so the memory
    // manager no longer refers to this object.
    ~EffectCacheRegistry() {
        if (handlerInstalled) removeOutOfMemoryHandler(&record);
        caches.clear();
    }
};

// Declared ahead so the handler below can reach the registry defined after it.
EffectCacheRegistry& registry();

// Returns true at the first cache that deleted an entry, leaving later caches untouched; false
// when no registered cache held an unused entry. The size argument is not used.
bool purgeRegisteredCaches(uint32_t) {
    ListIterator it(registry().caches);
    while (it.next())
        if (purgeUnusedEffects(static_cast<List*>(it.current()))) return true;
    return false;
}

// A function-local static, built on first use, so a player constructed during static
// initialisation still finds it.
EffectCacheRegistry& registry() {
    static EffectCacheRegistry instance;
    return instance;
}

// The handler is installed once, with the first cache, and stays until the registry is destroyed.
void registerCache(List* cache) {
    EffectCacheRegistry& r = registry();
    r.caches.append(cache);
    if (!r.handlerInstalled) {
        r.record.handler = purgeRegisteredCaches;
        addOutOfMemoryHandler(&r.record);
        r.handlerInstalled = true;
    }
}

bool idIs(const uint8_t* p, const char* id) { return memcmp(p, id, 4) == 0; }

} // namespace

// --- WAV ---------------------------------------------------------------------------------------

int loadWavFromMemory(const uint8_t* bytes, uint32_t size, KitSample* sample) {
    if (!bytes || !sample) return -1;
    uint32_t at = 0;
    // Hands out the next n bytes, or null when fewer remain; comparing size - at with n cannot
    // overflow, since at never exceeds size.
    auto take = [&](uint32_t n) -> const uint8_t* {
        if (size - at < n) return nullptr;
        const uint8_t* p = bytes + at;
        at += n;
        return p;
    };
    const uint8_t* p = take(8);
    if (!p || !idIs(p, "RIFF")) return -1;
    if (!(p = take(4)) || !idIs(p, "WAVE")) return -1;
    if (!(p = take(8)) || !idIs(p, "fmt ")) return -1;
    // The chunk may be shorter or longer than 16 bytes: with 14 only 14 are copied and the rest of
    // fmt stays zero; with 18 the first 16 are copied and 2 are skipped.
    const uint32_t fmtSize = le32(p + 4);
    uint8_t fmt[FormatRecordSize] = {};
    const uint32_t kept = fmtSize < FormatRecordSize ? fmtSize : FormatRecordSize;
    if (!(p = take(kept))) return -1;
    memcpy(fmt, p, kept);
    if (!take(fmtSize - kept)) return -1;
    // The data chunk must follow fmt directly; any other chunk between them fails the load.
    if (!(p = take(8)) || !idIs(p, "data")) return -1;
    const uint32_t dataSize = le32(p + 4);
    const uint8_t* data = take(dataSize);
    if (!data) return -1;

    // fmt holds the rate at 4, the byte rate at 8, the block alignment at 12 and the bits per
    // sample at 14, all little-endian.
    const uint32_t rate = le32(fmt + 4);
    const uint32_t bytesPerSecond = le32(fmt + 8);
    const uint16_t blockAlign = le16(fmt + 12);
    const uint16_t bits = le16(fmt + 14);
    // Only 8- and 16-bit samples are defined below; the rest cannot be converted.
    if (rate == 0 || (bits != 8 && bits != 16)) return -1;

    uint8_t* out = nullptr;
    uint32_t length = 0;
    // One byte per frame means 8-bit mono, copied as it stands; an empty chunk still gets a
    // one-byte buffer.
    if (blockAlign == 1) {
        out = new uint8_t[dataSize ? dataSize : 1];
        memcpy(out, data, dataSize);
        length = dataSize;
    } else {
        // The frame size comes from the byte rate over the sample rate: 22050 Hz 16-bit stereo
        // gives 88200 / 22050 = 4 bytes, two values of 2 bytes.
        const uint32_t bytesPerFrame = bytesPerSecond / rate;
        const uint32_t valueBytes = bits / 8;
        if (bytesPerFrame == 0 || bytesPerFrame < valueBytes) return -1;
        const uint32_t frames = dataSize / bytesPerFrame;
        const uint32_t values = bytesPerFrame / valueBytes;
        out = new uint8_t[frames ? frames : 1];
        for (uint32_t f = 0; f < frames; ++f) {
            const uint8_t* frame = data + size_t(f) * bytesPerFrame;
            uint32_t g = 0;
            // Each value is made unsigned (16-bit by adding 32768) and folded into g. For a 16-bit
            // frame of 1000 and -1000: g = 33768, then (31768 + 33768) / 2 = 32768, and 32768 /
            // 256 stores 128.
            for (uint32_t i = 1; i <= values; ++i) {
                const uint8_t* v = frame + size_t(i - 1) * valueBytes;
                uint32_t x = bits == 16 ? uint32_t(int32_t(int16_t(le16(v))) + 32768) : v[0];
                g = (x + g) / i;
            }
            // 16-bit results keep their high byte; 8-bit WAV values are already unsigned.
            out[f] = uint8_t(bits == 16 ? g / 256 : g);
        }
        length = frames;
    }
    // Every failure above returns before this point, so the record changes only on success; its
    // old data is freed here.
    delete[] sample->data;
    sample->data = out;
    sample->length = length;
    memset(sample->reserved, 0, sizeof sample->reserved);
    sample->rate = uint16_t(rate);
    return 0;
}

int loadWav(const char* name, KitSample* sample) {
    if (!name || !sample) return -1;
    // The file is read whole, in 8 KiB pieces, before anything is parsed.
    FILE* f = platform::openFile(resolveDataFile(name), "rb");
    if (!f) return -1;
    std::vector<uint8_t> bytes;
    uint8_t buffer[8192];
    size_t n;
    bool tooBig = false;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        // Reading stops once past the limit instead of holding a larger file.
        if (bytes.size() > MaxWavFileSize) {
            tooBig = true;
            break;
        }
    }
    const bool failed = ferror(f) != 0 || tooBig;
    fclose(f);
    if (failed) return -1;
    // The size fits in 32 bits: the buffer holds at most the limit plus one piece.
    return loadWavFromMemory(bytes.data(), uint32_t(bytes.size()), sample);
}

// --- cache -------------------------------------------------------------------------------------

void EffectSample::release() {
    // Without an owner there is no cache entry to give the use back to.
    if (!owner) return;
    EffectCacheEntry* entry = owner->entryFor(this);
    // Kept from going below zero, so extra releases do not wrap the count.
    if (entry && entry->useCount > 0) --entry->useCount;
}

EffectPlayer::EffectPlayer(const char* const* effectNames) : cache_(new List), names_(effectNames) {
    registerCache(cache_);
}

EffectPlayer::~EffectPlayer() {
    // A voice still playing one of ours would read freed data.
    effectVoices.stopPlayer(this);
    // Every entry goes, held or not; the voices were stopped above, so none still plays a sample.
    ListIterator it(*cache_);
    while (it.next()) {
        auto* entry = static_cast<EffectCacheEntry*>(it.current());
        delete entry->sample;
        delete entry;
    }
    // Unregistered before the list is deleted, so the out-of-memory handler never walks it
    // afterwards.
    registry().caches.remove(cache_);
    delete cache_;
}

// Linear searches of the cache list: entryFor matches by sample address, entryForId by effect id.
EffectCacheEntry* EffectPlayer::entryFor(const EffectSample* sample) const {
    ListIterator it(*cache_);
    while (it.next()) {
        auto* entry = static_cast<EffectCacheEntry*>(it.current());
        if (entry->sample == sample) return entry;
    }
    return nullptr;
}

EffectCacheEntry* EffectPlayer::entryForId(int16_t id) const {
    ListIterator it(*cache_);
    while (it.next()) {
        auto* entry = static_cast<EffectCacheEntry*>(it.current());
        if (entry->id == id) return entry;
    }
    return nullptr;
}

// A cached effect gains a use and is started. An uncached one is loaded, cached with count 1 and
// started. The voices give the use back when they refuse the sound or when it stops.
void EffectPlayer::play(int16_t id, uint8_t volume, int pan, uint8_t priority) {
    if (!soundSwitchOn() || soundSystem.setup.cardId == NoSetupRead) return;
    if (EffectCacheEntry* entry = entryForId(id)) {
        // Capped at 255 so the 8-bit count does not wrap.
        if (entry->useCount < 255) ++entry->useCount;
        effectVoices.start(entry->sample, volume, pan, priority);
        return;
    }
    if (id < 0 || !names_) return;
    // Every entry up to id is checked, so an id past the table's end returns before names_[id] is
    // read: with three names, id 5 stops at index 3.
    for (int16_t i = 0; i <= id; ++i)
        if (!names_[i]) return;   // past the end of the null-terminated table
    // Owned by the unique_ptr until the cache entry takes it over.
    std::unique_ptr<EffectSample> sample(new EffectSample);
    sample->owner = this;
    char name[160];
    // A name "cannon" gives "sounds\cannon.wav"; snprintf cuts a longer path to 159 characters.
    snprintf(name, sizeof name, "sounds\\%s.wav", names_[id]);
    loadWav(name, &sample->record);   // a file that fails leaves an empty sample
    // In the cache before the voice is asked, so that a refusal gives its use back.
    auto* entry = new EffectCacheEntry{id, sample.release(), 1};
    cache_->append(entry);
    effectVoices.start(entry->sample, volume, pan, priority);
}

// A count of zero means no voice holds the sample. Removing through the iterator keeps the walk
// valid while entries are deleted.
bool purgeUnusedEffects(List* cache) {
    bool purged = false;
    ListIterator it(*cache);
    while (it.next()) {
        auto* entry = static_cast<EffectCacheEntry*>(it.current());
        if (entry->useCount != 0) continue;
        it.removeCurrent();
        delete entry->sample;
        delete entry;
        purged = true;
    }
    return purged;
}

// --- voices ------------------------------------------------------------------------------------

int EffectVoices::start(EffectSample* sample, uint8_t volume, int pan, uint8_t priority) {
    // Searches round-robin from nextVoice and takes the first voice that is free or whose priority
    // is no higher than the new one, so equal priority replaces. For example, nextVoice is 6,
    // voices 6 and 7 hold priority 9, voice 0 holds 3, and the new sound has 5: voice 0 is chosen,
    // and nextVoice becomes 1.
    int chosen = -1;
    for (int k = 0; k < EffectVoiceCount; ++k) {
        int v = (nextVoice + k) % EffectVoiceCount;
        if (!voices[v].sample || voices[v].priority <= priority) {
            chosen = v;
            break;
        }
    }
    if (chosen < 0) {
        sample->release();
        return -1;
    }
    // Stopping the old sound first gives its sample's use back to its own cache.
    if (voices[chosen].sample) stop(chosen);
    nextVoice = uint8_t((chosen + 1) % EffectVoiceCount);
    voices[chosen].sample = sample;
    voices[chosen].priority = priority;
    // Voice v plays on kit channel v + EffectFirstChannel: voice 0 on 8, voice 7 on 15.
    const int channel = chosen + EffectFirstChannel;
    chanSetSample(channel, &sample->record);
    // chanPlay reads the sample chanSetSample gave the channel, so that call must come first.
    chanPrepare(0, sample->record.data, sample->record.data, sample->record.length);
    chanPlay(channel, sample->record.rate, volume);
    chanPan(channel, pan);
    return chosen;
}

void EffectVoices::stop(int voice) {
    // Out-of-range and free voices are ignored, so a repeated stop does nothing more.
    if (voice < 0 || voice >= EffectVoiceCount || !voices[voice].sample) return;
    EffectSample* sample = voices[voice].sample;
    chanStop(voice + EffectFirstChannel);
    // The kit forgets the record on every channel before the use is given back; a purge may delete
    // the sample once its count reaches zero.
    chanRelease(0, &sample->record);
    voices[voice].sample = nullptr;
    sample->release();
}

void EffectVoices::stopAll() {
    for (int v = 0; v < EffectVoiceCount; ++v) stop(v);
}

// A clear bit 0 from chanStatus means the channel has finished; stopping the voice frees it and
// gives the sample's use back.
void EffectVoices::reap() {
    for (int v = 0; v < EffectVoiceCount; ++v)
        if (voices[v].sample && (chanStatus(v + EffectFirstChannel) & 1) == 0) stop(v);
}

// Matches by the sample's owner, so the voices of other players keep playing.
void EffectVoices::stopPlayer(const EffectPlayer* player) {
    for (int v = 0; v < EffectVoiceCount; ++v)
        if (voices[v].sample && voices[v].sample->owner == player) stop(v);
}
