// Replay: the replay file, its source and its recorder, and the state hash that shows two runs
// were the same.
#include "app/Replay.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "app/HeadlessHost.h"
#include "app/Options.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/Excerpt.h"
#include "platform/file/TextFile.h"
#include "platform/outside/LocalAdverts.h"
#include "player/PlayerController.h"
#include "player/ScoreManager.h"
#include "tunnel/Threat.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace app {

namespace {

// Turns a recorded run into text and back, and feeds it to a new run so that the same frames see
// the same input, screen, frame times and sound. While recording, the recorder sits in front of
// the engine's input source and appends events stamped with the clock's frame count; Finish sets
// the length before the text is written. On playback, Parse checks the whole file first, then the
// source hands out the events through three separate cursors over one list. Those cursors only
// move forward, so the events must stay in frame order.
constexpr std::string_view kHeader = "octaroll replay ";
// The largest screen side a replay may name: the window's own limit with room for high DPI.
constexpr int kLargestScreen = 65536;
// The window sizes --window allows.
constexpr int kSmallestWindow = 64, kLargestWindow = 16384;
// The most sound a frame may mix: a minute at 48 kHz (a frame is capped far below that).
constexpr int64_t kMostSoundFrames = 60 * 48000;

// A running 64-bit hash: each byte is xored in, then the whole is multiplied, so the order of the
// bytes counts as well as their values. Two hashes compare only when the same values were added in
// the same order and widths.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& v) {
        // Hashes the value as it lies in memory: padding bytes would count too, and 0.0 and -0.0
        // differ. Give it plain values without padding.
        Bytes(&v, sizeof v);
    }
};

// The values each option may take; an empty list takes any text (a path).
struct KnownOption {
    const char* name;
    std::vector<std::string> values;
    // Parse refuses a newer option in an older file as unknown: "music" in a format 1 replay is an
    // error, while "ads" is read in each format.
    int since;  // the first format that has it
};

const std::vector<KnownOption>& KnownOptions() {
    // Built on the first call and kept, so the iterators Parse takes from separate calls belong to
    // the same list.
    static const std::vector<KnownOption> known = {
        {"ads", {"fill", "nofill", "failshow"}, 1},
        {"review", {"ok", "fail"}, 1},
        {"steering", {"fixed", "free"}, 1},
        {"mobile", {"0", "1"}, 1},
        {"free-camera", {"0", "1"}, 2},
        {"assets", {}, 2},
        {"music", {"tones", "composed", "composed-late"}, 2},
    };
    return known;
}

// A bad value is quoted in a message as every outside text is: cut to a line's worth, its
// control bytes written out so that nothing in it can steer the terminal.
std::string Quoted(std::string_view text) {
    return platform::Excerpt(text);
}

// True only when the whole text is one number that fits T. An empty text, a leading space or plus
// sign, and trailing characters all fail. "12x" fails although value has already become 12, so
// callers must not use value after a false.
template <class T>
bool Whole(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// Splits off the first word (up to a space) of text.
std::string_view Word(std::string_view& text) {
    // Without a space, find gives npos and the clamp makes the whole text the word, leaving text
    // empty. Just one space is taken: in "frame  5" the second word is empty, which Whole then
    // refuses.
    const size_t space = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, space);
    text.remove_prefix(std::min(space + 1, text.size()));
    return word;
}

