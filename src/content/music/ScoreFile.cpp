// ScoreFile: the music file's statements, checked as they are read.
#include "content/music/ScoreFile.h"

#include <charconv>
#include <map>
#include <vector>

#include "platform/Excerpt.h"
#include "platform/file/TextFile.h"

namespace music {

namespace {

// A word of the file as a message quotes it: long ones are cut (see Excerpt).
std::string Q(std::string_view word) {
    return platform::Excerpt(word, '\'');
}

// Bounds no real track comes near (the longest has about a hundred bars), so that a mistaken file
// cannot ask for all the memory or a render of days.
constexpr size_t kMaxFileBytes = 1u << 20;
constexpr size_t kMaxBars = 4096;
constexpr size_t kMaxParts = 64;

// The words are views into the line, so the text must outlive them. Splitting at '\r' too lets
// files with Windows line ends read the same; a blank line gives no words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// The whole word must be the number: "12x", an empty word, a leading '+' and a value too large for
// int all fail. After a failure `out` may still have been changed, as "12x" leaves 12 in it.
bool Int(std::string_view word, int& out) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Takes the same whole-word rule as Int. from_chars ignores the locale, so the decimal sign is a
// point on every machine.
bool Number(std::string_view word, double& out) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// "C", "F#", "Bb": the pitch class, and how many letters it took.
bool PitchClass(std::string_view word, int& pc, size_t& used) {
    // Indexed by the letter's distance from A, so the table starts with A's 9 and not with C.
    static constexpr int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (word.empty() || word[0] < 'A' || word[0] > 'G') return false;
    pc = kLetters[word[0] - 'A'];
    used = 1;
    if (word.size() > 1 && (word[1] == '#' || word[1] == 'b')) {
        // A flat adds 11 instead of taking 1 away, so the remainder never sees a negative number:
        // Cb is 0 + 11 = 11, and B# is 11 + 1 = 12, which wraps to 0.
        pc = (pc + (word[1] == '#' ? 1 : 11)) % 12;
        used = 2;
    }
    return true;
}

bool ParseChord(std::string_view word, Chord& chord) {
    size_t used = 0;
    if (!PitchClass(word, chord.root, used)) return false;
    static const std::map<std::string_view, std::vector<int>> kQualities = {
        {"", {0, 4, 7}},       {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},
        {"m7", {0, 3, 7, 10}}, {"maj7", {0, 4, 7, 11}}, {"sus2", {0, 2, 7}},
        {"sus4", {0, 5, 7}},   {"dim", {0, 3, 6}},      {"5", {0, 7}},
    };
    // Everything after the root must match a quality exactly. "F#m7" takes two characters for root
    // 6 and looks up "m7"; a bare "C" looks up the empty quality, the major triad.
    auto it = kQualities.find(word.substr(used));
    if (it == kQualities.end()) return false;
    chord.intervals = it->second;
    return true;
}

// "C4" (60), "A#2", "Eb5", or a MIDI number.
bool ParsePitch(std::string_view word, int& key) {
    // A word that is a whole number is settled here, so 128 is refused without being tried as a
    // note name.
    if (Int(word, key)) return key >= 0 && key <= 127;
    int pc = 0;
    size_t used = 0;
    int octave = 0;
    // Octaves -1..9 hold the MIDI keys; a larger one would overflow the sum below.
    if (!PitchClass(word, pc, used) || !Int(word.substr(used), octave) || octave < -1 || octave > 9)
        return false;
    // Octave -1 starts at key 0, so C4 is 12 * 5 + 0 = 60. G9 is 127, the last key; A9 would be
    // 129 and is refused.
    key = 12 * (octave + 1) + pc;
    return key >= 0 && key <= 127;
}

// The scales are semitones above the key's root within one octave; Melody repeats them over the
// whole keyboard.
bool ParseMode(std::string_view word, std::vector<int>& scale) {
    static const std::map<std::string_view, std::vector<int>> kModes = {
        {"major", {0, 2, 4, 5, 7, 9, 11}},    {"minor", {0, 2, 3, 5, 7, 8, 10}},
        {"dorian", {0, 2, 3, 5, 7, 9, 10}},   {"phrygian", {0, 1, 3, 5, 7, 8, 10}},
        {"lydian", {0, 2, 4, 6, 7, 9, 11}},   {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
        {"harmonic", {0, 2, 3, 5, 7, 8, 11}},
    };
    auto it = kModes.find(word);
    if (it == kModes.end()) return false;
    scale = it->second;
    return true;
}

bool ParseKind(std::string_view word, PartKind& kind) {
    if (word == "chord")
        kind = PartKind::Chord;
    else if (word == "tones")
        kind = PartKind::Tones;
    else if (word == "drum")
        kind = PartKind::Drum;
    else if (word == "melody")
        kind = PartKind::Melody;
    else
        return false;
    return true;
}

// Must agree with Perform, which strikes a note for whatever is not '-' or '.' and turns a tones
// character into an index by subtracting '0'. A new pattern character needs a change in both.
std::string_view Allowed(PartKind kind) {
    switch (kind) {
        case PartKind::Chord:
            return "xX.-";
        case PartKind::Tones:
            return "0123456789.-";
        case PartKind::Drum:
            // No '-' for drums: Perform ends a drum note with its own step, so there is nothing to
            // hold.
            return "Xxg.";
        case PartKind::Melody:
            return "x.-";
    }
    return "";
}

// Builds one score from one text. Statements act on score_ as they are read, so what a line refers
// to must stand above it: chords before the form that names them, an instrument before its parts.
// A Reader serves a single Read, since score_ and progressions_ are not reset.
class Reader {
  public:
    explicit Reader(const std::string& fileName) : file_(fileName) {}

    platform::Result<Score> Read(std::string_view text) {
        int number = 0;
        size_t start = 0;
        // The <= lets the last line be read without a newline at its end. After that line `start`
        // is past the size, which ends the loop; an empty text counts as one blank line.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            ++number;
            start = end + 1;
            // A comment starts a word; a '#' inside one is a sharp (F#m).
            for (size_t i = 0; i < line.size(); ++i)
                if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                    line = line.substr(0, i);
                    break;
                }
            const auto words = Words(line);
            if (words.empty()) continue;
            // Set only for lines with a statement, while `number` counts blank and comment lines
            // too, so messages match what an editor shows.
            line_ = number;
            // The first error ends the reading, and the half-built score is dropped.
            if (!Statement(words)) return platform::Result<Score>::Fail(error_);
        }
        // Runs after the last line because its checks need the whole file.
        if (!Finish()) return platform::Result<Score>::Fail(error_);
        return score_;
    }

