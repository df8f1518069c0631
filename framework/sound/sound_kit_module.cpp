// The module loader and the module player.
//
// Module file (little-endian):
//   header, 48 bytes: "AMF" and format version 1; title (32 bytes, NUL-padded); offset 36
//   instrument count (0..64); 37-40 reserved; 41 channel count (1..32); 42 u32 length of the
//   song in player ticks; 46-47 reserved.
//   per instrument: u32 length, u32 loop start, u32 loop length (0: one shot), u16 the rate at
//   which the sample sounds middle C, u8 volume, u8 decay, u8 release, u8 reserved; then the
//   unsigned 8-bit samples.
//   per channel: u32 length of its event stream, then the events (sound_kit.h).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/files/byte_order.h"
#include "framework/sound/sound_kit.h"
#include "platform/host_paths.h"
#include "platform/devices/sound_device.h"
#include "platform/timer_service.h"

namespace {

constexpr uint8_t AmfVersion = 1;
constexpr int MaxInstruments = 64;
constexpr uint32_t InstrumentHeaderSize = 18;

using bytes::le32;
using bytes::le16;

bool validStream(const uint8_t* p, uint32_t length, int instruments) {
    uint32_t i = 0;
    while (i < length) {
        uint8_t op = p[i++];
        uint32_t operands = 0;
        if (op < 0x80) {
            if (instruments == 0) return false;
        } else {
            switch (op) {
            case AmfInstrumentEvent:
                if (i >= length || p[i] >= instruments) return false;
                operands = 1;
                break;
            case AmfVolumeEvent:
            case AmfWaitEvent: operands = 1; break;
            case AmfPanEvent:
                if (i >= length || int8_t(p[i]) < KitPanLeft || int8_t(p[i]) > KitPanRight) return false;
                operands = 1;
                break;
            case AmfLongWaitEvent: operands = 2; break;
            case AmfNoteOffEvent:
            case AmfEndEvent: break;
            default: return false;
            }
        }
        if (operands > length - i) return false;
        i += operands;
    }
    return true;
}

struct PlayerChannel {
    uint32_t position = 0;
    uint32_t wait = 0;
    uint8_t instrument = 0;
    uint8_t volume = 255;
    uint32_t level = 0;          // envelope, 0..65536
    uint32_t releaseStep = 0;
    bool releasing = false;
    bool sounding = false;
    bool ended = false;
};

struct PlayerState {
    bool initialised = false;
    AmfModule* module = nullptr;
    bool playing = false;
    bool looping = false;
    PlayerChannel channels[AmfMaxChannels];
};

PlayerState& player() {
    // Never destroyed: the static sound system stops the player at exit.
    static PlayerState* s = new PlayerState;
    return *s;
}

void restartChannels(const AmfModule* m) {
    PlayerState& s = player();
    for (int c = 0; c < m->channelCount; ++c) {
        s.channels[c] = PlayerChannel{};
        kitMixer().stop(c);
        kitMixer().setPan(c, 0);
    }
}

uint32_t noteRate(uint16_t baseRate, int note) {
    double rate = baseRate * std::pow(2.0, (note - 60) / 12.0);
    return rate < 1 ? 1 : rate > 1000000 ? 1000000 : uint32_t(rate + 0.5);
}

void stopKitChannels(const AmfModule* m) {
    KitMixer& mixer = kitMixer();
    for (int c = 0; c < m->channelCount; ++c) mixer.stop(c);
}

void updateVolume(const AmfModule* m, int c, PlayerChannel& ch) {
    const AmfInstrument& inst = m->instruments[ch.instrument];
    uint32_t v = uint32_t(ch.volume) * inst.volume / 255 * ch.level >> 16;
    kitMixer().setVolume(c, uint8_t(std::min<uint32_t>(v, 255)));
}

// Runs the channel's events that are due; false when its stream has ended.
void runEvents(const AmfModule* m, int c, PlayerChannel& ch) {
    KitMixer& mixer = kitMixer();
    const AmfChannelStream& stream = m->channels[c];
    const uint8_t* p = m->bytes + stream.offset;
    while (!ch.ended && ch.wait == 0) {
        if (ch.position >= stream.length) {
            ch.ended = true;
            break;
        }
        uint8_t op = p[ch.position++];
        if (op < 0x80) {
            const AmfInstrument& inst = m->instruments[ch.instrument];
            mixer.start(c, m->bytes + inst.dataOffset, inst.length, inst.loopStart, inst.loopLength,
                        noteRate(inst.baseRate, op), 0);
            ch.level = 65536;
            ch.releasing = false;
            ch.sounding = true;
            updateVolume(m, c, ch);
            continue;
        }
        switch (op) {
        case AmfInstrumentEvent: ch.instrument = p[ch.position++]; break;
        case AmfVolumeEvent: ch.volume = p[ch.position++]; break;
        case AmfPanEvent: mixer.setPan(c, int8_t(p[ch.position++])); break;
        case AmfNoteOffEvent: {
            uint8_t release = m->instruments[ch.instrument].release;
            if (!ch.sounding) break;
            if (release == 0) {
                mixer.stop(c);
                ch.sounding = false;
            } else {
                ch.releasing = true;
                ch.releaseStep = ch.level / release + 1;
            }
            break;
        }
        case AmfWaitEvent: ch.wait = p[ch.position++]; break;
        case AmfLongWaitEvent:
            ch.wait = le16(p + ch.position);
            ch.position += 2;
            break;
        case AmfEndEvent: ch.ended = true; break;
        }
    }
}

} // namespace

