// Replay: a run's input, frame by frame, written by --record and played back by --replay.
//
// The file: a first line "octaroll replay 1", then "seed N", then "option NAME VALUE" lines for
// the options that shape a run (ads, review, steering, mobile, and the keys bound to turning
// left, right and pausing, "keys L,R,P" with an empty name for a default), then "frame F EVENT"
// lines in order, EVENT being one of input::Input's recorded lines. Played back headless with the
// same seed and options, the run is the same run, bit for bit (compare the stats' stateHash).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/Result.h"
#include "platform/input/Input.h"

namespace platform {
class Engine;
}

namespace app {

struct Replay {
    uint64_t seed = 0;
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::pair<int64_t, std::string>> events;  // frame, event line

    std::string Text() const;
    static platform::Result<Replay> Parse(const std::string& text, const std::string& fileName);
    static platform::Result<Replay> Load(const std::filesystem::path& path);
};

// Feeds a replay's events in their frames.
class ReplaySource : public input::Source {
  public:
    ReplaySource(Replay replay, const platform::Engine& engine)
        : replay_(std::move(replay)), engine_(engine) {}
    void Pump(input::Input& input, double unscaledTime) override;

  private:
    Replay replay_;
    const platform::Engine& engine_;
    size_t next_ = 0;
};

// Takes the seed and the run-shaping options of the replay named by options.replay into options
// (the replay's own values win). False, with the message, when the replay cannot be read.
struct Options;
bool TakeReplayOptions(Options& options, std::string& error);
// The "keys" option's value for the three bound keys.
std::string JoinKeys(const std::vector<std::string>& keys);

// A hash of the game's state: the player, the score and level, every segment and threat.
uint64_t StateHash(const platform::Engine& engine);

}  // namespace app
