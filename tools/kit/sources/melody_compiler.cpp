/*
 * Compiles a song text into a Module. compileMelody reads the directives line by line into a Song,
 * which holds the settings, the parts and the numbered note and chord lines, and checks that a bar
 * holds whole beats. It then runs Builder(song).build(), which lays each part onto one or more
 * channels. Written parts come from their own notes. Bass, harmony and drums are generated from
 * the chord spans that spans() derives once from the chord lines. The Builder shares one Module, a
 * name-to-slot map so each instrument is synthesised once, and end_, the latest tick reached,
 * which becomes the module length.
 */
#include "tools/kit/sources/melody_compiler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>

namespace kit {
namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double MiddleC = 261.6256;
constexpr uint32_t DrumRate = 11025;

// Maps -1..1 to unsigned 8-bit around 128 with an amplitude of 110, so full scale spans 18..238;
// for example 0.5 gives 128 + 55 = 183. Values outside -1..1 are clamped first.
uint8_t toSample(double v) {
    long s = std::lround(128 + std::clamp(v, -1.0, 1.0) * 110);
    return uint8_t(std::clamp(s, 0L, 255L));
}

// A sustained instrument: `attack` cycles rising, then `loop` cycles that repeat. The cycle
// holds `period` samples, so middle C sounds at period x 261.6 Hz.
ModuleInstrument tone(const std::vector<double>& harmonics, int period, int attack, int loop,
                      uint8_t decay, uint8_t release, double breath) {
    ModuleInstrument in;
    // The rate at which one cycle of `period` samples lasts one middle C cycle: period 32 gives
    // lround(8372.02) = 8372 and period 64 gives 16744.
    in.baseRate = uint16_t(std::lround(MiddleC * period));
    in.decay = decay;
    in.release = release;
    // The sum of the absolute harmonic amplitudes bounds |v|, so dividing by it keeps the wave
    // within -1..1 before toSample.
    double peak = 0;
    for (double h : harmonics) peak += std::fabs(h);
    // A fixed seed, so an instrument's breath noise comes out the same on every run.
    uint32_t noise = 12345;
    const int total = (attack + loop) * period;
    for (int i = 0; i < total; ++i) {
        double v = 0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            v += harmonics[h] * std::sin(2 * Pi * double(h + 1) * i / period);
        v /= peak;
        // During the attack the tone fades in linearly while noise scaled by `breath` fades out;
        // sample 0 is pure noise times breath.
        if (i < attack * period) {
            double rise = double(i) / (attack * period);
            // A linear congruential step; bits 16..30 give 0..32767, which is scaled to about
            // -1..1.
            noise = noise * 1103515245u + 12345u;
            double n = double(noise >> 16 & 0x7FFF) / 16384.0 - 1.0;
            v = v * rise + n * breath * (1 - rise);
        }
        in.samples.push_back(toSample(v));
    }
    // The loop covers the last `loop` cycles; for the fife (period 32, attack 10, loop 16) that is
    // 832 samples with a loop from 320 for 512.
    in.loopStart = uint32_t(attack * period);
    in.loopLength = uint32_t(loop * period);
    return in;
}

// 0.22 s of decaying white noise over a 185 Hz body that dies faster, int(11025 * 0.22) = 2425
// samples, with no loop set.
ModuleInstrument snare() {
    ModuleInstrument in;
    in.baseRate = DrumRate;
    uint32_t noise = 987654321u;
    const int n = int(DrumRate * 0.22);
    for (int i = 0; i < n; ++i) {
        double t = double(i) / DrumRate;
        noise = noise * 1103515245u + 12345u;
        double white = double(noise >> 16 & 0x7FFF) / 16384.0 - 1.0;
        double body = std::sin(2 * Pi * 185 * t) * std::exp(-t * 40);
        in.samples.push_back(toSample((white * 0.75 * std::exp(-t * 22) + body * 0.5) * 0.9));
    }
    return in;
}

// A 0.4 s (4410-sample) thump whose pitch falls from 118 Hz toward 48 Hz under a slower amplitude
// decay.
ModuleInstrument bassDrum() {
    ModuleInstrument in;
    in.baseRate = DrumRate;
    const int n = int(DrumRate * 0.4);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / DrumRate;
        double f = 48 + 70 * std::exp(-t * 25);
        // Phase is accumulated sample by sample because the frequency changes; sin(2*pi*f*t) with
        // a moving f would jump.
        phase += 2 * Pi * f / DrumRate;
        in.samples.push_back(toSample(std::sin(phase) * std::exp(-t * 7)));
    }
    return in;
}

