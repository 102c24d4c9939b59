// Autopilot: menus by clicks, the tunnel by key presses towards the nearest free lane.
#include "autopilot/Autopilot.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Group.h"
#include "player/PlayerController.h"
#include "tunnel/Threat.h"
#include "tunnel/TunnelSegment.h"

namespace autopilot {

namespace {
constexpr int kLanes = 8;
// A threat this close (degrees) to the edge of its lane may reach the next one.
constexpr float kEdge = 14.0f;

int Wrap(int lane) {
    return ((lane % kLanes) + kLanes) % kLanes;
}
}  // namespace

int Autopilot::LaneOf(float x, float y) const {
    const float a = std::atan2(x, -y) * 57.29578f;
    return Wrap(static_cast<int>(std::lround(a / 45.0f)));
}

bool Autopilot::Click(input::Input& input, const std::string& name) {
    scene::SceneObject* o = engine_.scene.Find(name);
    if (!o) return false;
    auto* button = o->GetBehaviour<ui::Button>();
    if (!button || !button->IsPressable()) return false;
    glm::vec2 at;
    if (!engine_.ui.ScreenCenterOf(*o, engine_.scene, at)) return false;
    if (engine_.ui.ButtonAt(at, engine_.scene) != button) return false;  // covered or refused
    input.MoveMouse(at);
    input.PressMouse(0);
    releaseMouse_ = true;
    ++clicks_;
    return true;
}

void Autopilot::Pump(input::Input& input, double) {
    if (releaseMouse_) {
        input.ReleaseMouse(0);
        releaseMouse_ = false;
        cooldown_ = 10;  // let the screens react before the next click
        return;
    }
    if (!releaseKey_.empty()) {
        input.ReleaseKey(releaseKey_);
        releaseKey_.clear();
        return;
    }
    auto* flow = engine_.scene.FindObjectOfType<EventManager>();
    auto* player = engine_.scene.FindObjectOfType<PlayerController>();
    if (!flow || !player) return;

    if (player->acceptInput && !EventManager::TunnelFlexStop) {
        Steer(input);
        return;
    }
    if (cooldown_ > 0) {
        --cooldown_;
        return;
    }
    if (Click(input, "AdCloseButton")) return;
    if (flow->gameOverMenuGroup && flow->gameOverMenuGroup->interactable) {
        // One continue a run, when an advert is there to watch; otherwise a fresh run.
        if (flow->rewardedAd && continuedRun_ != flow->gameNumber &&
            Click(input, "ContinueButton")) {
            continuedRun_ = flow->gameNumber + 1;
            return;
        }
        Click(input, "RestartButton");
        return;
    }
    if (!player->acceptInput && flow->mainMenuGroup && flow->mainMenuGroup->interactable)
        Click(input, "PlayButton");
}

void Autopilot::Steer(input::Input& input) {
    auto* player = engine_.scene.FindObjectOfType<PlayerController>();
    const float z = player->transform().position().z;
    // About two thirds of a second ahead, and what is already level with the player.
    const float reach = std::max(8.0f, player->speed * 0.65f);

    float nearest[kLanes];
    for (float& n : nearest)
        n = 1e9f;
    for (TunnelSegment* s : engine_.scene.FindObjectsOfType<TunnelSegment>()) {
        if (s->activeThreats.empty()) continue;
        const float sz = s->transform().position().z;
        if (sz < z - 4.0f || sz > z + reach + 4.0f) continue;
        for (scene::SceneObject* entry : s->activeThreats) {
            for (Threat* t : entry->GetBehavioursInChildren<Threat>()) {
                const glm::vec3 p = t->transform().position();
                const float ahead = p.z - z;
                if (ahead < -1.0f || ahead > reach) continue;
                const float a = std::atan2(p.x, -p.y) * 57.29578f;
                const int lane = LaneOf(p.x, p.y);
                const float off = a - 45.0f * std::round(a / 45.0f);
                const float d = std::max(ahead, 0.0f);
                nearest[lane] = std::min(nearest[lane], d);
                if (off > 45.0f / 2 - kEdge)
                    nearest[Wrap(lane + 1)] = std::min(nearest[Wrap(lane + 1)], d);
                if (off < -(45.0f / 2 - kEdge))
                    nearest[Wrap(lane - 1)] = std::min(nearest[Wrap(lane - 1)], d);
            }
        }
    }

    const int here = Wrap(static_cast<int>(std::lround(player->wantedRotation.z / 45.0f)));
    if (nearest[here] > reach) return;  // this lane is clear
    // The nearest clear lane, fewest steps first (right before left on a tie); when none is
    // clear, the lane whose first threat is furthest away.
    int best = 0;
    float bestScore = -1e9f;
    for (int delta = -4; delta <= 4; ++delta) {
        const int lane = Wrap(here + delta);
        const bool clear = nearest[lane] > reach;
        const float score =
            (clear ? 1000.0f : nearest[lane]) - 10.0f * std::abs(delta) + (delta > 0 ? 0.5f : 0.0f);
        if (score > bestScore) {
            bestScore = score;
            best = delta;
        }
    }
    if (best == 0) return;
    // The key the player has bound to that way, as a player's finger would press it.
    const char* action = best > 0 ? "right" : "left";
    const std::vector<std::string>& keys = input.BoundKeys(action);
    releaseKey_ = keys.empty() ? action : keys.front();
    input.PressKey(releaseKey_);
    ++steps_;
}

}  // namespace autopilot
