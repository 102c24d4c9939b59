// EngineTest: what a destroy takes with it, seen through the whole frame.
#include "platform/Engine.h"

#include <gtest/gtest.h>

#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/tween/Tween.h"

namespace {

// Runs one object through whole engine frames, destroys it, and checks what can still reach it. A
// routine, a tween and a trigger pair are tied to the same box and report into one Counts. The
// first frames prove that the routine and the pair are live; after the destroy, later frames must
// add nothing beyond one last routine step.
constexpr double kFrame = 1.0 / 60.0;

// Counts everything that could still reach a destroyed object.
struct Counts {
    int routineSteps = 0;
    int tweenCallbacks = 0;
    int enters = 0;
    int exits = 0;
};

class Watcher : public scene::Behaviour {
  public:
    explicit Watcher(Counts* c) : c_(c) {}
    void OnTriggerEnter(physics::Collider&) override { ++c_->enters; }
    void OnTriggerExit(physics::Collider&) override { ++c_->exits; }
    routine::Routine Tick() {
        for (;;) {
            ++c_->routineSteps;
            co_await routine::NextFrame{};
        }
    }

  private:
    Counts* c_;
};

TEST(Engine, DestroyStopsRoutinesKillsTweensAndDropsPairsSilently) {
    // Declared before the engine, so it outlives it: the watcher and the tween callbacks hold its
    // address.
    Counts counts;
    platform::Engine engine(1);
    scene::Scene& scene = engine.scene;

    // A trigger box, and a body sitting inside it.
    auto& box = scene.Create("box");
    box.AddBehaviour<physics::BoxCollider>().isTrigger = true;
    auto& boxWatcher = box.AddBehaviour<Watcher>(&counts);
    auto& mover = scene.Create("mover");
    mover.AddBehaviour<physics::Body>();
    mover.AddBehaviour<physics::BoxCollider>().size = glm::vec3(0.2f);

    boxWatcher.StartRoutine(boxWatcher.Tick());
    // The tween lasts 10 s and the test runs 13 frames, about 0.22 s, so it cannot complete by
    // itself.
    engine.tweens.Play(tween::LocalMove(box.transform(), {0, 0, 5}, 10.0f)
                           .OnComplete([&] { ++counts.tweenCallbacks; })
                           .OnKill([&] { ++counts.tweenCallbacks; }));
    for (int i = 0; i < 3; ++i)
        engine.Frame(kFrame);
    ASSERT_EQ(counts.enters, 1);
    const int stepsBefore = counts.routineSteps;
    ASSERT_GT(stepsBefore, 0);

    scene.Destroy(box);
    for (int i = 0; i < 10; ++i)
        engine.Frame(kFrame);

    EXPECT_EQ(counts.routineSteps, stepsBefore + 1);  // the destroy frame's own resume, no more
    EXPECT_EQ(engine.routines.runningCount(), 0);
    EXPECT_EQ(counts.tweenCallbacks, 0);
    EXPECT_EQ(counts.exits, 0);
    // The one left is the mover's.
    EXPECT_EQ(engine.physics.colliderCount(), 1);
    EXPECT_EQ(scene.Find("box"), nullptr);
}

}  // namespace
