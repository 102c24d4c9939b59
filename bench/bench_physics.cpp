// bench_physics: one physics step of a tunnel-sized scene, with a moving player and threats.
//
// 250 colliders: 26 tunnel segments, each a trigger box 4 deep with 8 solid threat boxes round
// its octagon; 14 more threats spread along the tunnel; the player's body with a hit detector and
// a near-miss volume, both triggers. Per step the player moves forward (and wraps round at the
// end of the tunnel), and 48 threats spin and swing, moved directly as frame code moves them:
// 50 colliders change per step. The player passes through segment volumes and grazes the threats
// below it, so enter and exit events are delivered too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"

namespace {

constexpr int segmentCount = 26;
constexpr float segmentLength = 4.0f;
constexpr float tunnelRadius = 2.3f;
constexpr int threatLayer = 8;

class EventCounter : public scene::Behaviour {
  public:
    explicit EventCounter(long* count) : count_(count) {}
    void OnTriggerEnter(physics::Collider&) override { ++*count_; }
    void OnTriggerExit(physics::Collider&) override { ++*count_; }

  private:
    long* count_;
};

struct Tunnel {
    platform::Engine engine{7};
    struct Moving {
        scene::Transform* transform;
        float baseX;
    };
    std::vector<Moving> moving;
    physics::Body* player = nullptr;
    long events = 0;
    int colliders = 0;

    explicit Tunnel(bool move) {
        scene::Scene& scene = engine.scene;
        for (int s = 0; s < segmentCount; ++s) {
            scene::SceneObject& segment = scene.Create("Segment");
            segment.transform().localPosition = {0, 0, s * segmentLength};
            auto& volume = segment.AddBehaviour<physics::BoxCollider>();
            volume.size = {2 * tunnelRadius + 1, 2 * tunnelRadius + 1, segmentLength};
            volume.isTrigger = true;
            segment.AddBehaviour<EventCounter>(&events);
            for (int k = 0; k < 8; ++k) {
                scene::SceneObject& threat = scene.Create("Threat", &segment);
                const float a = glm::radians(45.0f * k);
                threat.transform().localPosition = {tunnelRadius * std::sin(a),
                                                    -tunnelRadius * std::cos(a), 0};
                threat.SetLayer(threatLayer);
                threat.AddBehaviour<physics::BoxCollider>().size = {0.8f, 0.8f, 0.8f};
                // Two per segment move: the bottom one, in the player's way, and one beside it.
                if (move && (k == 0 || k == 1) && moving.size() < 48)
                    moving.push_back({&threat.transform(), threat.transform().localPosition.x});
            }
        }
        for (int i = 0; i < 14; ++i) {
            scene::SceneObject& threat = scene.Create("Comet");
            threat.transform().localPosition = {1.5f, 1.5f, 7.0f * i + 2.0f};
            threat.SetLayer(threatLayer);
            threat.AddBehaviour<physics::SphereCollider>().radius = 0.4f;
        }

        scene::SceneObject& p = scene.Create("Player");
        p.transform().localPosition = {0, -1.6f, 0};
        player = &p.AddBehaviour<physics::Body>();
        p.AddBehaviour<EventCounter>(&events);
        scene::SceneObject& hit = scene.Create("HitDetector", &p);
        auto& hitBox = hit.AddBehaviour<physics::BoxCollider>();
        hitBox.size = {0.6f, 0.6f, 0.6f};
        hitBox.isTrigger = true;
        scene::SceneObject& nearMiss = scene.Create("NearMissDetector", &p);
        nearMiss.transform().localPosition = {0, 0, 0.19f};
        auto& nearBall = nearMiss.AddBehaviour<physics::SphereCollider>();
        nearBall.radius = 1.2f;
        nearBall.isTrigger = true;

        colliders = engine.physics.colliderCount();
        engine.physics.Step(clocks::Clock::fixedDeltaTime);  // everything joins
    }

    void Step(int n) {
        // Frame code: spin and swing the moving threats.
        const glm::quat spin = glm::angleAxis(0.05f, glm::vec3(0, 0, 1));
        const float swing = 0.3f * std::sin(0.1f * static_cast<float>(n));
        for (const Moving& m : moving) {
            m.transform->localRotation = spin * m.transform->localRotation;
            m.transform->localPosition.x = m.baseX + swing;
        }
        if (player) {
            glm::vec3 p = player->position();
            p.z += 0.3f;
            if (p.z > segmentCount * segmentLength) p.z = 0.0f;
            player->MovePosition(p);
        }
        engine.physics.Step(clocks::Clock::fixedDeltaTime);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Tunnel tunnel(true);
    int n = 0;
    for (auto _ : state)
        tunnel.Step(n++);
    state.counters["colliders"] = tunnel.colliders;
    state.counters["moving"] = static_cast<double>(tunnel.moving.size() + 2);
    state.counters["events/step"] =
        benchmark::Counter(static_cast<double>(tunnel.events) / n, benchmark::Counter::kDefaults);
}
BENCHMARK(BM_PhysicsStep);

// The floor: the same scene with nothing moving.
void BM_PhysicsStepStill(benchmark::State& state) {
    Tunnel tunnel(false);
    tunnel.player = nullptr;
    int n = 0;
    for (auto _ : state)
        tunnel.Step(n++);
    state.counters["colliders"] = tunnel.colliders;
}
BENCHMARK(BM_PhysicsStepStill);

}  // namespace

BENCHMARK_MAIN();
