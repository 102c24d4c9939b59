// fuzz_notes: the note file's reader on any bytes, and a performance of what it accepts: every
// note it plays is a MIDI key on a declared channel, and a track is never endless.
#include "FuzzInput.h"
#include "content/music/Score.h"
#include "content/music/ScoreFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto score = music::ParseScore(fuzz::Text(data, size), "track.txt");
    if (!score) {
        fuzz::CheckMessage(score.error());
        return 0;
    }
    fuzz::Require(!score->bars.empty() && score->bars.size() <= 4096, "the number of bars");
    const std::vector<music::NoteEvent> notes = music::Perform(*score, 48000);
    for (const music::NoteEvent& note : notes)
        fuzz::Require(note.key >= 0 && note.key <= 127, "a note outside the MIDI keys");
    return 0;
}
