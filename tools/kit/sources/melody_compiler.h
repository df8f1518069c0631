// Songs as text (data/music/*.txt) compiled into modules, with instruments synthesised here.
//
// A song source, one directive a line ("#" starts a comment):
//   title TEXT            the module's title
//   tempo Q               quarter notes a minute
//   bar N                 sixteenths a bar (8 for 2/4, 16 for 4/4, 12 for 6/8 and 3/4)
//   beat N                sixteenths a beat (4, or 6 in 6/8)
//   pickup N              sixteenths before the first full bar
//   melody INSTR VOL PAN  a part written out in notes on the lines that follow
//   counter INSTR VOL PAN another written part
//   chords                chord lines follow: "| G | C G | D7 |", one bar between bars, a bar
//                         split evenly between the chords in it ("-" holds the last chord)
//   bass INSTR VOL PAN    roots and fifths of the chords
//   harmony INSTR VOL PAN the chords' third and fifth held, on two channels
//   drums STYLE VOL       march or waltz, bass drum and snare drum by the bar
// Notes: a letter a-g, then "#" or "b", then the octave (4 holds middle C), or "r" for a
// rest; ":N" gives the length in sixteenths (else the last one given). "|" checks that a
// bar is full.
// Instruments: fife, brass, strings, bass, snare, bassdrum.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/kit/files/module_writer.h"

namespace kit {

// The instrument by name; throws std::runtime_error for an unknown one.
ModuleInstrument synthInstrument(const std::string& name);

// Throws std::runtime_error naming the line of a fault.
Module compileMelody(const std::string& source);

} // namespace kit