// Reads a letter, any run of '#' (up) or 'b' (down), then one octave digit, and returns
// 12*(octave+1) + semitone, leaving i just past what it read. "c4" gives 60, "a4" 69, and "bb3"
// gives 10 + 48 = 58. It returns -1 for a bad letter or a missing digit, and the caller must pass
// a non-empty token.
int noteNumber(const std::string& token, size_t& i) {
    // Semitones above C for the letters a to g, in order.
    static const int letters[] = {9, 11, 0, 2, 4, 5, 7};   // a..g
    char c = char(std::tolower(token[i]));
    if (c < 'a' || c > 'g') return -1;
    int n = letters[c - 'a'];
    ++i;
    while (i < token.size() && (token[i] == '#' || token[i] == 'b')) n += token[i++] == '#' ? 1 : -1;
    if (i >= token.size() || !std::isdigit(uint8_t(token[i]))) return -1;
    int octave = token[i++] - '0';
    return 12 * (octave + 1) + n;
}

struct Chord {
    int root = 0;       // pitch class
    bool minor = false;
    bool diminished = false;
};

// Only the root letter, one accidental and a leading "dim" or "m" in the rest count, so "D7" is D
// major. The root wraps to 0..11, so "Cb" gives 11. "dim" also sets minor.
Chord parseChord(const std::string& text, int line) {
    static const int letters[] = {9, 11, 0, 2, 4, 5, 7};
    char c = char(std::tolower(text[0]));
    if (c < 'a' || c > 'g') throw std::runtime_error("line " + std::to_string(line) + ": bad chord " + text);
    Chord ch;
    ch.root = letters[c - 'a'];
    size_t i = 1;
    if (i < text.size() && (text[i] == '#' || text[i] == 'b')) ch.root += text[i++] == '#' ? 1 : -1;
    ch.root = (ch.root + 12) % 12;
    std::string rest = text.substr(i);
    if (rest.rfind("dim", 0) == 0) ch.diminished = ch.minor = true;
    else if (!rest.empty() && rest[0] == 'm') ch.minor = true;
    return ch;
}

struct Part {
    std::string kind;   // melody, counter, bass, harmony, drums
    std::string instrument;
    int volume = 200;
    int pan = 0;
    std::string style;
    std::vector<std::pair<int, std::string>> lines;   // note lines with their numbers
};

// Sixteenths from the start of the song, pickup included; `end` is where the next span starts.
struct Span {
    int start = 0, end = 0;   // sixteenths
    Chord chord;
};

struct Song {
    std::string title;
    int tempo = 100, bar = 16, beat = 4, pickup = 0;
    std::vector<Part> parts;
    std::vector<std::pair<int, std::string>> chordLines;
};

class Builder {
public:
    // Only a reference to the song is kept, so the Song must outlive the Builder.
    explicit Builder(const Song& song) : song_(song) {}

    // Synthesises each named instrument once, then returns the cached slot in module_.instruments.
    uint8_t instrumentIndex(const std::string& name) {
        auto it = index_.find(name);
        if (it != index_.end()) return it->second;
        module_.instruments.push_back(synthInstrument(name));
        uint8_t i = uint8_t(module_.instruments.size() - 1);
        index_[name] = i;
        return i;
    }

    // Each sixteenth lasts 1500/tempo ticks; at tempo 100 it is 15 and a quarter is 60. At tempo
    // 120, 1 unit gives 12 and 2 give 25 because the division truncates. int64_t keeps units*1500
    // from overflowing.
    uint32_t tick(int units) const { return uint32_t(int64_t(units) * 1500 / song_.tempo); }

    // The returned reference points into module_.channels, and a later newChannel may reallocate
    // that vector, so each part finishes with its channel before it opens another.
    ModuleChannel& newChannel(uint8_t instrument, int volume, int pan) {
        module_.channels.emplace_back();
        ModuleChannel& c = module_.channels.back();
        c.instrument(instrument);
        c.volume(uint8_t(std::clamp(volume, 0, 255)));
        c.pan(pan);
        return c;
    }