// Makes a settings key a single word, since Parse ends the key at the first space. Spaces, control
// bytes, bytes from 0x7f up and the percent sign itself become a percent sign and two hex digits:
// "a b%" is written "a%20b%25".
std::string EscapeKey(std::string_view key) {
    std::string out;
    for (const char c : key) {
        // Through unsigned char, because a char may be signed: a byte such as 0xC3 would otherwise
        // be negative and print as more than two digits.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// The reverse of EscapeKey, and as strict: only upper-case hex digits are taken. On false, key may
// hold the part read so far.
bool UnescapeKey(std::string_view text, std::string& key) {
    key.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            key += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%2" at the end fails here instead of being read
        // past the end.
        if (i + 2 >= text.size()) return false;
        unsigned value = 0;
        for (size_t j = i + 1; j <= i + 2; ++j) {
            const char h = text[j];
            // Each digit shifts the earlier one up by four bits: "%41" gives 4, then 4 * 16 + 1 =
            // 65, the letter A.
            value <<= 4;
            if (h >= '0' && h <= '9')
                value |= static_cast<unsigned>(h - '0');
            else if (h >= 'A' && h <= 'F')
                value |= static_cast<unsigned>(h - 'A' + 10);
            else
                return false;
        }
        key += static_cast<char>(value);
        // Skips the two digits; the loop's own step passes the percent sign.
        i += 2;
    }
    return true;
}

// Reads "1280 720": Word takes the width and leaves the height as the whole rest, so a third
// number makes the height fail. Zero and negative sides are refused too.
bool ScreenSize(std::string_view text, int& width, int& height) {
    const std::string_view w = Word(text);
    return Whole(w, width) && Whole(text, height) && width > 0 && height > 0 &&
           width <= kLargestScreen && height <= kLargestScreen;
}

// "dt" as written: a C hex float, so that the frame time comes back bit for bit.
bool FrameSeconds(std::string_view text, double& seconds) {
    // strtod needs a terminating zero, which a view into the middle of the file lacks.
    const std::string copy(text);
    char* end = nullptr;
    seconds = std::strtod(copy.c_str(), &end);
    // The end pointer must reach the end of the copy, so "0.5s" fails. strtod also reads "inf" and
    // "nan", hence the isfinite test before the range.
    return !copy.empty() && end == copy.c_str() + copy.size() && std::isfinite(seconds) &&
           seconds >= 0.0 && seconds <= 60.0;
}

std::string HexFloat(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

}  // namespace

// In each of these makers, text is what follows "frame N " in the file, and the typed fields are
// what playback uses. Text() writes only text, so its wording must stay what Parse accepts for
// that kind.
ReplayEvent ReplayEvent::Input(int64_t frame, std::string line) {
    ReplayEvent e;
    e.frame = frame;
    e.kind = Kind::Input;
    e.text = std::move(line);
    return e;
}

ReplayEvent ReplayEvent::Screen(int64_t frame, int width, int height) {
    ReplayEvent e;
    e.frame = frame;
    e.kind = Kind::Screen;
    e.text = "screen " + std::to_string(width) + " " + std::to_string(height);
    e.width = width;
    e.height = height;
    return e;
}

ReplayEvent ReplayEvent::FrameTime(int64_t frame, double seconds) {
    ReplayEvent e;
    e.frame = frame;
    e.kind = Kind::FrameTime;
    // The text holds the exact bits and not a rounded decimal; a rounded frame time would let the
    // replayed run drift from the recorded one.
    e.text = "dt " + HexFloat(seconds);
    e.seconds = seconds;
    return e;
}

ReplayEvent ReplayEvent::Sound(int64_t frame, int64_t soundFrames) {
    ReplayEvent e;
    e.frame = frame;
    e.kind = Kind::Sound;
    e.text = "sound " + std::to_string(soundFrames);
    e.soundFrames = soundFrames;
    return e;
}

ReplayEvent ReplayEvent::FocusLost(int64_t frame) {
    ReplayEvent e;
    e.frame = frame;
    e.kind = Kind::FocusLost;
    e.text = "focus-lost";
    return e;
}

// The first match wins; Parse refuses a repeated name, so a parsed replay has one value at most.
// Parse itself calls this to find the repeat.
std::optional<std::string> Replay::Option(const std::string& name) const {
    for (const auto& [key, value] : options)
        if (key == name) return value;
    return std::nullopt;
}

// Writes the current format whatever version this replay was read from. Events go out in list
// order, which must be frame order for Parse to take them back.
std::string Replay::Text() const {
    std::ostringstream out;
    out << kHeader << kVersion << "\nseed " << seed << "\n";
    for (const auto& [name, value] : options)
        out << "option " << name << " " << value << "\n";
    if (screen) out << "screen " << screen->first << " " << screen->second << "\n";
    if (assetsChecksum) {
        // Sixteen digits, padded with zeros, and the terminating zero.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016" PRIx64, *assetsChecksum);
        out << "assets-checksum " << hex << "\n";
    }
    for (const auto& [key, value] : settings)
        out << "setting " << EscapeKey(key) << " " << value << "\n";
    for (const ReplayEvent& event : events)
        out << "frame " << event.frame << " " << event.text << "\n";
    // Has to be the last line: Parse refuses anything but blank lines after it, and takes its
    // absence as a sign that the file was cut short.
    if (frames) out << "frames " << *frames << "\n";
    return out.str();
}

// Stops at the first mistake and returns it as "name:line: what", so a replay that comes back has
// passed every check here and playback need not repeat them.
Result<Replay> Replay::Parse(const std::string& text, const std::string& fileName) {
    int number = 0;
    const auto fail = [&](const std::string& what) {
        return Result<Replay>::Fail(fileName + ":" + std::to_string(number) + ": " + what);
    };
    Replay r;
    std::string_view rest = text;
    // Gives the next line without its line end; a file that ends in a newline yields no extra
    // empty line. One carriage return is dropped, so files with CRLF line ends read the same.
    const auto nextLine = [&rest](std::string_view& line) {
        if (rest.empty()) return false;
        const size_t end = std::min(rest.find('\n'), rest.size());
        line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        return true;
    };

    std::string_view line;
    ++number;
    if (!nextLine(line) || !line.starts_with(kHeader))
        return fail("expected \"octaroll replay " + std::to_string(kVersion) +
                    "\", the first line of a replay");
    if (!Whole(line.substr(kHeader.size()), r.version) || r.version < 1)
        return fail("expected the replay's format after \"octaroll replay\", found " +
                    Quoted(line.substr(kHeader.size())));
    if (r.version > kVersion)
        return fail("the replay is in format " + std::to_string(r.version) +
                    ", written by a newer octaroll; this one reads formats 1 to " +
                    std::to_string(kVersion));

    bool seeded = false;
    int64_t lastFrame = 0;
    // A scratch input that each input event is applied to, so that a line the game would not
    // understand is reported now with its line number, not met in the middle of the run.
    input::Input probe;
    while (nextLine(line)) {
        ++number;
        if (line.empty()) continue;
        // A replay is plain text, one event to a line: a control byte (a stray carriage return
        // inside a key's name, say) would not be written back as it was read.
        const auto control = std::find_if(line.begin(), line.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7f;
        });
        if (control != line.end()) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(*control));
            return fail(std::string("a control character (byte ") + hex +
                        ") in the line; a replay is plain text");
        }
        if (r.frames) return fail("nothing may follow the run's length (\"frames N\")");
        std::string_view words = line;
        const std::string_view word = Word(words);
        if (word == "seed") {
            if (seeded) return fail("a second seed line");
            if (!Whole(words, r.seed))
                return fail("expected \"seed N\" with a whole number, found " + Quoted(words));
            seeded = true;
        } else if (word == "option") {
            // Word leaves the rest of the line in words, so a path with spaces in it stays one
            // value.
            const std::string name(Word(words));
            const auto known =
                std::find_if(KnownOptions().begin(), KnownOptions().end(),
                             [&](const KnownOption& option) { return name == option.name; });
            if (known == KnownOptions().end() || known->since > r.version)
                return fail("unknown option " + Quoted(name));
            if (r.Option(name)) return fail("the option " + name + " is given twice");
            const std::string value(words);
            if (value.empty()) return fail("the option " + name + " has no value");
            if (!known->values.empty() && std::find(known->values.begin(), known->values.end(),
                                                    value) == known->values.end()) {
                std::string allowed;
                // Joins the choices as a sentence would: "fill, nofill or failshow", or "0 or 1"
                // for two.
                for (size_t i = 0; i < known->values.size(); ++i)
                    allowed += (i == 0                          ? ""
                                : i + 1 == known->values.size() ? " or "
                                                                : ", ") +
                               known->values[i];
                return fail("the option " + name + " must be " + allowed + ", found " +
                            Quoted(value));
            }
            r.options.emplace_back(name, value);
        } else if (word == "screen" && r.version >= 2) {
            // The screen at the start of the run; a later change comes as "frame F screen W H". In
            // format 1 this word falls through to the error at the end.
            int width = 0, height = 0;
            if (!ScreenSize(words, width, height))
                return fail("expected \"screen WIDTH HEIGHT\" in pixels, found " + Quoted(words));
            r.screen = {width, height};
        } else if (word == "assets-checksum" && r.version >= 2) {
            uint64_t sum = 0;
            const char* end = words.data() + words.size();
            // Base 16, so Whole does not serve here. The digits may be in either case, and a "0x"
            // in front is refused.
            const auto [ptr, ec] = std::from_chars(words.data(), end, sum, 16);
            if (words.empty() || ec != std::errc() || ptr != end)
                return fail("expected \"assets-checksum\" and 16 hex digits, found " +
                            Quoted(words));
            r.assetsChecksum = sum;
        } else if (word == "setting" && r.version >= 2) {
            std::string key;
            int64_t value = 0;
            // The order matters: Word must take the key off words before Whole reads the value
            // from what is left, and || keeps that order.
            if (!UnescapeKey(Word(words), key) || key.empty() || !Whole(words, value))
                return fail("expected \"setting KEY VALUE\", found " + Quoted(line));
            r.settings.emplace_back(std::move(key), value);
        } else if (word == "frame") {
            int64_t frame = -1;
            if (!Whole(Word(words), frame) || frame < 0)
                return fail("expected \"frame F EVENT\" with a frame number, found " +
                            Quoted(line));
            // Equal frames are allowed, as one frame may have several events. A step back is not:
            // the playback cursors would have passed the place and the event would come late or be
            // dropped.
            if (frame < lastFrame)
                return fail("frame " + std::to_string(frame) + " comes after frame " +
                            std::to_string(lastFrame) + ": frame lines must be in order");
            lastFrame = frame;
            // A copy, so that words keeps the whole event: an input event is checked, stored and
            // quoted from it.
            std::string_view event = words;
            const std::string_view verb = Word(event);
            if (r.version >= 2 && verb == "screen") {
                int width = 0, height = 0;
                if (!ScreenSize(event, width, height))
                    return fail("expected \"screen WIDTH HEIGHT\" in pixels, found " +
                                Quoted(event));
                r.events.push_back(ReplayEvent::Screen(frame, width, height));
            } else if (r.version >= 2 && verb == "dt") {
                double seconds = 0.0;
                if (!FrameSeconds(event, seconds))
                    return fail("expected a frame time in seconds after \"dt\", found " +
                                Quoted(event));
                r.events.push_back(ReplayEvent::FrameTime(frame, seconds));
            } else if (r.version >= 2 && verb == "sound") {
                // Frames of sound, not of the run: this local is unrelated to the replay's own
                // length.
                int64_t frames = -1;
                if (!Whole(event, frames) || frames < 0 || frames > kMostSoundFrames)
                    return fail(
                        "expected the frames of sound the card took after \"sound\", "
                        "found " +
                        Quoted(event));
                r.events.push_back(ReplayEvent::Sound(frame, frames));
            } else if (r.version >= 2 && words == "focus-lost") {
                r.events.push_back(ReplayEvent::FocusLost(frame));
            } else {
                // Whatever no verb above claimed must be input. In a format 1 replay that includes
                // "screen", "dt", "sound" and "focus-lost", which are tried as input lines there.
                if (!probe.Apply(words)) return fail("not an input event: " + Quoted(words));
                r.events.push_back(ReplayEvent::Input(frame, std::string(words)));
            }
        } else if (word == "frames" && r.version >= 2) {
            int64_t frames = -1;
            if (!Whole(words, frames) || frames < 0)
                return fail("expected \"frames N\", the run's length, found " + Quoted(words));
            // Since later lines are refused, checking the last event's frame covers them all. A
            // length equal to that frame is fine: frames count from the clock, and Finish keeps
            // events up to the length itself.
            if (frames < lastFrame)
                return fail("the run ends at frame " + std::to_string(frames) +
                            ", before its frame " + std::to_string(lastFrame));
            r.frames = frames;
        } else {
            return fail("expected \"seed\", \"option\" or \"frame\", found " + Quoted(word));
        }
    }
    if (!seeded) return fail("the replay has no seed line");
    // Format 1 has no length line, so its replays come back with frames unset and the caller has
    // to cope without one.
    if (r.version >= 2 && !r.frames)
        return fail("the replay ends before its length (\"frames N\"): it was cut short");
    return r;
}

