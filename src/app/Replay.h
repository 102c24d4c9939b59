// Replay: a whole run, written by --record and played back by --replay.
//
// The file (format 2) has one item a line:
//   octaroll replay 2
//   seed N
//   option NAME VALUE    the options that shape a run: ads fill|nofill|failshow, review ok|fail,
//                        steering fixed|free, mobile 0|1, free-camera 0|1,
//                        music tones|composed|composed-late (Options::music), and assets PATH
//                        when the run was given --assets
//   screen W H           the input's screen in pixels when the run began
//   assets-checksum HEX  of levels.toml and config.toml as the run read them
//   setting KEY VALUE    each value the store held when the run began (KEY with %XX for bytes
//                        outside printable ASCII, for spaces and for '%')
//   frame F EVENT        in frame order (F as the clock counts frames: 1 is the first); EVENT is
//                        one of input::Input's recorded lines, "screen W H" (the window was
//                        resized), "dt T" (a frame time other than 1/60 s, as a C hex float),
//                        "focus-lost" (the window lost the focus before the frame) or "sound N"
//                        (the sound card took N frames of 48 kHz sound at the end of the frame,
//                        not what the frame time makes: the card's clock ends the tracks)
//   frames N             the run's length, the last line: a file without it was cut short
// Format 1 (a seed, the ads, review, steering and mobile options and the input frames) is still
// read; such a run takes its length from the command line. Parse refuses, with "<file>:<line>:",
// anything else: an unknown option or value, a frame before the one above it or after the run's
// end, a second seed, a format newer than this program.
// Played back with the same options, settings and assets (main takes them from the file), the
// run is the same run, bit for bit: the same --stats line and stateHash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Result.h"
#include "platform/input/Input.h"
#include "platform/sound/Output.h"

namespace platform {
class Engine;
}

namespace app {

struct ReplayEvent {
    enum class Kind { Input, Screen, FrameTime, FocusLost, Sound };
    int64_t frame = 0;
    Kind kind = Kind::Input;
    std::string text;  // as written after the frame number
    int width = 0, height = 0;
    double seconds = 0.0;
    int64_t soundFrames = 0;

    static ReplayEvent Input(int64_t frame, std::string line);
    static ReplayEvent Screen(int64_t frame, int width, int height);
    static ReplayEvent FrameTime(int64_t frame, double seconds);
    static ReplayEvent FocusLost(int64_t frame);
    static ReplayEvent Sound(int64_t frame, int64_t soundFrames);
};

struct Replay {
    static constexpr int kVersion = 2;
    // A window run writes a few lines a frame, a few MB an hour at 144 Hz; more than this is
    // not a replay (and would take several times as much memory once read).
    static constexpr size_t kMaxBytes = 64u << 20;

    int version = kVersion;  // of the file read
    uint64_t seed = 0;
    std::vector<std::pair<std::string, std::string>> options;
    std::optional<std::pair<int, int>> screen;
    std::optional<uint64_t> assetsChecksum;
    std::vector<std::pair<std::string, int64_t>> settings;
    std::vector<ReplayEvent> events;
    std::optional<int64_t> frames;  // absent in format 1

    // The value of an option, or nothing when the file does not set it.
    std::optional<std::string> Option(const std::string& name) const;

    std::string Text() const;
    static Result<Replay> Parse(const std::string& text, const std::string& fileName);
    static Result<Replay> Load(const std::filesystem::path& path);
};

// Of levels.toml and config.toml in the assets folder, as the run reads them (a missing file
// counts as empty).
uint64_t AssetsChecksum(const std::filesystem::path& assets);

// Feeds a replay's events in their frames.
class ReplaySource : public input::Source {
  public:
    ReplaySource(std::shared_ptr<const Replay> replay, const platform::Engine& engine)
        : replay_(std::move(replay)), engine_(engine) {}
    // The frame's input lines and screen sizes.
    void Pump(input::Input& input, double unscaledTime) override;
    // Between frames, before frame `frame`: calls focusLost for each focus loss recorded there
    // and returns the frame's recorded time (1/60 s when none is).
    double BeforeFrame(int64_t frame, const std::function<void()>& focusLost);
    // The sound the mixer mixes at the end of this frame: what the recorded run's sound card
    // took, else what the frame time makes.
    int64_t SoundFrames(int64_t clockFrames);
    bool hasSound() const;

  private:
    std::shared_ptr<const Replay> replay_;
    const platform::Engine& engine_;
    size_t next_ = 0, nextBetween_ = 0, nextSound_ = 0;
};

// Writes what a run needs to be played again into a Replay as it runs: the input lines (through
// input::Input::record), the screen size when it changes, the frame times and the focus losses.
// It becomes the engine's input source and pumps the one it replaces.
class ReplayRecorder : public input::Source {
  public:
    ReplayRecorder(Replay& replay, platform::Engine& engine);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    void Pump(input::Input& input, double unscaledTime) override;
    // Between frames: the time the coming frame runs with, and a focus loss before it.
    double FrameTime(double seconds);
    void FocusLost();
    // At the end of a frame: what the sound card took, when it is not what the clock made.
    void Sound(int64_t clockFrames, int64_t taken);
    // After the run: its length.
    void Finish();

  private:
    Replay& replay_;
    platform::Engine& engine_;
    input::Source* inner_;
    std::pair<int, int> screen_;
};

// The mixer's output while a run is recorded or replayed: in a window the sound card decides how
// much is mixed each frame, and with it the frame in which a track ends (and the next is drawn
// from the random source). Recording, it notes what the card took; replaying, it mixes what the
// recorded card took. What is mixed goes on to the output it stands for, if any.
class SoundClock : public sound::Output {
  public:
    // Recording: asks `inner` and notes its answer in the recorder.
    SoundClock(ReplayRecorder& recorder, sound::Output* inner)
        : recorder_(&recorder), inner_(inner) {}
    // Replaying: the replay's answer; `inner` (a card, a file, or none) gets the sound.
    SoundClock(ReplaySource& replay, sound::Output* inner) : replay_(&replay), inner_(inner) {}

    int64_t FramesToMix(int64_t clockFrames) override;
    void Write(const float* stereo, int frames) override;
    bool realtime() const override { return inner_ && inner_->realtime(); }
    sound::Output* inner() const { return inner_; }

  private:
    ReplayRecorder* recorder_ = nullptr;
    ReplaySource* replay_ = nullptr;
    sound::Output* inner_;
};

// Takes the seed, the run-shaping options, the music, the assets folder and the window's size
// (its screen) of the replay named by options.replay into options (the replay's own values
// win), and keeps the replay in options.replayed. False, with the message, when the replay
// cannot be read.
struct Options;
bool TakeReplayOptions(Options& options, std::string& error);

// A hash of the game's state: the player, the score and level, every segment and threat.
uint64_t StateHash(const platform::Engine& engine);

}  // namespace app