AmfModule* amfLoadFromMemory(const uint8_t* bytes, uint32_t size) {
    if (!bytes || size < AmfHeaderSize || size > AmfMaxFileSize) return nullptr;
    if (memcmp(bytes, "AMF", 3) != 0 || bytes[3] != AmfVersion) return nullptr;
    const int instruments = bytes[36];
    const int channels = bytes[AmfChannelCountOffset];
    if (instruments > MaxInstruments || channels < 1 || channels > AmfMaxChannels) return nullptr;

    std::unique_ptr<AmfInstrument[]> inst(new AmfInstrument[size_t(instruments) + 1]);
    std::unique_ptr<AmfChannelStream[]> streams(new AmfChannelStream[size_t(channels)]);
    uint32_t at = AmfHeaderSize;
    for (int i = 0; i < instruments; ++i) {
        if (size - at < InstrumentHeaderSize) return nullptr;
        const uint8_t* h = bytes + at;
        AmfInstrument& in = inst[size_t(i)];
        in.length = le32(h);
        in.loopStart = le32(h + 4);
        in.loopLength = le32(h + 8);
        in.baseRate = le16(h + 12);
        in.volume = h[14];
        in.decay = h[15];
        in.release = h[16];
        at += InstrumentHeaderSize;
        if (in.length == 0 || in.length > size - at || in.baseRate == 0) return nullptr;
        if (uint64_t(in.loopStart) + in.loopLength > in.length) return nullptr;
        in.dataOffset = at;
        at += in.length;
    }
    for (int c = 0; c < channels; ++c) {
        if (size - at < 4) return nullptr;
        uint32_t length = le32(bytes + at);
        at += 4;
        if (length > size - at) return nullptr;
        if (!validStream(bytes + at, length, instruments)) return nullptr;
        streams[size_t(c)] = {at, length};
        at += length;
    }

    auto* m = new AmfModule;
    m->bytes = new uint8_t[size];
    memcpy(m->bytes, bytes, size);
    m->size = size;
    m->instrumentCount = uint8_t(instruments);
    m->channelCount = uint8_t(channels);
    m->lengthTicks = le32(bytes + 42);
    m->instruments = inst.release();
    m->channels = streams.release();
    return m;
}

AmfModule* amfLoad(const char* path, int) {
    if (!path) return nullptr;
    FILE* f = platform::openFile(path, "rb");
    if (!f) return nullptr;
    std::vector<uint8_t> data;
    uint8_t buffer[8192];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
        data.insert(data.end(), buffer, buffer + n);
        if (data.size() > AmfMaxFileSize) break;
    }
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed || data.size() > AmfMaxFileSize) return nullptr;
    return amfLoadFromMemory(data.data(), uint32_t(data.size()));
}

void amfFree(AmfModule* module) {
    if (!module) return;
    if (player().module == module) ampStop();   // the mixer must not read freed samples
    delete[] module->bytes;
    delete[] module->instruments;
    delete[] module->channels;
    delete module;
}

int ampInit(int) {
    if (!kitLayerReady()) return -1;
    player().initialised = true;
    return 0;
}

void ampClose() {
    ampStop();
    player().initialised = false;
    // A later start adds the routine again; one tick routine only.
    platform::timerRemoveRoutine(ampTick);
}

void ampPlay(AmfModule* module, int flags) {
    PlayerState& s = player();
    if (!s.initialised || !module) return;
    ampStop();
    platform::AudioLockGuard lock;
    s.module = module;
    s.looping = (flags & AmpLoop) != 0;
    restartChannels(module);
    s.playing = true;
}

void ampStop() {
    PlayerState& s = player();
    if (!s.module) return;
    platform::AudioLockGuard lock;
    stopKitChannels(s.module);
    s.module = nullptr;
    s.playing = false;
}

int ampStatus() { return player().playing ? 1 : 0; }

void ampTick() {
    PlayerState& s = player();
    if (!s.playing || !s.module) return;
    const AmfModule* m = s.module;
    platform::AudioLockGuard lock;
    bool anyLeft = false;
    for (int c = 0; c < m->channelCount; ++c) {
        PlayerChannel& ch = s.channels[c];
        if (ch.wait > 0) --ch.wait;
        runEvents(m, c, ch);
        if (ch.sounding) {
            const AmfInstrument& inst = m->instruments[ch.instrument];
            if (ch.releasing) {
                ch.level = ch.level > ch.releaseStep ? ch.level - ch.releaseStep : 0;
            } else if (inst.decay) {
                ch.level -= ch.level * inst.decay >> 8;
            }
            if (ch.level == 0 || !kitMixer().playing(c)) {
                kitMixer().stop(c);
                ch.sounding = false;
            } else {
                updateVolume(m, c, ch);
            }
        }
        if (!ch.ended) anyLeft = true;
    }
    if (!anyLeft) {
        if (s.looping) {
            restartChannels(m);
            return;
        }
        stopKitChannels(m);
        s.module = nullptr;
        s.playing = false;
    }
}