// A file that cannot be read, or is over the size limit, gives the reader's message; a mistake in
// the text gives Parse's, with the path in front.
Result<Replay> Replay::Load(const std::filesystem::path& path) {
    Result<std::string> text = platform::ReadTextFile(path, "replay", kMaxBytes);
    if (!text) return Result<Replay>::Fail(text.error());
    return Parse(*text, path.string());
}

// Identifies the two files by content. One that cannot be read counts as empty, so a missing file
// and an empty one give the same sum.
uint64_t AssetsChecksum(const std::filesystem::path& assets) {
    Fnv f;
    for (const char* name : {"levels.toml", "config.toml"}) {
        Result<std::string> text = platform::ReadTextFile(assets / name, name, 64u << 20);
        const std::string bytes = text ? *text : std::string();
        const uint64_t size = bytes.size();
        // Without the sizes, "ab" then "c" would hash the same as "a" then "bc".
        f.Add(size);  // so that bytes moved from one file to the other still count
        f.Bytes(bytes.data(), bytes.size());
    }
    return f.h;
}

// Hands the clock's current frame its input and screen changes, in file order. Times, sounds and
// lost focus are passed over here, as the other two cursors deal with them.
void ReplaySource::Pump(input::Input& input, double) {
    const int64_t frame = engine_.clock.frameCount();
    const std::vector<ReplayEvent>& events = replay_->events;
    for (; next_ < events.size() && events[next_].frame <= frame; ++next_) {
        const ReplayEvent& e = events[next_];
        // An event for a frame already gone by is dropped, not applied late.
        if (e.frame != frame) continue;
        if (e.kind == ReplayEvent::Kind::Input) {
            input.Apply(e.text);
        } else if (e.kind == ReplayEvent::Kind::Screen) {
            input.screenWidth = e.width;
            input.screenHeight = e.height;
        }
    }
}

