// Replay: a whole run, written by --record and played back by --replay.
//
// The file (format 2) has one item a line:
//   octaroll replay 2
//   seed N
//   option NAME VALUE    the options that shape a run: ads fill|nofill|failshow, review ok|fail,
//                        steering fixed|free, mobile 0|1, free-camera 0|1, and assets PATH
//                        when the run was given --assets
//   screen W H           the input's screen in pixels when the run began
//   assets-checksum HEX  of levels.toml and config.toml as the run read them
//   setting KEY VALUE    each value the store held when the run began (KEY with %XX for bytes
//                        outside printable ASCII, for spaces and for '%')
//   frame F EVENT        in frame order (F as the clock counts frames: 1 is the first); EVENT is
//                        one of input::Input's recorded lines, "screen W H" (the window was
//                        resized), "dt T" (a frame time other than 1/60 s, as a C hex float) or
//                        "focus-lost" (the window lost the focus before the frame)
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

namespace platform {
class Engine;
}

namespace app {

struct ReplayEvent {
    enum class Kind { Input, Screen, FrameTime, FocusLost };
    int64_t frame = 0;
    Kind kind = Kind::Input;
    std::string text;  // as written after the frame number
    int width = 0, height = 0;
    double seconds = 0.0;

    static ReplayEvent Input(int64_t frame, std::string line);
    static ReplayEvent Screen(int64_t frame, int width, int height);
    static ReplayEvent FrameTime(int64_t frame, double seconds);
    static ReplayEvent FocusLost(int64_t frame);
};

struct Replay {
    static constexpr int kVersion = 2;
    // A long window run writes a few lines a frame; more than this is not a replay.
    static constexpr size_t kMaxBytes = 256u << 20;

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

  private:
    std::shared_ptr<const Replay> replay_;
    const platform::Engine& engine_;
    size_t next_ = 0, nextBetween_ = 0;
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
    // After the run: its length.
    void Finish();

  private:
    Replay& replay_;
    platform::Engine& engine_;
    input::Source* inner_;
    std::pair<int, int> screen_;
};

// Takes the seed, the run-shaping options and the assets folder of the replay named by
// options.replay into options (the replay's own values win), and keeps the replay in
// options.replayed. False, with the message, when the replay cannot be read.
struct Options;
bool TakeReplayOptions(Options& options, std::string& error);

// A hash of the game's state: the player, the score and level, every segment and threat.
uint64_t StateHash(const platform::Engine& engine);

}  // namespace app
