// HeadlessHost: runs the engine without a window, in fixed 1/60 s frames.
//
// main() (through RunHeadless) creates one, lets content build the scene, optionally plugs in
// an input script, then calls Run once. Run calls engine.Frame(1/60) until a limit is reached
// or a quit is asked (a script's quit, or RequestQuit from the game), then engine.Quit(). The
// limits are checked before each frame: --frames N runs exactly N frames, --seconds S stops at
// the first frame boundary whose unscaled time is at or past S (5 s: 300 frames). With no
// limit and no quit it runs for ever; the program gives it a default limit.
// Stats() is read after Run: frames, gameSeconds (game time, to the microsecond) and seed,
// then whatever the stats hooks add, in the order they were added.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/ScriptSource.h"
#include "app/Stats.h"
#include "platform/Engine.h"

namespace app {

class HeadlessHost {
  public:
    static constexpr double frameSeconds = 1.0 / 60.0;

    using SceneBuilder = std::function<void(platform::Engine&)>;
    using StatsHook = std::function<void(const platform::Engine&, Stats&)>;
    // Called between frames with the time the host would run the next frame with; returns the
    // time it runs with (a recording notes it, a replay gives back the recorded one).
    using FrameTimeHook = std::function<double(double seconds)>;

    struct Limits {
        std::optional<int64_t> frames;
        std::optional<double> seconds;  // unscaled
    };

    explicit HeadlessHost(uint64_t seed);
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    platform::Engine& engine() { return engine_; }

    // Before Run. An empty builder leaves the scene empty.
    void BuildScene(const SceneBuilder& build);
    // Before Run: the script becomes the engine's input source.
    void UseScript(Script script, ScriptSource::Locator locator);
    void AddStatsHook(StatsHook hook);
    void SetFrameTimeHook(FrameTimeHook hook) { frameTime_ = std::move(hook); }
    // The time the next frame runs with, given the host's own; both frame loops ask it.
    double FrameTime(double seconds) const { return frameTime_ ? frameTime_(seconds) : seconds; }

    // Ends the run after the current frame.
    void RequestQuit() { quitRequested_ = true; }

    void Run(const Limits& limits);
    // A script's quit, RequestQuit or a stop signal (StopSignals); the window host's loop asks
    // it too.
    bool QuitAsked() const;

    Stats CollectStats() const;

  private:
    // Declared before the engine so that it outlives the engine, which points at it.
    std::unique_ptr<ScriptSource> script_;
    platform::Engine engine_;
    std::vector<StatsHook> statsHooks_;
    FrameTimeHook frameTime_;
    bool quitRequested_ = false;
};

}  // namespace app