// Takes the frame number as an argument because it concerns the frame about to run, before the
// clock counts it; the recorder stamps these events one ahead to match. Without a recorded time
// the frame gets the fixed headless length, the very case the recorder leaves out.
double ReplaySource::BeforeFrame(int64_t frame, const std::function<void()>& focusLost) {
    double seconds = HeadlessHost::frameSeconds;
    const std::vector<ReplayEvent>& events = replay_->events;
    for (; nextBetween_ < events.size() && events[nextBetween_].frame <= frame; ++nextBetween_) {
        const ReplayEvent& e = events[nextBetween_];
        if (e.frame != frame) continue;
        if (e.kind == ReplayEvent::Kind::FrameTime) seconds = e.seconds;
        if (e.kind == ReplayEvent::Kind::FocusLost && focusLost) focusLost();
    }
    return seconds;
}

// No sound event for this frame means the card took what the clock asked for, so clockFrames is
// returned. If a frame has several, the last counts.
int64_t ReplaySource::SoundFrames(int64_t clockFrames) {
    const int64_t frame = engine_.clock.frameCount();
    const std::vector<ReplayEvent>& events = replay_->events;
    int64_t frames = clockFrames;
    for (; nextSound_ < events.size() && events[nextSound_].frame <= frame; ++nextSound_)
        if (events[nextSound_].frame == frame &&
            events[nextSound_].kind == ReplayEvent::Kind::Sound)
            frames = events[nextSound_].soundFrames;
    return frames;
}

