#include "programs/tonecheck/sound_setup_values.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/texts/names.h"
#include "framework/files/language.h"
#include "framework/sound/sound_system.h"
#include "programs/tonecheck/sound_cards.h"

namespace {

constexpr uint16_t DetectedRate = 21000;

bool allDigits(const char* text) {
    for (const char* p = text; *p; ++p)
        if (!isdigit(uint8_t(*p))) return false;
    return true;
}

} // namespace

std::string portText(uint16_t port) {
    char text[8];
    snprintf(text, sizeof text, "%03x", unsigned(port));
    return text;
}

std::string decimalText(unsigned value) { return std::to_string(value); }

const char* qualityText(uint16_t quality) { return getString(quality & 1 ? texts::On : texts::Off); }

bool readPortEntry(const char* entry, uint16_t& port) {
    unsigned value = 0;
    char sign = 0;
    // sscanf's "%x" would take a sign and wrap a negative number round.
    if (!entry || sscanf(entry, " %c", &sign) != 1 || sign == '-' || sign == '+') return false;
    if (sscanf(entry, "%x", &value) != 1 || value > 0xFFFF) return false;
    port = uint16_t(value);
    return true;
}

bool readByteEntry(const char* entry, uint8_t& value) {
    if (!entry || !allDigits(entry) || strlen(entry) > 8) return false;
    unsigned long v = strtoul(entry, nullptr, 10);
    if (v > 255) return false;
    value = uint8_t(v);
    return true;
}

bool readRateEntry(const char* entry, uint16_t minRate, uint16_t maxRate, uint16_t& rate) {
    if (!entry || !*entry || !allDigits(entry) || strlen(entry) > 9) return false;
    uint32_t v = uint32_t(strtoul(entry, nullptr, 10));
    if (v < minRate || v > maxRate) return false;
    rate = uint16_t(v);
    return true;
}

std::string rateQuestion(uint16_t minRate, uint16_t maxRate) {
    const char* format = checkedFormat(texts::SampleRateQuestion, "%u%u", "Enter a sample rate from %u to %u:");
    char text[200];
    snprintf(text, sizeof text, format, unsigned(minRate), unsigned(maxRate));
    return text;
}

bool chooseCard(SoundSystem& sound, int menuResult) {
    if (menuResult < 1 || menuResult > SoundCardCount) return false;
    takeCardEntry(sound.setup, soundCards[menuResult - 1]);
    return true;
}

void detectSetup(SoundSystem& sound) {
    sound.setup = SoundSetup{};
    sound.setup.cardId = NoCard;
    if (detectUltraSound(&sound.setup) != 0 && detectProAudio(&sound.setup) != 0 &&
        detectBlaster(&sound.setup) != 0) {
        sound.setup = SoundSetup{};
        sound.setup.cardId = NoCard;
        setSetupName(sound.setup, getString(texts::NoSound), sizeof sound.setup.name - 1);
    }
    sound.rate = DetectedRate;
    sound.mixerOptions.options |= 1;
}
