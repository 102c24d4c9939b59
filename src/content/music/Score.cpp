// Score: spelling the parts' patterns out into note events, with the seeded melodies.
#include "content/music/Score.h"

#include <algorithm>
#include <cmath>

namespace music {

namespace {

// splitmix64: a fixed, portable stream, so a score sounds the same wherever it is rendered.
uint64_t Mix(uint64_t z) {
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Each call to Below moves the state on, so the number and order of calls decide the results. It
// needs n above 0; the shift keeps the upper 31 bits.
struct Draw {
    uint64_t state;
    int Below(int n) {
        state = Mix(state);
        return static_cast<int>((state >> 33) % static_cast<uint64_t>(n));
    }
};

// The draw depends on its keys alone, not on earlier draws, so a step's result stays the same
// whatever is played around it.
Draw DrawFor(uint32_t seed, uint64_t a, uint64_t b, uint64_t c) {
    return Draw{Mix(Mix(Mix(seed) ^ a) ^ (b << 20)) ^ c};
}

// The chord's root as the MIDI note nearest to the part's pitch.
int RootNear(const Chord& chord, int pitch) {
    // Lands in pitch - 5 .. pitch + 6. For pitch 60 and root 9 the first sum gives 69, which is
    // above 66, so the result is 57. The second % 12 is there because C++ remainders can be
    // negative.
    int root = pitch + ((chord.root - pitch % 12) % 12 + 12) % 12;
    if (root > pitch + 6) root -= 12;
    return root;
}

// The floor is 1 because velocity 0 means note off.
int Clamp127(int v) {
    return std::clamp(v, 1, 127);
}

// One part's melody line. Next must be called in playing order, since each note is chosen relative
// to the one before it in the phrase.
class Melody {
  public:
    Melody(const Score& score, const Part& part, int partIndex)
        : score_(score), part_(part), partIndex_(partIndex) {
        // Keys are collected in ascending order, which the binary search in Next relies on.
        for (int key = 0; key < 128; ++key)
            for (int degree : score.scale)
                if ((key - score.keyRoot - degree) % 12 == 0) scaleKeys_.push_back(key);
    }

    int Next(int bar, int step, const Chord& chord) {
        const int phrase = std::max(1, part_.phrase);
        // `bar` counts from 0 but firstBar from 1. With phrases of two bars, bars 4 and 5 of the
        // part are slot 2, the B phrase.
        const int fromStart = bar - (part_.firstBar - 1);
        const int slot = (fromStart / phrase) % 4;
        const int within = fromStart % phrase;
        // A A' B A: the second phrase answers the first with a different last bar.
        int motif = slot == 2 ? 1 : 0;
        if (slot == 1 && within == phrase - 1) motif = 2;
        // Each phrase starts afresh, so a phrase over the same chords is played the same again.
        if (fromStart / phrase != phraseIndex_) {
            phraseIndex_ = fromStart / phrase;
            last_ = -1;
        }
        // Keyed by motif and bar within the phrase rather than by the song's bar, which is what
        // makes a phrase repeat. The factor 64 keeps motifs apart while a phrase has at most 64
        // bars.
        Draw draw =
            DrawFor(score_.seed, static_cast<uint64_t>(partIndex_) + 1,
                    static_cast<uint64_t>(motif * 64 + within), static_cast<uint64_t>(step));
        // Eight steps in a bar of four beats make every second step a beat. With fewer steps than
        // beats, every step counts as one.
        const int beatSteps = std::max(1, part_.stepsPerBar / std::max(1, score_.beatsPerBar));
        const int low = part_.pitch - 5, high = part_.pitch + 17;
        int key;
        if (last_ < 0 || step % beatSteps == 0) {
            // On the beat: a chord tone near the last note, a step or two along the chord.
            std::vector<int> tones;
            // Two octaves down puts the first tone below `low`, so the scan misses none at the
            // bottom of the range.
            const int root = RootNear(chord, part_.pitch) - 24;
            for (int i = 0; i < 40; ++i) {
                const int t = root + ChordTone(chord, i);
                if (t >= low && t <= high) tones.push_back(t);
            }
            const int aim = last_ < 0 ? part_.pitch + draw.Below(8) : last_;
            size_t nearest = 0;
            for (size_t i = 1; i < tones.size(); ++i)
                if (std::abs(tones[i] - aim) < std::abs(tones[nearest] - aim)) nearest = i;
            // Mostly the nearest tone or its neighbour, a wider step now and then, but never a
            // leap of more than a sixth (a sparse chord, a power chord say, spaces its tones out).
            static constexpr int kChordMoves[] = {0, 0, -1, 1, -1, 1, 2, -2};
            const int move = kChordMoves[draw.Below(8)];
            const int at =
                std::clamp(static_cast<int>(nearest) + move, 0, static_cast<int>(tones.size()) - 1);
            key = tones.empty() ? part_.pitch : tones[static_cast<size_t>(at)];
            // Over a C power chord at pitch 60 the tones are 55, 60, 67 and 72. From 60 a move of
            // 2 would leap 12 semitones to 72, so the note stays at 60.
            if (!tones.empty() && last_ >= 0 && std::abs(key - last_) > 9) key = tones[nearest];
        } else {
            // Between beats: steps along the key's scale.
            static constexpr int kMoves[] = {-2, -1, -1, 1, 1, 2, -1, 1};
            int move = kMoves[draw.Below(8)];
            // A last note outside the scale, such as a borrowed chord tone, counts as the next
            // scale key above it.
            auto it = std::lower_bound(scaleKeys_.begin(), scaleKeys_.end(), last_);
            int index = static_cast<int>(it - scaleKeys_.begin());
            if (index + move < 0 || index + move >= static_cast<int>(scaleKeys_.size()))
                move = -move;
            key = scaleKeys_[static_cast<size_t>(index + move)];
            // Leaving the range turns the step around: in A minor at pitch 60, one step down from
            // 55 gives 53, below the low of 55, so 57 is played.
            if (key < low || key > high) key = scaleKeys_[static_cast<size_t>(index - move)];
        }
        last_ = key;
        return key;
    }

  private:
    const Score& score_;
    const Part& part_;
    int partIndex_;
    std::vector<int> scaleKeys_;
    // -1 means no note yet in this phrase; the next one then starts from the part's pitch.
    int last_ = -1;
    int phraseIndex_ = -1;
};

}  // namespace

// For {0, 3, 7}, index 4 is 3 + 12 = 15. The index must not be negative.
int ChordTone(const Chord& chord, int index) {
    const int n = static_cast<int>(chord.intervals.size());
    if (n == 0) return 12 * index;
    return chord.intervals[static_cast<size_t>(index % n)] + 12 * (index / n);
}

std::vector<NoteEvent> Perform(const Score& score, int sampleRate) {
    std::vector<NoteEvent> events;
    const int barCount = static_cast<int>(score.bars.size());
    const double framesPerBeat = 60.0 / score.tempo * sampleRate;
    for (size_t p = 0; p < score.parts.size(); ++p) {
        const Part& part = score.parts[p];
        const int steps = part.stepsPerBar;
        // Only whole bars of the pattern count. The max guards the division, as steps is checked
        // one line later.
        const int patternBars = static_cast<int>(part.pattern.size()) / std::max(1, steps);
        if (steps <= 0 || patternBars == 0) continue;
        const int first = std::max(1, part.firstBar) - 1;
        // The 1-based inclusive last bar is also the 0-based exclusive end: bars 3 to 4 run from 2
        // up to 4.
        const int last = part.lastBar > 0 ? std::min(part.lastBar, barCount) : barCount;
        Melody melody(score, part, static_cast<int>(p));
        std::vector<int> sounding;
        // Computed from the start of the track each time, so rounding never adds up. At 120 beats
        // a minute and 48 kHz, bar 1, step 3 of 8 in four beats is beat 5.5, frame 132000.
        auto frameAt = [&](int bar, int step) {
            const double beat =
                bar * score.beatsPerBar + static_cast<double>(step) * score.beatsPerBar / steps;
            return static_cast<int64_t>(std::llround(beat * framesPerBeat));
        };
        auto release = [&](int64_t frame) {
            for (int key : sounding)
                events.push_back({frame, part.channel, key, 0});
            sounding.clear();
        };
        for (int bar = first; bar < last; ++bar) {
            const Chord& chord = score.bars[static_cast<size_t>(bar)];
            const size_t offset = static_cast<size_t>(((bar - first) % patternBars) * steps);
            for (int step = 0; step < steps; ++step) {
                const char c = part.pattern[offset + static_cast<size_t>(step)];
                const int64_t frame = frameAt(bar, step);
                // A hold must be tested before the release, or the sounding notes would be cut; a
                // rest comes after it, because it ends them.
                if (c == '-') continue;
                release(frame);
                if (c == '.') continue;
                // Uses the song's real bar, so repeats of a pattern vary in loudness. The offset
                // of 1000 separates these draws from the melody's, which use the part's index plus
                // 1.
                Draw feel = DrawFor(score.seed, 1000 + p, static_cast<uint64_t>(bar),
                                    static_cast<uint64_t>(step));
                double scale = 1.0;
                if (c == 'X') scale = 1.2;
                if (c == 'g') scale = 0.45;
                // An accent on the first step at velocity 90 gives 108 + 6, then -5 to 5 more: 109
                // to 119.
                const int velocity = Clamp127(static_cast<int>(part.velocity * scale) +
                                              (step == 0 ? 6 : 0) + feel.Below(11) - 5);
                std::vector<int> keys;
                switch (part.kind) {
                    case PartKind::Chord: {
                        const int root = RootNear(chord, part.pitch);
                        for (int interval : chord.intervals)
                            keys.push_back(root + interval);
                        break;
                    }
                    case PartKind::Tones:
                        keys.push_back(RootNear(chord, part.pitch) + ChordTone(chord, c - '0'));
                        break;
                    case PartKind::Drum:
                        keys.push_back(part.pitch);
                        break;
                    case PartKind::Melody:
                        keys.push_back(melody.Next(bar, step, chord));
                        break;
                }
                for (int key : keys) {
                    // A skipped key is not added to `sounding` either, so it gets no stray
                    // note-off.
                    if (key < 0 || key > 127) continue;
                    events.push_back({frame, part.channel, key, velocity});
                    sounding.push_back(key);
                }
                // A drum is struck, not held: its note ends with the step.
                if (part.kind == PartKind::Drum) release(frameAt(bar, step + 1));
            }
        }
        release(frameAt(last, 0));
    }
    // A stable sort keeps events that compare equal in the order the parts produced them, so the
    // list is the same with every standard library.
    std::stable_sort(events.begin(), events.end(), [](const NoteEvent& a, const NoteEvent& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        return (a.velocity == 0) > (b.velocity == 0);
    });
    return events;
}

}  // namespace music
