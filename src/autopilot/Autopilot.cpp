// Autopilot: the screens by presses a player would make, the tunnel by steps to the nearest free
// lane.
#include "autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "player/PlayerController.h"
#include "tunnel/Threat.h"
#include "tunnel/ThreatTypes.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace autopilot {

namespace {

constexpr float kLaneDegrees = 360.0f / Autopilot::lanes;
constexpr float kDegrees = 57.29578f;
constexpr float kFree = 1e9f;
// How far ahead (seconds) the steering looks, and the physics step its model of the roll takes.
constexpr float kHorizon = 1.0f;
constexpr float kPhysicsStep = 0.02f;
// Staying is fine while the first hit is further than this (seconds); a lane further away must
// win by this much a lane.
constexpr float kAct = 0.45f;
constexpr float kBetter = 0.02f;
constexpr float kComingSpeed = 7.0f;  // units a second, towards the player
// The hit detector: half its size, how far its inner side is from the axis, and half its width
// seen from the axis there, in degrees.
constexpr float kDetectorHalf = 0.25f;
constexpr float kDetectorInner = 1.5f;
constexpr float kDetectorDegrees = 9.5f;
constexpr float kMarginDegrees = 3.0f;
constexpr int kSettleFrames = 10;  // after a press, before looking again
constexpr int kLookFrames = 3;     // between looks out of play
constexpr int kGlanceFrames = 15;  // between looks during a run in play
// Fingers of our own: one for the controls, one for steering.
constexpr int kTapFinger = 11;
constexpr int kSteerFinger = 12;
// The most often a glimpse of the tunnel is kept for a pilot with a reaction time (seconds).
constexpr double kGlimpseEvery = 1.0 / 60.0 - 1e-6;

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Every threat on object and the active objects under it, without collecting them.
template <class F>
void ForEachThreat(const scene::SceneObject& object, F&& f) {
    if (!object.activeInHierarchy()) return;
    if (const Threat* t = object.GetBehaviour<Threat>()) f(*t);
    for (const scene::SceneObject* child : object.children())
        ForEachThreat(*child, f);
}

}  // namespace

const Skill Skill::perfect{};
// Sees a threat a quarter of a second after it comes into view, five segments ahead, and
// presses up to a twentieth of a second late.
const Skill Skill::person{"person", 0.25f, 5, false, 0.05f};

const Skill* Skill::Named(std::string_view name) {
    for (const Skill* skill : {&perfect, &person})
        if (skill->name == name) return skill;
    return nullptr;
}

Autopilot::Autopilot(platform::Engine& engine, const Skill& skill)
    : engine_(engine),
      skill_(skill),
      screens_(engine),
      lateRandom_(engine.random.seed() * 0x9E3779B97F4A7C15ull + 1) {
    tried_.reserve(32);
    segments_.reserve(128);
    lastPressed_.reserve(64);
    // The glimpses a reaction time back, one a sixtieth of a second, and a spare.
    const int ring =
        skill_.reaction > 0.0f ? static_cast<int>(std::ceil(skill_.reaction * 60.0f)) + 2 : 1;
    glimpses_.resize(static_cast<size_t>(ring));
    sightings_.resize(static_cast<size_t>(ring) * kMaxHazards);
}

bool Autopilot::RunInPlay() const {
    return player_ && player_->acceptInput && !EventManager::TunnelFlexStop &&
           engine_.clock.timeScale > 0.0f;
}

void Autopilot::Pump(input::Input& input, double) {
    ++frame_;
    LetGo(input);
    if (!lookedForPlayer_) {
        player_ = engine_.scene.FindObjectOfType<PlayerController>(true);
        tunnel_ = engine_.scene.FindObjectOfType<TunnelManager>(true);
        lookedForPlayer_ = true;
    }
    const bool inPlay = RunInPlay();
    if (inPlay) {
        Steer(input);
    } else {
        HoldKey(input, {});
        // What was seen before is of no use to the next run in play.
        glimpseCount_ = 0;
        lateAt_ = -1.0;
        moving_ = false;
    }
    Look(input, inPlay);
}

void Autopilot::LetGo(input::Input& input) {
    if (mouseDown_) {
        input.ReleaseMouse(0);
        mouseDown_ = false;
    }
    if (tapDown_) {
        input.TouchEvent(kTapFinger, tapAt_, input::TouchPhase::Ended);
        tapDown_ = false;
    }
    if (steerTap_) {
        input.TouchEvent(kSteerFinger, steerAt_, input::TouchPhase::Ended);
        steerTap_ = false;
    }
}

