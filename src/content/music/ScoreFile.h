// ScoreFile: reads a music file (assets/music/*.txt) into a Score.
//
// One statement per line; words are separated by spaces; a word starting with '#' starts a
// comment (a '#' inside a word is a sharp: F#m).
//   track <name...>            the track's name (required)
//   tempo <bpm>                40..300 (default 120)
//   meter <beats>              beats per bar, 2..12 (default 4)
//   seed <n>                   the melodies' seed
//   key <note> <mode>          e.g. "key A minor"; modes: major minor dorian phrygian lydian
//                              mixolydian harmonic
//   loop                       the track loops: its tail is folded into its start
//   instrument <ch> <program> [volume=V] [pan=P] [reverb=R]
//                              General MIDI program 1..128 on channel 1..16 (10: drums)
//   chords <name> <chord>...   a named progression, one chord per bar: a root (C D E F G A B,
//                              with # or b) and a quality: (none) m 7 m7 maj7 sus2 sus4 dim 5
//   form <name>[*N]...         the order of the progressions; several lines add up
//   part <ch> <kind> <pitch> <steps> <pattern> [vel=V] [bars=A-B] [phrase=N]
//                              kind: chord tones drum melody; pitch: a note (C4 is 60) or a MIDI
//                              number; the pattern has steps per bar, a whole number of bars
//                              ('|' may separate them): '.' rest, '-' hold, and per kind
//                              chord "xX", tones "0-9", drum "Xxg", melody "x"
// The first mistake is reported as "<file>:<line>: <what>"; mistakes that show only at the end
// (a missing form, a part beyond the form) name the line that caused them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "content/music/Score.h"
#include "platform/Result.h"

namespace music {

platform::Result<Score> ParseScore(std::string_view text, const std::string& fileName);

// Reads and parses the file; text receives its contents (the cache keys on them).
platform::Result<Score> LoadScore(const std::filesystem::path& path, std::string& text);

}  // namespace music