  private:
    // Returns false so that a check can record its message and leave in one statement.
    bool Fail(int line, const std::string& what) {
        error_ = file_ + ":" + std::to_string(line) + ": " + what;
        return false;
    }
    bool Fail(const std::string& what) { return Fail(line_, what); }

    // The limits include the statement's own word: "tempo 120" counts as 2.
    bool Count(const std::vector<std::string_view>& w, size_t least, size_t most,
               const char* usage) {
        if (w.size() < least || w.size() > most) return Fail(Q(w[0]) + " takes: " + usage);
        return true;
    }

    // `out` is written before the limits are tested, so it can hold a bad value after a failure.
    // That does no harm to score_ fields passed in directly, because a failed Read never returns
    // the score.
    bool Range(std::string_view what, std::string_view word, int low, int high, int& out) {
        if (!Int(word, out) || out < low || out > high)
            return Fail(std::string(what) + " must be a whole number in " + std::to_string(low) +
                        ".." + std::to_string(high) + ", not " + Q(word));
        return true;
    }

    bool Statement(const std::vector<std::string_view>& w) {
        const std::string_view op = w[0];
        if (op == "track") {
            if (!Count(w, 2, 99, "track <name>")) return false;
            std::string name;
            // Joined with single spaces, so runs of blanks in the file do not reach the name.
            for (size_t i = 1; i < w.size(); ++i) {
                if (i > 1) name += ' ';
                name.append(w[i]);
            }
            score_.name = name;
            return true;
        }
        if (op == "tempo") {
            if (!Count(w, 2, 2, "tempo <beats per minute>")) return false;
            double bpm = 0;
            // Perform divides by the tempo, so zero and negative values must be stopped here.
            if (!Number(w[1], bpm) || bpm < 40 || bpm > 300)
                return Fail("tempo must be 40..300 beats per minute, not " + Q(w[1]));
            score_.tempo = bpm;
            return true;
        }
        if (op == "meter") {
            // Only stored here; the beats are applied when the score is performed, so the line may
            // come before or after the parts.
            return Count(w, 2, 2, "meter <beats per bar>") &&
                   Range("meter", w[1], 2, 12, score_.beatsPerBar);
        }
        if (op == "seed") {
            int seed = 0;
            // Read as an int, hence a limit that fits one; the conversion to unsigned then cannot
            // change the value.
            if (!Count(w, 2, 2, "seed <number>") || !Range("seed", w[1], 0, 1 << 30, seed))
                return false;
            score_.seed = static_cast<uint32_t>(seed);
            return true;
        }
        if (op == "key") {
            if (!Count(w, 3, 3, "key <note> <mode>")) return false;
            size_t used = 0;
            // The note must use up its word: in "Am" it takes one letter of two, so the line is
            // refused. The mode is a word of its own.
            if (!PitchClass(w[1], score_.keyRoot, used) || used != w[1].size())
                return Fail("unknown key note " + Q(w[1]) + " (A..G, # or b)");
            if (!ParseMode(w[2], score_.scale))
                return Fail("unknown mode " + Q(w[2]) +
                            " (major minor dorian phrygian lydian mixolydian harmonic)");
            return true;
        }
        if (op == "loop") {
            score_.loop = true;
            return Count(w, 1, 1, "loop");
        }
        if (op == "instrument") return InstrumentLine(w);
        if (op == "chords") return ChordsLine(w);
        if (op == "form") return FormLine(w);
        if (op == "part") return PartLine(w);
        return Fail("unknown statement " + Q(op) +
                    " (track tempo meter seed key loop instrument chords form part)");
    }