    // A note from `start` for `length` sixteenths, released a little early so notes part.
    void play(ModuleChannel& c, int note, int start, int length, double held) {
        // Worked case at tempo 100, a 4-sixteenth note at 0 with held 0.9: on 0, off 60, gap 6, so
        // note-off at 54. A note too short for its gap is cut one tick after it starts. end_
        // records the full `off`.
        uint32_t on = tick(start);
        uint32_t off = tick(start + length);
        uint32_t gap = std::max<uint32_t>(1, uint32_t((off - on) * (1 - held)));
        c.at(on);
        c.note(uint8_t(std::clamp(note, 0, 127)));
        c.at(off > on + gap ? off - gap : on + 1);
        c.noteOff();
        end_ = std::max(end_, off);
    }

    // Walks the tokens of all the part's lines as one stream. `pos` is in sixteenths and `length`
    // carries over between notes and lines, starting at 4. Tokens after the last "|" are not
    // bar-checked.
    void writtenPart(const Part& p) {
        ModuleChannel& c = newChannel(instrumentIndex(p.instrument), p.volume, p.pan);
        int pos = 0, length = 4, barStart = 0;
        for (const auto& [line, text] : p.lines) {
            std::istringstream words(text);
            std::string w;
            while (words >> w) {
                if (w == "|") {
                    // The first bar is the pickup when one is set; with pickup 4 and bar 16, the
                    // first "|" needs pos 4 and each later one 16 more.
                    int expected = barStart == 0 && song_.pickup ? song_.pickup : song_.bar;
                    if (pos - barStart != expected)
                        throw std::runtime_error("line " + std::to_string(line) + ": a bar of " +
                                                 std::to_string(pos - barStart) + " sixteenths, not " +
                                                 std::to_string(expected));
                    barStart = pos;
                    continue;
                }
                size_t i = 0;
                int note = -1;
                // A rest only advances time; "r:8" also sets the length and "r" reuses the last
                // one.
                if (std::tolower(w[0]) == 'r') {
                    i = 1;
                } else {
                    note = noteNumber(w, i);
                    if (note < 0) throw std::runtime_error("line " + std::to_string(line) + ": bad note " + w);
                }
                // Anything after the pitch must be ":N" with N from 1 to 64.
                if (i < w.size()) {
                    if (w[i] != ':' || i + 1 >= w.size())
                        throw std::runtime_error("line " + std::to_string(line) + ": bad note " + w);
                    length = std::stoi(w.substr(i + 1));
                    if (length <= 0 || length > 64)
                        throw std::runtime_error("line " + std::to_string(line) + ": bad length " + w);
                }
                if (note >= 0) play(c, note, pos, length, 0.9);
                pos += length;
            }
        }
        c.end();
    }

    // Each line is split at '|'. Every non-empty segment is one bar of song_.bar sixteenths,
    // shared evenly among its chords, and the last chord takes any remainder. With bar 16, "C G D"
    // gives 5, 5 and 6. Empty segments before the first or after the last '|' add no time.
    // Positions run across all chord lines and start after the pickup.
    std::vector<Span> spans() const {
        std::vector<Span> out;
        int pos = song_.pickup;
        Chord last;
        bool any = false;
        for (const auto& [line, text] : song_.chordLines) {
            std::string bar;
            std::istringstream in(text);
            std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::stringstream bars(all);
            while (std::getline(bars, bar, '|')) {
                std::istringstream words(bar);
                std::vector<std::string> chords;
                std::string w;
                while (words >> w) chords.push_back(w);
                if (chords.empty()) continue;
                int each = song_.bar / int(chords.size());
                for (size_t k = 0; k < chords.size(); ++k) {
                    Span s;
                    s.start = pos + int(k) * each;
                    s.end = k + 1 == chords.size() ? pos + song_.bar : s.start + each;
                    if (chords[k] == "-") {
                        // "-" repeats the previous chord, including one from an earlier line, but
                        // cannot come first.
                        if (!any) throw std::runtime_error("line " + std::to_string(line) + ": '-' before a chord");
                        s.chord = last;
                    } else {
                        s.chord = parseChord(chords[k], line);
                    }
                    last = s.chord;
                    any = true;
                    out.push_back(s);
                }
                pos += song_.bar;
            }
        }
        return out;
    }

