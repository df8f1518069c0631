// What the rows of the set-up show and what their entries are taken as. An entry that is not
// taken leaves the value as it was.
#pragma once
#include <cstdint>
#include <string>

class SoundSystem;

// The texts the rows show.
std::string portText(uint16_t port);          // "%03x": 0x220 shows as 220
std::string decimalText(unsigned value);       // IRQ, DMA and RATE
const char* qualityText(uint16_t quality);    // texts 285 (On) and 286 (Off) by bit 0

// A hexadecimal number (blanks before it and anything after it are let be) of 16 bits.
bool readPortEntry(const char* entry, uint16_t& port);
// Digits only, at most 255; an empty entry is 0. Larger values are refused rather than cut to
// their low byte.
bool readByteEntry(const char* entry, uint8_t& value);
// Digits only, read in 32 bits, within min..max inclusive.
bool readRateEntry(const char* entry, uint16_t minRate, uint16_t maxRate, uint16_t& rate);

// The question of the rate's entry box: text 283 with the card's range, when that text takes
// exactly two unsigned numbers.
std::string rateQuestion(uint16_t minRate, uint16_t maxRate);

// The card menu's answer: 1 to 9 take that card of the table; anything else changes nothing.
// True when the card changed.
bool chooseCard(SoundSystem& sound, int menuResult);

// The set-up the program starts with when "sndsetup.dat" cannot be read: the first card the
// detections find (the UltraSound, the Pro Audio Spectrum family, the Sound Blaster family),
// else none; RATE 21000 and high quality either way.
void detectSetup(SoundSystem& sound);