    // Splits name=value words and checks the names only; the caller checks the values with Range.
    // An option given twice keeps its last value. The views in `out` point into the line being
    // read.
    bool Options(const std::vector<std::string_view>& w, size_t from,
                 const std::map<std::string_view, std::pair<int, int>>& known,
                 std::map<std::string_view, std::string_view>& out) {
        for (size_t i = from; i < w.size(); ++i) {
            const size_t eq = w[i].find('=');
            const std::string_view name = w[i].substr(0, eq);
            // Without a '=' the name is the whole word, so "volume" alone would be found among the
            // known names; the first test catches it.
            if (eq == std::string_view::npos || !known.count(name)) {
                std::string names;
                for (const auto& [n, range] : known) {
                    if (!names.empty()) names += ' ';
                    names.append(n).append("=");
                }
                return Fail("unknown option " + Q(w[i]) + " (" + names + ")");
            }
            out[name] = w[i].substr(eq + 1);
        }
        return true;
    }

    bool InstrumentLine(const std::vector<std::string_view>& w) {
        if (!Count(w, 3, 6, "instrument <channel> <program> [volume=] [pan=] [reverb=]"))
            return false;
        Instrument in;
        if (!Range("channel", w[1], 1, 16, in.channel)) return false;
        if (!Range("program", w[2], 1, 128, in.program)) return false;
        std::map<std::string_view, std::string_view> options;
        if (!Options(w, 3, {{"volume", {0, 127}}, {"pan", {0, 127}}, {"reverb", {0, 127}}},
                     options))
            return false;
        // An option left out keeps the default from Instrument. One with nothing after the '='
        // fails in Range, because an empty word is not a number.
        if (options.count("volume") && !Range("volume", options["volume"], 0, 127, in.volume))
            return false;
        if (options.count("pan") && !Range("pan", options["pan"], 0, 127, in.pan)) return false;
        if (options.count("reverb") && !Range("reverb", options["reverb"], 0, 127, in.reverb))
            return false;
        // One instrument per channel, since parts refer to their instrument by channel alone.
        for (const Instrument& other : score_.instruments)
            if (other.channel == in.channel)
                return Fail("channel " + std::to_string(in.channel) + " has an instrument already");
        score_.instruments.push_back(in);
        return true;
    }