    void bassPart(const Part& p, const std::vector<Span>& spans) {
        ModuleChannel& c = newChannel(instrumentIndex(p.instrument), p.volume, p.pan);
        for (const Span& s : spans) {
            // (root+8)%12 puts E at 0, so roots fall on 40..51; C gives 48. The fifth is dropped
            // an octave above 52, so C's G (55) becomes 43.
            int root = 40 + (s.chord.root + 8) % 12;   // E2 .. D#3
            int fifth = root + (s.chord.diminished ? 6 : 7);
            if (fifth > 52) fifth -= 12;
            int len = s.end - s.start;
            // Spans of two beats or more are split into root then fifth; with beat 4, a
            // 16-sixteenth span plays 8 and 8, and a 5-sixteenth span plays the root only.
            if (len >= 2 * song_.beat) {
                int half = len / 2;
                play(c, root, s.start, half, 0.8);
                play(c, fifth, s.start + half, len - half, 0.8);
            } else {
                play(c, root, s.start, len, 0.8);
            }
        }
        c.end();
    }

    void harmonyPart(const Part& p, const std::vector<Span>& spans) {
        uint8_t inst = instrumentIndex(p.instrument);
        for (int voice = 0; voice < 2; ++voice) {
            // Voice 0 plays the third (3 or 4 semitones) panned 20 left, voice 1 the fifth (6 or
            // 7) panned 20 right.
            ModuleChannel& c = newChannel(inst, p.volume, voice ? p.pan + 20 : p.pan - 20);
            for (size_t k = 0; k < spans.size(); ++k) {
                const Span& s = spans[k];
                int interval = voice == 0 ? (s.chord.minor ? 3 : 4) : (s.chord.diminished ? 6 : 7);
                // (pc+5)%12 puts G at 0, so notes fall on 55..66; C major gives E at 64 and G at
                // 55.
                int note = 55 + (s.chord.root + interval + 5) % 12;   // G3 .. F#4
                int start = s.start, end = s.end;
                // One long tone while the chord stays.
                while (k + 1 < spans.size() && spans[k + 1].chord.root == s.chord.root &&
                       spans[k + 1].chord.minor == s.chord.minor && spans[k + 1].start == end) {
                    // Runs of abutting spans with the same root and minor flag merge, so "| C | -
                    // |" becomes one 32-sixteenth tone.
                    end = spans[++k].end;
                }
                play(c, note, start, end - start, 0.95);
            }
            c.end();
        }
    }

    // Ignores any instrument name and uses bassdrum and snare on one channel, switching instrument
    // per hit. Bars run from the pickup to the end of the last chord span, with a closing bass
    // drum there. Hits have no note-off; each extends end_ 25 ticks. In a march with bar 16 and
    // beat 4, the bass drum hits at 0, the snare at 4, 8 and 12 at 70%, and a 50% snare at 14.
    // Without chords no channel is made.
    void drumPart(const Part& p, const std::vector<Span>& spans) {
        if (spans.empty()) return;
        uint8_t bd = instrumentIndex("bassdrum");
        uint8_t sn = instrumentIndex("snare");
        ModuleChannel& c = newChannel(bd, p.volume, 0);
        const int first = song_.pickup;
        const int last = spans.back().end;
        const bool waltz = p.style == "waltz";
        auto hit = [&](uint8_t inst, int at, int volume) {
            c.at(tick(at));
            c.instrument(inst);
            c.volume(uint8_t(std::clamp(volume, 0, 255)));
            c.note(60);
            end_ = std::max(end_, tick(at) + 25);
        };
        for (int barAt = first; barAt < last; barAt += song_.bar) {
            for (int b = 0; b < song_.bar; b += song_.beat) {
                if (b == 0) hit(bd, barAt, p.volume);
                else hit(sn, barAt + b, p.volume * (waltz ? 5 : 7) / 10);
            }
            // A march lifts into the next bar with a short beat of the snare.
            if (!waltz && song_.beat % 2 == 0)
                hit(sn, barAt + song_.bar - song_.beat / 2, p.volume * 5 / 10);
        }
        hit(bd, last, p.volume);
        c.end();
    }

    // Channels follow the parts in source order. Spans are built even when no part uses them, so
    // bad chord lines fail in any case.
    Module build() {
        module_.title = song_.title;
        const std::vector<Span> chordSpans = spans();
        for (const Part& p : song_.parts) {
            if (p.kind == "melody" || p.kind == "counter") writtenPart(p);
            else if (p.kind == "bass") bassPart(p, chordSpans);
            else if (p.kind == "harmony") harmonyPart(p, chordSpans);
            else if (p.kind == "drums") drumPart(p, chordSpans);
        }
        // Reached when every part was drums and there were no chords, or when no part was given.
        if (module_.channels.empty()) throw std::runtime_error("a song without parts");
        module_.lengthTicks = end_;
        return module_;
    }

private:
    const Song& song_;
    Module module_;
    // Instrument name to its slot in module_.instruments.
    std::map<std::string, uint8_t> index_;
    // The latest tick reached: the full end of any note, or 25 ticks past any drum hit.
    uint32_t end_ = 0;
};

} // namespace