void Autopilot::Look(input::Input& input, bool inPlay) {
    if (settle_ > 0) {
        --settle_;
        return;
    }
    if (frame_ % (inPlay ? kGlanceFrames : kLookFrames) != 0) return;
    screens_.Read();
    const double now = engine_.clock.unscaledTime();
    if (screens_.fingerprint() != seen_) {
        seen_ = screens_.fingerprint();
        seenSince_ = now;
        tried_.clear();
    }
    // During a run only what covers it matters: the run itself is played with the keys.
    const Screen* top = screens_.top();
    if (inPlay && !(top && top->covers)) return;
    if (const Control* c = Choose(inPlay, now - seenSince_ >= patience)) Press(input, *c);
}

bool Autopilot::Tried(const Control& control) const {
    return std::find(tried_.begin(), tried_.end(), control.button->serial()) != tried_.end();
}

const Control* Autopilot::Choose(bool inPlay, bool bored) const {
    // What a player presses, in order: away with what covers the game, back to the run, on to a
    // new one. The continue every other game over; when it brings nothing, the restart.
    const struct {
        std::string_view name;
        bool inPlay;  // also while a run goes on under a card
    } wanted[] = {
        {"AdCloseButton", true},   {"ReviewCloseButton", true}, {"ResumeButton", false},
        {"ContinueButton", false}, {"RestartButton", false},    {"PlayButton", false},
    };
    for (const auto& w : wanted) {
        if (inPlay && !w.inPlay) continue;
        if (w.name == "ContinueButton" && continuedLast_) continue;
        const Control* c = screens_.ControlNamed(w.name);
        if (c && !Tried(*c)) return c;
    }
    const Screen* top = screens_.top();
    // Out of a menu the way it came; a card or sheet by whatever closes it.
    for (const Control& c : screens_.controls())
        if (c.screen == top && !Tried(c) &&
            (EndsWith(c.object->name, "BackButton") ||
             c.object->name.find("Close") != std::string::npos))
            return &c;
    if (!bored) return nullptr;
    // Nothing has changed for a while: whatever else there is, the top screen's first.
    for (const Control& c : screens_.controls())
        if (!Tried(c) && (!inPlay || c.screen == top)) return &c;
    return nullptr;
}

void Autopilot::Press(input::Input& input, const Control& control) {
    tried_.push_back(control.button->serial());
    if (input.isMobilePlatform) {
        input.TouchEvent(kTapFinger, control.centre, input::TouchPhase::Began);
        tapAt_ = control.centre;
        tapDown_ = true;
    } else {
        input.MoveMouse(control.centre);
        input.PressMouse(0);
        mouseDown_ = true;
    }
    const std::string& name = control.object->name;
    if (name == "ContinueButton") continuedLast_ = true;
    if (name == "RestartButton") continuedLast_ = false;
    lastPressed_.assign(name);
    settle_ = kSettleFrames;
    ++clicks_;
}

void Autopilot::ReadThreats(float z) {
    if (!tunnel_) return;
    const float speed = std::max(player_->speed, 1.0f);
    // This frame's glimpse: with no reaction time the one glimpse there is, else the next of the
    // ring, at most one a sixtieth of a second so that the ring reaches back far enough.
    const double now = engine_.clock.time();
    const int ring = static_cast<int>(glimpses_.size());
    bool record = true;
    if (ring > 1) {
        record = glimpseCount_ == 0 || now - glimpses_[newestGlimpse_].time >= kGlimpseEvery;
        if (record) {
            newestGlimpse_ = (newestGlimpse_ + 1) % ring;
            glimpseCount_ = std::min(glimpseCount_ + 1, ring);
        }
    }
    if (record) {
        Glimpse& glimpse = glimpses_[newestGlimpse_];
        glimpse.time = now;
        glimpse.count = 0;
        Sighting* into = &sightings_[static_cast<size_t>(newestGlimpse_) * kMaxHazards];
        // Every segment of the tunnel, those of the level just left included: after a level-up
        // they still lie ahead with their threats, though the builder lists only the new pool.
        // The segments are looked for again only when the scene's objects change (a level's
        // pool comes or goes).
        const scene::Scene& scene = engine_.scene;
        if (scene.structureVersion() != segmentsVersion_ || segments_.empty()) {
            segments_.clear();
            for (const scene::SceneObject* o : tunnel_->object().children())
                if (const TunnelSegment* s = o->GetBehaviour<TunnelSegment>())
                    segments_.push_back(s);
            segmentsVersion_ = scene.structureVersion();
        }
        for (const TunnelSegment* s : segments_) {
            if (s->activeThreats.empty() || !s->object().activeInHierarchy()) continue;
            // Nothing of a segment behind the player comes back; a coming threat of one far
            // ahead may be near already.
            if (s->transform().position().z < z - 4.0f) continue;
            for (const scene::SceneObject* entry : s->activeThreats)
                ForEachThreat(*entry,
                              [&](const Threat& t) { See(t, z, speed, into, glimpse.count); });
        }
    }
    // What is acted on: the newest glimpse at least a reaction time old; nothing yet when the
    // run has been in play for less.
    int at = newestGlimpse_;
    for (int back = 0;; ++back) {
        if (back == std::max(glimpseCount_, 1)) return;
        if (now - glimpses_[at].time >= skill_.reaction - 1e-6) break;
        at = (at + ring - 1) % ring;
    }
    const Glimpse& glimpse = glimpses_[at];
    const float age = static_cast<float>(now - glimpse.time);
    const Sighting* seen = &sightings_[static_cast<size_t>(at) * kMaxHazards];
    for (int i = 0; i < glimpse.count; ++i)
        AddHazard(seen[i], age, z, speed);
}