    bool ChordsLine(const std::vector<std::string_view>& w) {
        if (!Count(w, 3, 999, "chords <name> <chord>...")) return false;
        const std::string name(w[1]);
        // A form line copies the chords when it is read, so a second declaration would change only
        // the form lines below it.
        if (progressions_.count(name)) return Fail("chords " + Q(name) + " are declared twice");
        std::vector<Chord> bars;
        for (size_t i = 2; i < w.size(); ++i) {
            Chord chord;
            if (!ParseChord(w[i], chord))
                return Fail("unknown chord " + Q(w[i]) +
                            " (a root A..G with # or b, then one of: m 7 m7 maj7 sus2 sus4 dim "
                            "5, or nothing)");
            bars.push_back(chord);
        }
        progressions_[name] = bars;
        return true;
    }

    // Appends to the bars, so several form lines join up in file order. With a verse of four bars
    // and a chorus of eight, "verse*2 chorus" adds 16.
    bool FormLine(const std::vector<std::string_view>& w) {
        if (!Count(w, 2, 999, "form <chords name>[*times]...")) return false;
        for (size_t i = 1; i < w.size(); ++i) {
            std::string_view word = w[i];
            int times = 1;
            // The count is what follows the first '*', so "verse*" is refused for its empty count.
            // Without a star the chords are played once.
            if (size_t star = word.find('*'); star != std::string_view::npos) {
                if (!Range("repeat count", word.substr(star + 1), 1, 999, times)) return false;
                word = word.substr(0, star);
            }
            auto it = progressions_.find(std::string(word));
            if (it == progressions_.end())
                return Fail("form names chords " + Q(word) + " that are not declared above");
            // Tested before anything is copied, so a large count costs no memory: at 4090 bars,
            // four more played twice would make 4098, over the limit of 4096.
            if (score_.bars.size() + it->second.size() * static_cast<size_t>(times) > kMaxBars)
                return Fail("the form has more than " + std::to_string(kMaxBars) +
                            " bars; no track is that long");
            for (int t = 0; t < times; ++t)
                score_.bars.insert(score_.bars.end(), it->second.begin(), it->second.end());
        }
        // Kept for Finish, which names this line when a part starts too late; with several form
        // lines it is the last one.
        formLine_ = line_;
        return true;
    }

