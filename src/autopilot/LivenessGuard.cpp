// LivenessGuard: the unchanged stretch, its ways out, and the stall report.
#include "autopilot/LivenessGuard.h"

#include <algorithm>
#include <cstdio>

#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "player/PlayerController.h"

namespace autopilot {

// Decides once a frame whether the game has got stuck, while passing input through to the source
// it wraps. Watch compares the current fingerprint with the one the stretch began with; a stall
// needs both enough seconds of sameness and every reachable control listed in pressedInVain_.
// NotePresses fills that list after the wrapped source has pumped, and Restart empties it and
// re-arms the report, so one stretch yields at most one stall.
LivenessGuard::LivenessGuard(const platform::Engine& engine, double limit)
    : engine_(engine), limit_(limit), screens_(engine) {
    pressedInVain_.reserve(32);
}

void LivenessGuard::Pump(input::Input& input, double unscaledTime) {
    // Watch goes first: it judges what earlier presses left on screen, before this frame's presses
    // join the list.
    if (Watch()) logging::Warning(lastStall_);
    if (watched) watched->Pump(input, unscaledTime);
    NotePresses(input);
}

bool LivenessGuard::RunInPlay() {
    // The search is made once, found or not. Without a player then, every later call returns false
    // and the screens are sampled throughout.
    if (!lookedForPlayer_) {
        player_ = engine_.scene.FindObjectOfType<PlayerController>(true);
        lookedForPlayer_ = true;
    }
    return player_ && player_->acceptInput && !EventManager::TunnelFlexStop &&
           engine_.clock.timeScale > 0.0f;
}

void LivenessGuard::Restart(uint64_t fingerprint, double now) {
    fingerprint_ = fingerprint;
    since_ = now;
    reported_ = false;
    pressedInVain_.clear();
}

bool LivenessGuard::Watch() {
    const double now = engine_.clock.unscaledTime();
    if (RunInPlay()) {
        fresh_ = true;  // the next read starts a new stretch, whatever it shows
        // Setting the last read this far back makes the first frame out of play read at once,
        // without waiting out the sample interval.
        lastRead_ = -sampleFrames;
        return false;
    }
    const int64_t frame = engine_.clock.frameCount();
    if (frame - lastRead_ < sampleFrames) return false;
    lastRead_ = frame;
    screens_.Read();
    if (fresh_ || screens_.fingerprint() != fingerprint_) {
        fresh_ = false;
        Restart(screens_.fingerprint(), now);
        return false;
    }
    if (reported_ || now - since_ < limit_) return false;
    // With no controls on screen the loop finds nothing to object to, so time alone makes the
    // stall.
    for (const Control& c : screens_.controls())
        if (std::find(pressedInVain_.begin(), pressedInVain_.end(), c.button->serial()) ==
            pressedInVain_.end())
            return false;  // a way out nobody has tried
    reported_ = true;
    ++stalls_;
    lastStall_ = Describe(now);
    return true;
}

void LivenessGuard::NotePresses(const input::Input& input) {
    auto note = [&](glm::vec2 at) {
        const ui::Button* b = engine_.ui.ButtonAt(at, engine_.scene);
        // Serials are compared, not pointers, and each is stored once however often its button is
        // pressed.
        if (b && std::find(pressedInVain_.begin(), pressedInVain_.end(), b->serial()) ==
                     pressedInVain_.end())
            pressedInVain_.push_back(b->serial());
    };
    if (input.GetMouseButtonDown(0)) note(input.mousePosition());
    for (const input::Touch& t : input.touches())
        if (t.phase == input::TouchPhase::Began) note(t.position);
}

std::string LivenessGuard::Describe(double now) const {
    // Built by appending: gcc 12 warns falsely (-Wrestrict) on "literal" + std::string.
    const auto quoted = [](std::string& s, std::string_view name) {
        s.append(" \"").append(name).append("\"");
    };
    char text[64];
    // A full report reads: stalled at 95.20 s: "Pause" over "Main Menu UI" unchanged for 30 s,
    // pressed in vain: Resume.
    std::snprintf(text, sizeof text, "stalled at %.2f s:", now);
    std::string s = text;
    if (screens_.visible().empty()) {
        s.append(" nothing on screen");
    } else {
        quoted(s, screens_.topName());
        if (screens_.visible().size() > 1) s.append(" over");
        for (size_t i = 1; i < screens_.visible().size(); ++i)
            quoted(s, screens_.visible()[i].object->name);
    }
    std::snprintf(text, sizeof text, " unchanged for %.0f s, ", now - since_);
    s.append(text);
    if (screens_.controls().empty()) {
        s.append("nothing to press");
    } else {
        s.append("pressed in vain:");
        for (const Control& c : screens_.controls())
            s.append(" ").append(c.object->name);
    }
    return s;
}

}  // namespace autopilot