// The tone arguments are harmonic amplitudes, samples per cycle, attack cycles, loop cycles,
// decay, release and breath-noise level.
ModuleInstrument synthInstrument(const std::string& name) {
    if (name == "fife") return tone({1.0, 0.08, 0.22, 0.0, 0.05}, 32, 10, 16, 0, 6, 0.25);
    if (name == "brass") return tone({1.0, 0.85, 0.65, 0.5, 0.35, 0.25, 0.15, 0.1}, 64, 6, 8, 1, 6, 0.1);
    if (name == "strings") return tone({1.0, 0.5, 0.33, 0.25, 0.2, 0.16, 0.14}, 64, 30, 8, 0, 14, 0.05);
    if (name == "bass") return tone({1.0, 0.55, 0.25, 0.1}, 64, 2, 4, 5, 5, 0.0);
    if (name == "snare") return snare();
    if (name == "bassdrum") return bassDrum();
    throw std::runtime_error("unknown instrument " + name);
}

// Lines are read one at a time. `mode` sends non-directive lines to the part just opened by melody
// or counter, or to the chord lines after "chords". title and part directives reset `mode`, but
// tempo, bar, beat and pickup leave it as it is.
Module compileMelody(const std::string& source) {
    Song song;
    std::istringstream in(source);
    std::string text;
    int line = 0;
    enum { None, Notes, Chords } mode = None;
    while (std::getline(in, text)) {
        ++line;
        // '#' starts a comment only at the line start or after a blank, so the sharp in "f#4"
        // survives while " # note" is cut.
        if (auto hash = text.find('#'); hash != std::string::npos && (hash == 0 || text[hash - 1] == ' ' || text[hash - 1] == '\t'))
            text.erase(hash);
        std::istringstream words(text);
        std::string key;
        if (!(words >> key)) continue;
        auto number = [&](const char* what) {
            int v;
            if (!(words >> v)) throw std::runtime_error("line " + std::to_string(line) + ": " + what + " needs a number");
            return v;
        };
        if (key == "title") {
            std::getline(words >> std::ws, song.title);
            mode = None;
        } else if (key == "tempo") {
            song.tempo = number("tempo");
            // The range keeps tick()'s divisor positive.
            if (song.tempo < 20 || song.tempo > 400) throw std::runtime_error("line " + std::to_string(line) + ": tempo out of range");
        } else if (key == "bar") {
            song.bar = number("bar");
        } else if (key == "beat") {
            song.beat = number("beat");
        } else if (key == "pickup") {
            song.pickup = number("pickup");
        } else if (key == "chords") {
            mode = Chords;
        } else if (key == "melody" || key == "counter" || key == "bass" || key == "harmony") {
            Part p;
            p.kind = key;
            if (!(words >> p.instrument)) throw std::runtime_error("line " + std::to_string(line) + ": no instrument");
            words >> p.volume >> p.pan;
            // The result is discarded; the call only throws early for an unknown name, and the
            // Builder synthesises the instrument again.
            synthInstrument(p.instrument);   // names an instrument we have
            song.parts.push_back(p);
            mode = key == "melody" || key == "counter" ? Notes : None;
        } else if (key == "drums") {
            Part p;
            p.kind = key;
            words >> p.style >> p.volume;
            if (p.style != "march" && p.style != "waltz")
                throw std::runtime_error("line " + std::to_string(line) + ": drums march or waltz");
            song.parts.push_back(p);
            mode = None;
        } else if (mode == Notes) {
            // back() is the melody or counter part just pushed, since only that push sets Notes.
            song.parts.back().lines.push_back({line, text});
        } else if (mode == Chords) {
            song.chordLines.push_back({line, text});
        } else {
            throw std::runtime_error("line " + std::to_string(line) + ": unknown directive " + key);
        }
    }
    // Checked after all lines because the directives may come in any order; bar 12 with beat 6
    // passes, beat 5 fails.
    if (song.bar <= 0 || song.beat <= 0 || song.bar % song.beat != 0)
        throw std::runtime_error("bar must hold whole beats");
    // The Builder is a temporary that ends with this statement, while the Song it refers to lives
    // on.
    return Builder(song).build();
}

} // namespace kit