// Searches the whole list and moves no cursor, so it may be asked at any point of the run.
bool ReplaySource::hasSound() const {
    return std::any_of(replay_->events.begin(), replay_->events.end(),
                       [](const ReplayEvent& e) { return e.kind == ReplayEvent::Kind::Sound; });
}

// On playback the recorded count decides; otherwise the output's own count does, and the recorder
// is told of it. So without a replay there must be a recorder. With no output, the clock's count
// is taken as it is.
int64_t SoundClock::FramesToMix(int64_t clockFrames) {
    if (replay_) {
        const int64_t frames = replay_->SoundFrames(clockFrames);
        // The output still hears of the frame, so that a card keeps its own count.
        if (inner_) inner_->FramesToMix(clockFrames);
        return frames;
    }
    const int64_t taken = inner_ ? inner_->FramesToMix(clockFrames) : clockFrames;
    recorder_->Sound(clockFrames, taken);
    return taken;
}

void SoundClock::Write(const float* stereo, int frames) {
    if (inner_) inner_->Write(stereo, frames);
}

// The source in place is remembered before this one replaces it, and Pump passes on to it. The
// replay and the engine are held by reference and must outlive the recorder.
ReplayRecorder::ReplayRecorder(Replay& replay, platform::Engine& engine)
    : replay_(replay),
      engine_(engine),
      inner_(engine.inputSource),
      screen_(engine.input.screenWidth, engine.input.screenHeight) {
    replay_.screen = screen_;
    engine_.inputSource = this;
    // Input lines arrive through this hook, not through Pump. It captures this, which is why the
    // destructor has to clear it.
    engine_.input.record = [this](const std::string& line) {
        replay_.events.push_back(ReplayEvent::Input(engine_.clock.frameCount(), line));
    };
}