namespace {

bool IsComing(ThreatTypes type) {
    return type == ThreatTypes::Coming || type == ThreatTypes::ComingLeftRight ||
           type == ThreatTypes::ComingSpin;
}

// When, in seconds from now, a threat ahead is first and last level with the player's hit
// detector.
struct Passing {
    float reachZ, ahead, enter, exit;
};
Passing PassingOf(float threatZ, float depth, bool coming, float z, float speed) {
    const float closing = speed + (coming ? kComingSpeed : 0.0f);
    // Along the tunnel: the threat's depth and the detector's overlap while this close.
    const float reachZ = depth * 0.5f + kDetectorHalf;
    const float ahead = threatZ - z;
    return {reachZ, ahead, (ahead - reachZ) / closing, (ahead + reachZ) / closing};
}

}  // namespace

void Autopilot::See(const Threat& t, float z, float speed, Sighting* into, int& count) const {
    const glm::vec3 p = t.transform().position();
    const glm::vec3 size = t.transform().localScale;
    const Passing passing = PassingOf(p.z, size.z, IsComing(t.threatType), z, speed);
    // Seen now, acted on a reaction time later: what will have passed by then still counts.
    if (passing.exit < 0.0f || passing.enter > kHorizon + skill_.reaction) return;
    if (skill_.lookAhead > 0 &&
        passing.ahead - passing.reachZ >
            static_cast<float>(skill_.lookAhead) * tunnel_->tunnelSegmentDistance)
        return;
    if (count == kMaxHazards) return;
    // The slot's angle around the tunnel, without where the threat stands in it.
    const float slot =
        std::atan2(p.x, -p.y) * kDegrees - std::atan2(t.currentValueX, -t.currentValueY) * kDegrees;
    into[count++] = Sighting{
        p.z,        slot,   t.currentValueX, t.currentValueY, t.randomMoveSpeed, t.minValue,
        t.maxValue, size.x, size.y,          size.z,          t.threatType};
}

