// HeadlessHost: the fixed-step frame loop, its limits and the run's figures.
#include "app/HeadlessHost.h"

#include <cmath>

#include "app/StopSignals.h"

namespace app {

HeadlessHost::HeadlessHost(uint64_t seed) : engine_(seed) {}

void HeadlessHost::BuildScene(const SceneBuilder& build) {
    if (build) build(engine_);
}

void HeadlessHost::UseScript(Script script, ScriptSource::Locator locator) {
    script_ = std::make_unique<ScriptSource>(std::move(script), std::move(locator));
    engine_.inputSource = script_.get();
}

void HeadlessHost::AddStatsHook(StatsHook hook) {
    statsHooks_.push_back(std::move(hook));
}

bool HeadlessHost::QuitAsked() const {
    return quitRequested_ || (script_ && script_->quitRequested()) || StopSignals::caught() != 0;
}

void HeadlessHost::Run(const Limits& limits) {
    const clocks::Clock& clock = engine_.clock;
    while (!QuitAsked()) {
        if (limits.frames && clock.frameCount() >= *limits.frames) break;
        // Sixty 1/60 s frames do not add up to exactly 1.0; with the scripts' tolerance a limit
        // of S seconds gains no frame from that, and agrees with "at S quit".
        if (limits.seconds && clock.unscaledTime() + ScriptSource::timeTolerance >= *limits.seconds)
            break;
        engine_.Frame(FrameTime(frameSeconds));
    }
    engine_.Quit();
}

Stats HeadlessHost::CollectStats() const {
    Stats stats;
    stats.SetInt("frames", engine_.clock.frameCount());
    // To the microsecond: the sum of 1/60 s frames would otherwise print as 4.999999999999917.
    stats.SetNumber("gameSeconds", std::round(engine_.clock.time() * 1e6) / 1e6);
    stats.SetUint("seed", engine_.random.seed());
    for (const StatsHook& hook : statsHooks_)
        hook(engine_, stats);
    return stats;
}

}  // namespace app
