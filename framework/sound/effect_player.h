// Sound effects: short RIFF WAVE files "sounds\<name>.wav", converted to unsigned 8-bit mono,
// kept in reference-counted caches (purged under memory pressure like the sprite cache) and
// played on eight voices, kit channels 8 to 15, chosen by priority.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/sound/sound_kit.h"

class EffectPlayer;
class List;

// Reads a WAV file (found through the data-file lookup) into the record: 8-bit mono data
// as it stands, anything else mixed down to 8-bit mono. 0 on success; -1 on any failure, the
// record then left as it was. The data is allocated with new[]; the caller owns it.
int loadWav(const char* name, KitSample* sample);
// The same from bytes in memory (the name's file already read).
int loadWavFromMemory(const uint8_t* bytes, uint32_t size, KitSample* sample);

struct EffectSample {
    EffectPlayer* owner = nullptr;
    KitSample record;

    EffectSample() = default;
    ~EffectSample() { delete[] record.data; }
    EffectSample(const EffectSample&) = delete;
    EffectSample& operator=(const EffectSample&) = delete;

    // Gives back one use of the cache entry holding the sample.
    void release();
};

struct EffectCacheEntry {
    int16_t id = 0;
    EffectSample* sample = nullptr;
    uint8_t useCount = 0;
};

class EffectPlayer {
public:
    // The table of effect names, indexed by effect id, belongs to the caller and must outlive
    // the player.
    explicit EffectPlayer(const char* const* effectNames);
    // Stops the voices that play its samples, then deletes every cached sample.
    ~EffectPlayer();
    EffectPlayer(const EffectPlayer&) = delete;
    EffectPlayer& operator=(const EffectPlayer&) = delete;

    // Volume 0..255, pan -64 (left) .. 64 (right). Nothing while the Sound switch is off or
    // before the sound system has read its set-up.
    void play(int16_t id, uint8_t volume, int pan, uint8_t priority);

    List* cache() const { return cache_; }
    EffectCacheEntry* entryFor(const EffectSample* sample) const;
    EffectCacheEntry* entryForId(int16_t id) const;

private:
    List* cache_;
    const char* const* names_;
};

constexpr int EffectVoiceCount = 8;
constexpr int EffectFirstChannel = 8;

class EffectVoices {
public:
    struct Voice {
        EffectSample* sample = nullptr;   // null: free
        uint8_t priority = 0;
    };

    // The voice used, or -1 when every voice holds a sound of higher priority (the caller's
    // use of the sample then ends).
    int start(EffectSample* sample, uint8_t volume, int pan, uint8_t priority);
    void stop(int voice);
    void stopAll();
    // Frees the voices whose sound has ended.
    void reap();
    // Stops every voice that plays a sample of the player.
    void stopPlayer(const EffectPlayer* player);

    Voice voices[EffectVoiceCount];
    uint8_t nextVoice = 0;
};

extern EffectVoices effectVoices;

// Deletes the unused entries (count 0) with their samples; true when any went.
bool purgeUnusedEffects(List* cache);