void Autopilot::AddHazard(const Sighting& t, float age, float z, float speed) {
    const ThreatTypes type = t.type;
    const bool coming = IsComing(type);
    // A coming threat has come on since it was seen.
    const Passing passing =
        PassingOf(coming ? t.z - kComingSpeed * age : t.z, t.sizeZ, coming, z, speed);
    const float enter = passing.enter, exit = passing.exit;
    if (exit < 0.0f || enter > kHorizon) return;

    // Around the tunnel: the threat's half width (its half diagonal while it spins) and the
    // detector's, both seen from the axis at the detector's inner edge, where they come closest.
    const bool spins = type != ThreatTypes::Coming && type != ThreatTypes::UpDownLeftRight &&
                       type != ThreatTypes::OpenCloseLeft && type != ThreatTypes::OpenCloseRight;
    const float half =
        spins ? 0.5f * std::sqrt(t.sizeX * t.sizeX + t.sizeY * t.sizeY) : 0.5f * t.sizeX;
    const float width =
        std::atan2(half, kDetectorInner) * kDegrees + kDetectorDegrees + kMarginDegrees;
    // A swinging threat moves in its slot, along the wall (x) or across the tunnel (y), at its
    // own speed between its bounds, bouncing: where it will be is known to a pilot that foresees
    // the turns; to one that does not, it goes straight on as it was seen moving.
    const bool alongWall = type == ThreatTypes::LeftRight || type == ThreatTypes::SpinLeftRight;
    const bool across = type == ThreatTypes::UpDown || type == ThreatTypes::ComingLeftRight ||
                        type == ThreatTypes::UpDownLeftRight || type == ThreatTypes::SpinUpDown;
    const bool foresees = skill_.foreseesSwings;
    const auto swing = [&t, age, foresees](float from, float seconds) {
        seconds += age;
        const float lo = t.minValue, span = t.maxValue - t.minValue;
        if (!foresees)
            return std::clamp(from + t.moveSpeed * seconds, lo, std::max(lo, t.maxValue));
        if (!(span > 0.0f) || t.moveSpeed == 0.0f) return from;
        const float offset = std::clamp(from - lo, 0.0f, span);
        const float start = t.moveSpeed > 0.0f ? offset : 2.0f * span - offset;
        const float s = std::fmod(start + std::abs(t.moveSpeed) * seconds, 2.0f * span);
        return lo + (s <= span ? s : 2.0f * span - s);
    };
    const float radialHalf = spins ? half : 0.5f * t.sizeY;

    // Where it is while level with the player (the middle of that short while), widened by
    // what it swings meanwhile; one swung in towards the axis, clear of the detector's band (1.5
    // to 2 from the axis), all that while is no hazard.
    if (hazardCount_ == kMaxHazards) return;
    const float middle = std::max(0.0f, 0.5f * (enter + exit));
    const float x = alongWall ? swing(t.x, middle) : t.x;
    const float band = kDetectorInner + 2.0f * kDetectorHalf;
    bool touches = !across;
    for (const float when : {enter, middle, exit}) {
        const float y = across ? swing(t.y, std::max(when, 0.0f)) : t.y;
        const float r = std::sqrt(x * x + y * y);
        touches = touches || (r + radialHalf >= kDetectorInner && r - radialHalf <= band);
    }
    if (!touches) return;
    const float y = across ? swing(t.y, middle) : t.y;
    const float angle = t.slot + std::atan2(x, -y) * kDegrees;
    const float moved = alongWall ? std::abs(t.moveSpeed) * 0.5f * (exit - enter) : 0.0f;
    const float reach = std::min(width + std::atan2(moved, kDetectorInner) * kDegrees, 180.0f);
    const float h = glm::radians(angle) * 0.5f;
    hazards_[hazardCount_++] =
        Hazard{std::cos(h), std::sin(h), std::cos(glm::radians(reach) * 0.5f), enter, exit};
}

float Autopilot::FirstHit(float body, float wanted, int delta) const {
    // The player's roll as the physics steps move it: towards the wanted roll by a fixed share
    // each step, the wanted roll a lane further every other frame until the lane is reached (or,
    // steering freely, turning at the turning rate).
    const bool freeSteering = player_->rotationType == RotationType::FreeRotate;
    const float share = std::clamp(kPhysicsStep * player_->rotationSpeed, 0.0f, 1.0f);
    const float turnRate = player_->rotationSpeed * 10.0f;  // degrees a second, held
    const float start = std::round(wanted / kLaneDegrees) * kLaneDegrees;
    const float goal = start + static_cast<float>(delta) * kLaneDegrees;
    // A step pressed now turns the player from the next frame's physics on.
    const float first = (CanStep() ? 1.0f : 2.0f) / 60.0f;
    // Half angles as unit vectors: a roll q and -q are the same, so |dot| compares them.
    glm::vec2 q(std::cos(glm::radians(body) * 0.5f), std::sin(glm::radians(body) * 0.5f));
    for (float t = kPhysicsStep; t <= kHorizon; t += kPhysicsStep) {
        float w = goal;
        if (freeSteering) {
            const float turned = turnRate * t;
            if (std::abs(goal - wanted) > turned) w = wanted + std::copysign(turned, goal - wanted);
        } else if (delta != 0) {
            const int steps = t < first ? 0 : 1 + static_cast<int>((t - first) / (2.0f / 60.0f));
            if (steps < std::abs(delta))
                w = start + static_cast<float>(delta > 0 ? steps : -steps) * kLaneDegrees;
        }
        const float hw = glm::radians(w) * 0.5f;
        glm::vec2 target(std::cos(hw), std::sin(hw));
        if (glm::dot(q, target) < 0.0f) target = -target;
        q = glm::normalize(q * (1.0f - share) + target * share);
        for (int i = 0; i < hazardCount_; ++i) {
            const Hazard& z = hazards_[i];
            if (t < z.enter || t > z.exit) continue;
            if (std::abs(q.x * z.c + q.y * z.s) > z.reach) return t;
        }
    }
    return kFree;
}

