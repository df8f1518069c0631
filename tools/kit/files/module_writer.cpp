/*
 * Builds the byte image of a music module. Each ModuleChannel gathers its own event bytes as its
 * methods are called, and at() moves its tick forward with wait events. writeModule then lays out
 * the 48-byte header, each instrument's 18-byte header followed by its samples, and each channel's
 * stream behind a 32-bit length. A channel's calls must come in time order, since at() only moves
 * forward. writeModule adds no end event, so the caller closes each stream with end().
 */
#include "tools/kit/files/module_writer.h"

#include <algorithm>
#include <stdexcept>

#include "framework/files/byte_order.h"
#include "framework/sound/sound_kit.h"

namespace kit {

void ModuleChannel::at(uint32_t tick) {
    // A gap longer than 65535 ticks is split: a gap of 70000 ticks gives a long wait of 65535 and
    // then one of 4465. A tick at or before now_ writes nothing.
    while (tick > now_) {
        uint32_t step = std::min<uint32_t>(tick - now_, 65535);
        // Gaps of 1 to 255 ticks take the two-byte short wait. Longer ones take the three-byte
        // long wait with a little-endian count, so a gap of 300 becomes a long wait of 300.
        if (step <= 255) {
            events_.push_back(AmfWaitEvent);
            events_.push_back(uint8_t(step));
        } else {
            events_.push_back(AmfLongWaitEvent);
            bytes::appendLe16(events_, step);
        }
        now_ += step;
    }
}

void ModuleChannel::instrument(uint8_t index) {
    events_.push_back(AmfInstrumentEvent);
    events_.push_back(index);
}

void ModuleChannel::volume(uint8_t v) {
    events_.push_back(AmfVolumeEvent);
    events_.push_back(v);
}

void ModuleChannel::pan(int p) {
    events_.push_back(AmfPanEvent);
    // Pans out of range are clamped, and a negative pan is stored as its two's-complement byte, so
    // -64 becomes 0xC0.
    events_.push_back(uint8_t(int8_t(std::clamp(p, KitPanLeft, KitPanRight))));
}

// Only the low seven bits are kept, so 200 is written as 72.
void ModuleChannel::note(uint8_t n) { events_.push_back(uint8_t(n & 0x7F)); }
void ModuleChannel::noteOff() { events_.push_back(AmfNoteOffEvent); }
void ModuleChannel::end() { events_.push_back(AmfEndEvent); }

std::vector<uint8_t> writeModule(const Module& m) {
    if (m.instruments.size() > 64) throw std::runtime_error("more than 64 instruments");
    if (m.channels.empty() || m.channels.size() > size_t(AmfMaxChannels))
        throw std::runtime_error("a module has 1 to 32 channels");
    std::vector<uint8_t> out = {'A', 'M', 'F', 1};
    // The title fills exactly 32 bytes. It is cut when longer and zero-padded when shorter, and it
    // has no terminator when it has 32 or more characters.
    for (size_t i = 0; i < 32; ++i) out.push_back(i < m.title.size() ? uint8_t(m.title[i]) : 0);
    out.push_back(uint8_t(m.instruments.size()));    // 36
    out.insert(out.end(), 4, 0);                     // 37-40
    out.push_back(uint8_t(m.channels.size()));       // 41: the channel count
    bytes::appendLe32(out, m.lengthTicks);           // 42
    out.insert(out.end(), 2, 0);                     // 46-47
    for (const ModuleInstrument& in : m.instruments) {
        // Instruments are checked while they are written, so a bad one throws after earlier ones
        // are already in out, and the throw discards the whole image.
        if (in.samples.empty() || in.baseRate == 0) throw std::runtime_error("empty instrument");
        // The sample length comes first, then the loop fields, the rate, the three envelope bytes
        // and a zero pad byte: 18 bytes before the samples.
        bytes::appendLe32(out, uint32_t(in.samples.size()));
        bytes::appendLe32(out, in.loopStart);
        bytes::appendLe32(out, in.loopLength);
        bytes::appendLe16(out, in.baseRate);
        out.push_back(in.volume);
        out.push_back(in.decay);
        out.push_back(in.release);
        out.push_back(0);
        out.insert(out.end(), in.samples.begin(), in.samples.end());
    }
    for (const ModuleChannel& c : m.channels) {
        bytes::appendLe32(out, uint32_t(c.events().size()));
        out.insert(out.end(), c.events().begin(), c.events().end());
    }
    return out;
}

} // namespace kit