ReplayRecorder::~ReplayRecorder() {
    engine_.input.record = nullptr;
    // Puts the old source back only if this one is still installed; a source set since then is
    // left alone.
    if (engine_.inputSource == this) engine_.inputSource = inner_;
}

// Notes a screen that differs from the last one seen, then lets the real source run. The screen
// event thus stands before the frame's inputs, and playback applies them in that order.
void ReplayRecorder::Pump(input::Input& input, double unscaledTime) {
    const std::pair<int, int> screen(input.screenWidth, input.screenHeight);
    if (screen != screen_) {
        screen_ = screen;
        replay_.events.push_back(
            ReplayEvent::Screen(engine_.clock.frameCount(), screen.first, screen.second));
    }
    if (inner_) inner_->Pump(input, unscaledTime);
}

double ReplayRecorder::FrameTime(double seconds) {
    // Called before the clock counts the frame, hence the + 1: with 41 frames counted, the time is
    // noted for frame 42. The exact comparison is meant: an equal time is what playback supplies
    // by itself.
    if (seconds != HeadlessHost::frameSeconds)
        replay_.events.push_back(ReplayEvent::FrameTime(engine_.clock.frameCount() + 1, seconds));
    return seconds;
}

void ReplayRecorder::Sound(int64_t clockFrames, int64_t taken) {
    // Only a difference is noted, since SoundFrames falls back to the clock's count. The frame is
    // already counted here, so there is no + 1.
    if (taken != clockFrames)
        replay_.events.push_back(ReplayEvent::Sound(engine_.clock.frameCount(), taken));
}

