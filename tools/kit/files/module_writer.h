// Our music module format (read by amfLoad): a 48-byte header with the channel count at byte
// 41, the instruments with their 8-bit samples, and one event stream per channel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct ModuleInstrument {
    std::vector<uint8_t> samples;   // unsigned 8-bit mono
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;        // 0: plays once
    uint16_t baseRate = 11025;      // the rate at which the sample sounds middle C (note 60)
    uint8_t volume = 255;
    uint8_t decay = 0;              // envelope lost each player tick while held, in 256ths
    uint8_t release = 0;            // ticks of fade after a note off
};

// One channel's events, written in time order. Times are player ticks (100 a second).
class ModuleChannel {
public:
    // Moves the channel to the tick (never backwards) with wait events.
    void at(uint32_t tick);
    void instrument(uint8_t index);
    void volume(uint8_t v);
    void pan(int p);                // -64..64
    void note(uint8_t n);           // 0..127, 60 middle C
    void noteOff();
    void end();

    uint32_t now() const { return now_; }
    const std::vector<uint8_t>& events() const { return events_; }

private:
    std::vector<uint8_t> events_;
    uint32_t now_ = 0;
};

struct Module {
    std::string title;
    std::vector<ModuleInstrument> instruments;
    std::vector<ModuleChannel> channels;
    uint32_t lengthTicks = 0;
};

std::vector<uint8_t> writeModule(const Module& module);

} // namespace kit
