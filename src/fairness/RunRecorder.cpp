// RunRecorder: the real scene, a ghost of a player, and every threat's volume at every step.
#include "fairness/RunRecorder.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/GameScene.h"
#include "effects/AnimateTunnelManager.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "player/PlayerController.h"
#include "player/ScoreManager.h"
#include "player/ThreatDetectionController.h"
#include "tunnel/Threat.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace fairness {

namespace {

constexpr double kFrame = 1.0 / 60.0;
// Lanes are counted from the bottom wall towards the player's right, as the roll counts them.
constexpr float kLaneRadians = 3.14159265358979f / 4.0f;

// How far apart the threat and the hit box are along the tunnel's axis (negative: side by side).
float AlongGap(const Obstacle& o, const Detector& d, float playerZ) {
    const float depth = o.kind == Obstacle::Kind::Sphere ? o.radius : o.halfExtents.z;
    return std::abs(o.centre.z - (playerZ + d.offset.z)) - d.halfExtents.z - depth;
}

}  // namespace

int RunRecorder::IndexOf(const Threat* t) {
    auto [it, added] = index_.emplace(t, static_cast<int>(index_.size()));
    if (added) {
        const glm::vec3 p = t->transform().position();
        const int lane =
            static_cast<int>(std::lround(std::atan2(p.x, -p.y) / kLaneRadians) + 8) % 8;
        recording->threatNames.push_back(std::string(ThreatTypeName(t->threatType)) + ", lane " +
                                         std::to_string(lane));
    }
    return it->second;
}

void RunRecorder::FixedUpdate() {
    if (!recording || !player || !player->player) return;
    Recording& rec = *recording;
    const int step = rec.steps();
    // Where the body will be when the world meets the volumes this step.
    const float z = player->player->position().z + clocks::Clock::fixedDeltaTime * player->speed;
    rec.AddStep(z);

    for (TunnelSegment* segment : TunnelManager::activeTunnelSegments)
        for (scene::SceneObject* entry : segment->activeThreats)
            for (Threat* t : entry->GetBehavioursInChildren<Threat>())
                Note(*t, IndexOf(t), z);

    // Threats switched off before they reached the player never could have struck.
    std::erase_if(open_, [&](const auto& kv) { return seenAt_[kv.first] != step; });
}

void RunRecorder::Note(const Threat& t, int index, float z) {
    Recording& rec = *recording;
    const int step = rec.steps() - 1;
    auto* collider = t.object().GetBehaviour<physics::Collider>();
    if (!collider || !collider->isActiveAndEnabled()) return;

    const glm::quat q = t.transform().rotation();
    if (std::abs(q.x) > 1e-3f || std::abs(q.y) > 1e-3f) {
        if (rec.problem.empty())
            rec.problem = "a threat turned off the tunnel's axis (level " +
                          std::to_string(TunnelManager::currentLevel + 1) + ")";
        return;
    }
    const physics::WorldShape shape = collider->ShapeFor(t.transform().lossyScale());
    Obstacle o;
    o.threat = index;
    o.centre = t.transform().TransformPoint(collider->center);
    if (shape.kind == physics::WorldShape::Kind::Box) {
        o.kind = Obstacle::Kind::Box;
        o.halfExtents = shape.halfExtents;
        o.angle = 2.0f * std::atan2(q.z, q.w);
    } else if (shape.kind == physics::WorldShape::Kind::Sphere) {
        o.kind = Obstacle::Kind::Sphere;
        o.radius = shape.radius;
    } else {
        if (rec.problem.empty()) rec.problem = "a threat with a capsule volume";
        return;
    }

    const float along = AlongGap(o, rec.detector, z);
    auto seen = seenAt_.find(index);
    const bool appeared = seen == seenAt_.end() || seen->second != step - 1;
    seenAt_[index] = step;
    if (appeared) {
        ++rec.threatsPlaced;
        // Nothing moves forward faster than the player: one that shows up behind stays behind.
        const float farEnd =
            o.centre.z + (o.kind == Obstacle::Kind::Sphere ? o.radius : o.halfExtents.z);
        if (farEnd > z + rec.detector.offset.z - rec.detector.halfExtents.z) open_[index] = {step};
    }
    if (auto open = open_.find(index); open != open_.end() && along <= 0.0f) {
        rec.sightings.push_back({index, open->second.step,
                                 static_cast<float>(step - open->second.step) * rec.stepSeconds});
        open_.erase(open);
    }
    if (std::abs(o.centre.z - z) <= window) rec.AddObstacle(o);
}

namespace {

// Presses keys so that each press turns the wanted roll just before its physics step: the
// release is read in the frame step of the last frame whose physics steps end just short of it.
class PressSource : public input::Source {
  public:
    PressSource(platform::Engine& engine, const Recording& rec, const std::vector<Press>& presses)
        : engine_(engine), rec_(rec), presses_(presses) {}
    void Pump(input::Input& input, double) override {
        const int after = rec_.steps() + engine_.clock.physicsSteps();
        // One press a frame: a run's presses are several frames apart, and one asked for
        // before the first recorded step (there are no threats yet) goes at once.
        if (next_ < presses_.size() && presses_[next_].step <= after) {
            const char* key = presses_[next_].turn > 0 ? "right" : "left";
            input.PressKey(key);
            input.ReleaseKey(key);
            ++next_;
        }
    }

