// PhysicsFixture: an engine for physics tests, and a Recorder behaviour that logs trigger events.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "platform/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"

namespace physics::testing {

struct Event {
    const scene::SceneObject* receiver;
    bool enter;
    const Collider* other;
    bool operator==(const Event&) const = default;
};

inline Event Enter(const scene::SceneObject& receiver, const Collider& other) {
    return {&receiver, true, &other};
}
inline Event Exit(const scene::SceneObject& receiver, const Collider& other) {
    return {&receiver, false, &other};
}

inline void PrintTo(const Event& e, std::ostream* os) {
    *os << (e.enter ? "enter " : "exit ") << e.receiver->name << " <- "
        << (e.other ? e.other->object().name : "?");
}

class Recorder : public scene::Behaviour {
  public:
    explicit Recorder(std::vector<Event>* log) : log_(log) {}

    // Runs after the event is logged; tests use it to change the scene from inside a handler.
    std::function<void(Recorder& self, Collider& other, bool enter)> onEvent;

    void OnTriggerEnter(Collider& other) override { Record(other, true); }
    void OnTriggerExit(Collider& other) override { Record(other, false); }

  private:
    void Record(Collider& other, bool enter) {
        log_->push_back({&object(), enter, &other});
        if (onEvent) onEvent(*this, other, enter);
    }
    std::vector<Event>* log_;
};

// An engine and a few ways to put colliders into its scene.
class PhysicsFixture : public ::testing::Test {
  protected:
    platform::Engine engine{1};
    scene::Scene& scene = engine.scene;
    World& world = engine.physics;
    std::vector<Event> log;

    void Step() { world.Step(clocks::Clock::fixedDeltaTime); }

    scene::SceneObject& Object(const std::string& name, const glm::vec3& position,
                               scene::SceneObject* parent = nullptr) {
        scene::SceneObject& o = scene.Create(name, parent);
        o.transform().localPosition = position;
        o.AddBehaviour<Recorder>(&log);
        return o;
    }

    BoxCollider& Box(scene::SceneObject& o, const glm::vec3& size, bool trigger) {
        auto& box = o.AddBehaviour<BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return box;
    }

    // A cube of edge 1 with a body, at position.
    scene::SceneObject& BodyCube(const std::string& name, const glm::vec3& position,
                                 bool trigger = false) {
        scene::SceneObject& o = Object(name, position);
        o.AddBehaviour<Body>();
        Box(o, glm::vec3(1.0f), trigger);
        return o;
    }

    Recorder& RecorderOf(scene::SceneObject& o) { return *o.GetBehaviour<Recorder>(); }
};

}  // namespace physics::testing