void ReplayRecorder::FocusLost() {
    replay_.events.push_back(ReplayEvent::FocusLost(engine_.clock.frameCount() + 1));
}

// Call it once the last frame has run and before the text is written. After 100 frames an event
// for frame 101 goes; kept, it would make Parse refuse the file, whose end would come before its
// last event.
void ReplayRecorder::Finish() {
    const int64_t frames = engine_.clock.frameCount();
    replay_.frames = frames;
    // A focus lost as the window closed was noted for a frame that never ran.
    std::erase_if(replay_.events, [frames](const ReplayEvent& e) { return e.frame > frames; });
}

// Lets the replay's values replace those given, and leaves alone what the replay does not name. On
// failure options is unchanged and error holds the message; with no replay asked for there is
// nothing to do.
bool TakeReplayOptions(Options& options, std::string& error) {
    if (!options.replay) return true;
    Result<Replay> replay = Replay::Load(*options.replay);
    if (!replay) {
        error = replay.error();
        return false;
    }
    options.seed = replay->seed;
    for (const auto& [name, value] : replay->options) {
        if (name == "ads") options.ads = value;
        if (name == "review") options.review = value;
        if (name == "steering") {
            options.freeSteering = value == "free";
            options.steeringGiven = true;  // the run's, over the stored choice it also carries
        }
        if (name == "mobile") options.mobile = value == "1";
        if (name == "free-camera") options.freeCamera = value == "1";
        // The exception: an assets folder already given wins over the recorded path, so a replay
        // can be played where the files lie elsewhere.
        if (name == "assets" && !options.assets) options.assets = value;
        if (name == "music") options.music = value;
    }
    // Played in a window, the window has the recorded run's screen (as points: a display with
    // more pixels than points shows another layout, and the replay may differ).
    if (replay->screen && replay->screen->first <= kLargestWindow &&
        replay->screen->second <= kLargestWindow) {
        // Small screens are raised to the least the window allows: 800 by 40 becomes 800 by 64.
        // With a side over the largest window, both given sizes stay.
        options.windowWidth = std::max(kSmallestWindow, replay->screen->first);
        options.windowHeight = std::max(kSmallestWindow, replay->screen->second);
    }
    // Comes last, because the move empties the replay the lines above read from.
    options.replayed = std::make_shared<const Replay>(std::move(*replay));
    return true;
}

// Two runs compare only if both hash the same fields in the same order, so adding, removing or
// moving a line here changes every hash. The objects go in as the scene lists them, and a missing
// player or event manager adds nothing.
uint64_t StateHash(const platform::Engine& engine) {
    Fnv f;
    const scene::Scene& scene = engine.scene;
    if (const auto* p = scene.FindObjectOfType<PlayerController>(true)) {
        f.Add(p->transform().localPosition);
        f.Add(p->transform().localRotation);
        f.Add(p->wantedRotation);
        f.Add(p->speed);
        f.Add(p->acceptInput);
    }
    if (const auto* flow = scene.FindObjectOfType<EventManager>(true)) f.Add(flow->gameNumber);
    f.Add(ScoreManager::score);
    f.Add(ScoreManager::levelScore);
    f.Add(TunnelManager::currentLevel);
    f.Add(EventManager::TunnelFlexStop);
    for (const TunnelSegment* s : scene.FindObjectsOfType<TunnelSegment>()) {
        f.Add(s->transform().localPosition);
        f.Add(static_cast<uint64_t>(s->activeThreats.size()));  // the same width everywhere
    }
    for (const Threat* t : scene.FindObjectsOfType<Threat>(true)) {
        f.Add(t->transform().localPosition);
        f.Add(t->transform().localRotation);
        // Whether a threat is switched on counts as well as where it is, so runs that differ only
        // in that give different hashes.
        f.Add(t->object().activeSelf());
    }
    return f.h;
}

}  // namespace app