  private:
    platform::Engine& engine_;
    const Recording& rec_;
    const std::vector<Press>& presses_;
    size_t next_ = 0;
};

// What RecordRun and ReplayPresses share: the scene, the run started as Play starts it, the
// recorder, and the frames until the segments are passed (or, with presses, the first hit).
Recording PlayRun(const content::LevelFile& levels, const RunSetup& setup,
                  const std::vector<Press>* presses, int* hits) {
    Recording rec;
    rec.stepSeconds = clocks::Clock::fixedDeltaTime;
    if (setup.level < 0 || setup.level >= static_cast<int>(levels.levels.size())) {
        rec.problem = "there is no level " + std::to_string(setup.level + 1);
        return rec;
    }
    platform::Engine engine(setup.seed);
    engine.settings->SetInt("Level", setup.level);
    engine.settings->SetInt("CrazyMode", setup.crazy ? 1 : 0);
    content::BuildGameScene(engine, levels);
    scene::Scene& scene = engine.scene;

    scene::SceneObject* hit = scene.Find("Hit Detector");
    auto* hitBox = hit ? hit->GetBehaviour<physics::BoxCollider>() : nullptr;
    auto* flow = scene.FindObjectOfType<EventManager>();
    auto* player = scene.FindObjectOfType<PlayerController>();
    auto* tunnel = scene.FindObjectOfType<TunnelManager>();
    if (!hitBox || !flow || !player || !tunnel) {
        rec.problem = "the game scene has no hit box, flow controller, player or tunnel";
        return rec;
    }
    rec.detector.offset = hit->transform().localPosition;
    rec.detector.halfExtents = hitBox->ShapeFor(hit->transform().lossyScale()).halfExtents;
    // Nobody steers: the threats must not meet the hit box, which would switch them off.
    if (!presses) hit->SetActive(false);

    // The run starts as the play control starts it, after the scene's first frame.
    engine.Frame(kFrame);
    flow->StartGame(false);
    ScoreManager::levelUpRequiredScore = 1e9f;
    rec.speed = player->speed;
    rec.rotationSpeed =
        static_cast<float>(EventManager::TurningRate(EventManager::ForwardSpeed(setup.level), 0));
    if (rec.speed != static_cast<float>(EventManager::ForwardSpeed(setup.level)))
        rec.problem = "the run did not start at the level's speed";
    // A rider's bonus would turn faster than the search allows.
    player->rotationSpeed = rec.rotationSpeed;

    auto& recorder = scene.Create("Fairness Recorder").AddBehaviour<RunRecorder>();
    recorder.recording = &rec;
    recorder.player = player;
    std::unique_ptr<PressSource> source;
    if (presses) {
        source = std::make_unique<PressSource>(engine, rec, *presses);
        engine.inputSource = source.get();
    }

    const int start = TunnelSegment::passedCount;
    const int startHits = ThreatDetectionController::hitCount;
    const int wanted = tunnel->objectPoolSize + setup.segments;
    // Twice the frames the distance takes: a run that stalls ends instead of hanging.
    const double seconds = 2.0 * wanted * tunnel->tunnelSegmentDistance / std::max(rec.speed, 1.0f);
    const long limit = static_cast<long>(seconds / kFrame) + 600;
    long frames = 0;
    while (TunnelSegment::passedCount - start < wanted && frames < limit) {
        engine.Frame(kFrame);
        ++frames;
        if (ThreatDetectionController::hitCount > startHits) break;
    }
    engine.inputSource = nullptr;
    recorder.Finish();
    recorder.recording = nullptr;
    rec.segmentsPassed = std::max(0, TunnelSegment::passedCount - start - tunnel->objectPoolSize);
    if (hits) *hits = ThreatDetectionController::hitCount - startHits;
    if (hits && *hits > 0) return rec;

    if (rec.problem.empty()) {
        if (frames >= limit)
            rec.problem =
                "the run stopped after " + std::to_string(rec.segmentsPassed) + " segments";
        else if (TunnelManager::currentLevel != setup.level)
            rec.problem = "the run left its level";
        else if (AnimateTunnelManager::IsCrazyMode != setup.crazy)
            rec.problem = "the run is not in the mode asked for";
    }
    return rec;
}

}  // namespace

Recording RecordRun(const content::LevelFile& levels, const RunSetup& setup) {
    return PlayRun(levels, setup, nullptr, nullptr);
}

Replay ReplayPresses(const content::LevelFile& levels, const RunSetup& setup,
                     const std::vector<Press>& presses) {
    Replay replay;
    const Recording rec = PlayRun(levels, setup, &presses, &replay.hits);
    replay.segmentsPassed = rec.segmentsPassed;
    replay.problem = rec.problem;
    return replay;
}

}  // namespace fairness
