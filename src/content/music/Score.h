// Score: one track of the game's music as note data, and the note events it plays.
//
// A score is what a music file (see ScoreFile.h) declares: tempo, key, instruments, one chord per
// bar and the parts that play over those chords. Perform turns it into note-on and note-off
// events at sample frames, the same events for the same score on every machine (the melodies come
// from the score's seed, through a generator of our own rather than the standard library's, whose
// distributions differ between implementations). Rendered tracks are cached by their note text,
// so a change to what Perform plays for the same text must bump the cache's renderer version.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace music {

struct Chord {
    int root = 0;                // pitch class, 0 = C
    std::vector<int> intervals;  // semitones above the root, ascending, the root's 0 first
};

struct Instrument {
    int channel = 1;   // 1..16; 10 is the drum kit
    int program = 1;   // General MIDI program 1..128 (on channel 10: the kit)
    int volume = 100;  // 0..127
    int pan = 64;      // 0 left .. 127 right
    int reverb = 40;   // send, 0..127
};

// What a part plays on each step of its pattern.
enum class PartKind {
    Chord,   // 'x' strikes the bar's chord (as a stack above `pitch`), 'X' accented
    Tones,   // digits pick chord tones: 0 the root, 1 the next tone up, ... (above `pitch`)
    Drum,    // 'X' accent, 'x' hit, 'g' ghost, of the drum key `pitch`
    Melody,  // 'x' a new note of the part's seeded melody around `pitch`
};

struct Part {
    int channel = 1;
    PartKind kind = PartKind::Chord;
    int pitch = 60;       // the MIDI note the part is built on (the drum key for drums)
    int stepsPerBar = 8;  // the pattern's resolution
    std::string pattern;  // a whole number of bars of steps; '-' holds, '.' rests; it repeats
    int velocity = 90;
    int firstBar = 1;  // 1-based, inclusive
    int lastBar = 0;   // 0: to the end
    int phrase = 2;    // melodies: bars per phrase (the phrases repeat as A A' B A)
    int line = 0;      // where it was declared, for messages
};

struct Score {
    std::string name;
    double tempo = 120.0;  // beats per minute
    int beatsPerBar = 4;
    uint32_t seed = 1;
    int keyRoot = 9;  // pitch class of the key (A)
    std::vector<int> scale = {0, 2, 3, 5, 7, 8, 10};
    bool loop = false;  // a looping track folds its last notes' tail into its start
    std::vector<Instrument> instruments;
    std::vector<Chord> bars;  // one chord per bar, the whole form spelled out
    std::vector<Part> parts;

    double BarSeconds() const { return beatsPerBar * 60.0 / tempo; }
    // The notes' length; the rendered sound adds a tail for the last notes to die away.
    double Seconds() const { return BarSeconds() * static_cast<double>(bars.size()); }
};

struct NoteEvent {
    int64_t frame = 0;
    int channel = 1;  // 1..16
    int key = 60;
    int velocity = 0;  // 0: note off
};

// Every note of the score, ordered by frame; at one frame the note-offs come first, so a note
// struck again starts afresh. Every note-on has its note-off, at the latest when the part ends.
std::vector<NoteEvent> Perform(const Score& score, int sampleRate);

// The tones of a chord from its root upwards, extended by octaves: index 0 is the root.
int ChordTone(const Chord& chord, int index);

}  // namespace music