    bool PartLine(const std::vector<std::string_view>& w) {
        if (!Count(w, 6, 9,
                   "part <channel> <kind> <pitch> <steps> <pattern> [vel=] [bars=A-B] "
                   "[phrase=]"))
            return false;
        Part part;
        part.line = line_;
        if (!Range("channel", w[1], 1, 16, part.channel)) return false;
        if (!ParseKind(w[2], part.kind))
            return Fail("unknown part kind " + Q(w[2]) + " (chord tones drum melody)");
        if (!ParsePitch(w[3], part.pitch))
            return Fail("pitch must be a note such as C4 or a MIDI number 0..127, not " + Q(w[3]));
        if (!Range("steps", w[4], 1, 64, part.stepsPerBar)) return false;
        // Bar lines are only for the reader's eye and are dropped wherever they stand, so they
        // count neither as steps nor as a check of the bar length.
        for (char c : w[5])
            if (c != '|') part.pattern += c;
        const std::string_view allowed = Allowed(part.kind);
        for (char c : part.pattern)
            if (allowed.find(c) == std::string_view::npos)
                return Fail(std::string("pattern has '") + c + "'; a " + std::string(w[2]) +
                            " part takes \"" + std::string(allowed) + "\"");
        // Perform repeats the pattern by whole bars, so a remainder would never be played. Six
        // steps at four to a bar leave 2 and are refused.
        if (part.pattern.size() % static_cast<size_t>(part.stepsPerBar) != 0)
            return Fail("pattern has " + std::to_string(part.pattern.size()) +
                        " steps, not a whole number of bars of " +
                        std::to_string(part.stepsPerBar));
        std::map<std::string_view, std::string_view> options;
        if (!Options(w, 6, {{"vel", {1, 127}}, {"bars", {1, 999}}, {"phrase", {1, 16}}}, options))
            return false;
        if (options.count("vel") && !Range("vel", options["vel"], 1, 127, part.velocity))
            return false;
        if (options.count("phrase") && !Range("phrase", options["phrase"], 1, 16, part.phrase))
            return false;
        // "bars=5-" leaves lastBar at 0, which means to the end; "bars=5" is refused for lack of a
        // dash. When the first number is bad, the general message here replaces the one Range had
        // set.
        if (options.count("bars")) {
            const std::string_view bars = options["bars"];
            const size_t dash = bars.find('-');
            if (dash == std::string_view::npos ||
                !Range("first bar", bars.substr(0, dash), 1, 999, part.firstBar))
                return Fail("bars must be A-B or A- (1-based, inclusive), not " + Q(bars));
            // The first bar is the lower limit, so 4-3 is refused while 4-4 plays a single bar. An
            // end beyond the form is accepted, because Perform stops at the last bar.
            if (dash + 1 < bars.size() &&
                !Range("last bar", bars.substr(dash + 1), part.firstBar, 999, part.lastBar))
                return false;
        }
        // Looks only at instruments read so far, so one declared further down does not count.
        bool found = false;
        for (const Instrument& in : score_.instruments)
            found |= in.channel == part.channel;
        if (!found)
            return Fail("channel " + std::to_string(part.channel) +
                        " has no instrument; declare it with 'instrument' first");
        if (score_.parts.size() >= kMaxParts)
            return Fail("more than " + std::to_string(kMaxParts) + " parts");
        score_.parts.push_back(part);
        return true;
    }

    bool Finish() {
        if (score_.name.empty()) return Fail(line_, "no 'track <name>' line");
        if (score_.bars.empty()) return Fail(line_, "no 'form' line: the track has no bars");
        if (score_.parts.empty()) return Fail(line_, "no 'part' line: the track plays nothing");
        const int bars = static_cast<int>(score_.bars.size());
        // Cannot be tested in PartLine, as the form may follow the parts. Bars count from 1, so in
        // a form of 8 a part may start at 8 but not at 9. The message points at the part's own
        // line.
        for (const Part& part : score_.parts)
            if (part.firstBar > bars)
                return Fail(part.line, "the part starts at bar " + std::to_string(part.firstBar) +
                                           " but the form (line " + std::to_string(formLine_) +
                                           ") has " + std::to_string(bars) + " bars");
        return true;
    }

    std::string file_;
    int line_ = 0;
    int formLine_ = 0;
    std::string error_;
    // Starts with the defaults of Score, which stand for any statement the file leaves out, such
    // as 120 beats a minute.
    Score score_;
    // Owns its names and chords, so it does not depend on the views of the line that declared
    // them.
    std::map<std::string, std::vector<Chord>> progressions_;
};

}  // namespace

// A new Reader for each call, so calls share no state. The file name serves only for messages, and
// the score keeps copies rather than views of `text`.
platform::Result<Score> ParseScore(std::string_view text, const std::string& fileName) {
    return Reader(fileName).Read(text);
}

platform::Result<Score> LoadScore(const std::filesystem::path& path, std::string& text) {
    auto read = platform::ReadTextFile(path, "note file", kMaxFileBytes);
    if (!read) return platform::Result<Score>::Fail(read.error());
    // Handed over before parsing, so the caller has the text even when the score is refused; when
    // the file cannot be read, `text` is left as it was.
    text = std::move(*read);
    return ParseScore(text, path.string());
}

}  // namespace music