void Autopilot::Steer(input::Input& input) {
    hazardCount_ = 0;
    ReadThreats(player_->transform().position().z);
    const glm::quat r = player_->transform().rotation();
    const float wanted = player_->wantedRotation.z;
    // The roll now, on the same unwrapped scale as the wanted roll.
    const float roll = 2.0f * std::atan2(r.z, r.w) * kDegrees;
    const float body = wanted + std::remainder(roll - wanted, 360.0f);
    const int here = static_cast<int>(std::lround(wanted / kLaneDegrees));

    // On with a move under way while its lane stays safe; else stay while nothing comes soon;
    // else the lane hit last (none: the nearest, right before left), and staying unless another
    // is clearly better.
    int best = 0;
    const float stay = FirstHit(body, wanted, 0);
    const int under = target_ - here;
    if (under != 0 && std::abs(under) <= lanes / 2 &&
        FirstHit(body, wanted, under) >= std::min(stay, kFree)) {
        best = under;
    } else if (stay < kAct) {
        float latest = stay;
        for (int k = 1; k <= lanes / 2 && latest < kFree; ++k)
            for (const int delta : {k, -k}) {
                const float hit = FirstHit(body, wanted, delta);
                if (hit > latest + kBetter * static_cast<float>(k)) {
                    latest = hit;
                    best = delta;
                }
            }
    }
    target_ = here + best;
    StepTowards(input, Late(best));
}

int Autopilot::Late(int best) {
    if (skill_.lateness <= 0.0f) return best;
    if (lateAt_ >= 0.0) {
        const bool fixed = player_->rotationType != RotationType::FreeRotate;
        if (engine_.clock.time() < lateAt_ || (fixed && !CanStep())) return 0;
        lateAt_ = -1.0;
        moving_ = true;
        return lateDelta_;
    }
    // The first press of a move comes late; the rest of it follows as the move goes on.
    if (best == 0 || moving_) {
        moving_ = best != 0;
        return best;
    }
    lateDelta_ = best;
    lateAt_ = engine_.clock.time() + lateRandom_.Range(0.0f, skill_.lateness);
    return 0;
}

void Autopilot::StepTowards(input::Input& input, int delta) {
    const bool freeSteering = player_->rotationType == RotationType::FreeRotate;
    if (!freeSteering) {
        if (delta == 0 || !CanStep()) return;
        ++steps_;
        if (input.isMobilePlatform) {
            // A touch on either half steps as it begins; it is lifted next frame.
            steerAt_ = SteeringPoint(input, delta > 0);
            input.TouchEvent(kSteerFinger, steerAt_, input::TouchPhase::Began);
            steerTap_ = true;
            lastStep_ = frame_;
            return;
        }
        // Pressed and let go within the frame: the step is taken this very frame, with the key
        // the player has bound to that way.
        const std::string key = BoundKey(input, delta > 0 ? "right" : "left");
        input.PressKey(key);
        input.ReleaseKey(key);
        lastStep_ = frame_;
        return;
    }
    // Free steering turns while held: towards the middle of the lane chosen.
    const float wanted = player_->wantedRotation.z;
    const float target =
        (std::round(wanted / kLaneDegrees) + static_cast<float>(delta)) * kLaneDegrees;
    const float turn = player_->rotationSpeed * engine_.clock.deltaTime() * 10.0f;
    const float error = target - wanted;
    if (std::abs(error) <= turn * 0.5f) {
        HoldKey(input, {});
        return;
    }
    HoldKey(input, error > 0.0f ? "right" : "left");
}

void Autopilot::HoldKey(input::Input& input, std::string_view key) {
    if (key == heldKey_) return;
    if (input.isMobilePlatform) {
        if (steerHeld_) input.TouchEvent(kSteerFinger, steerAt_, input::TouchPhase::Ended);
        steerHeld_ = !key.empty();
        if (steerHeld_) {
            steerAt_ = SteeringPoint(input, key == "right");
            input.TouchEvent(kSteerFinger, steerAt_, input::TouchPhase::Began);
        }
    } else {
        if (!heldName_.empty()) input.ReleaseKey(heldName_);
        heldName_ = key.empty() ? std::string() : BoundKey(input, key);
        if (!heldName_.empty()) input.PressKey(heldName_);
    }
    if (!key.empty()) ++steps_;
    heldKey_ = key;
}

std::string Autopilot::BoundKey(const input::Input& input, std::string_view action) {
    const std::vector<std::string>& keys = input.BoundKeys(action);
    return keys.empty() ? std::string(action) : keys.front();
}

glm::vec2 Autopilot::SteeringPoint(const input::Input& input, bool right) const {
    // Low on either half, clear of the run's controls (the pause control sits at the top).
    return {static_cast<float>(input.screenWidth) * (right ? 0.75f : 0.25f),
            static_cast<float>(input.screenHeight) * 0.3f};
}

}  // namespace autopilot
