// TunnelFixture: a tunnel scene built by hand: segment templates, the builder, and what it meets.
//
// Templates sit under an inactive root, as the game keeps them: each has a trigger box on its
// root, wall pieces, and one inactive threat per slot (a Threat and a MeshRenderer). The builder
// is made the way the scene makes it: fields set on an inactive object, then switched on. The
// class-wide state of the tunnel, the score, the sound requests and the flow is reset around
// every test.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "audio/AudioManager.h"
#include "flow/CharacterManager.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Group.h"
#include "player/PlayerController.h"
#include "player/ScoreManager.h"
#include "tunnel/Threat.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace tunneltest {

inline constexpr double kFrame = 1.0 / 60.0;
// One physics step per frame, for tests that move bodies through triggers.
inline constexpr double kStepFrame = 0.02;
inline constexpr int kPool = 25;

struct TemplateShape {
    int slots = 8;
    int maxThreats = 3;
    int threatChance = 100;
    ThreatTypes threatType = ThreatTypes::Spin;
};

// The first seed from which a fresh clocks::Random satisfies `wanted`, or 0 if none below
// `limit`. Tests pick the draws a case needs this way instead of hard-coding seeds.
template <class Wanted>
uint64_t SeedWhere(Wanted wanted, uint64_t limit = 500000) {
    for (uint64_t seed = 1; seed < limit; ++seed) {
        clocks::Random r(seed);
        if (wanted(r)) return seed;
    }
    return 0;
}

inline std::vector<float> WorldZ(const std::vector<TunnelSegment*>& segments) {
    std::vector<float> z;
    for (const TunnelSegment* s : segments)
        z.push_back(s->transform().position().z);
    return z;
}

// 2, 4, ... : where `count` segments placed after `afterZ` land.
inline std::vector<float> Spaced(float afterZ, int count) {
    std::vector<float> z;
    for (int i = 1; i <= count; ++i)
        z.push_back(afterZ + 2.0f * static_cast<float>(i));
    return z;
}

inline void ResetClassState() {
    TunnelManager::ResetClassState();
    ScoreManager::ResetClassState();
    AudioManager::ResetClassState();
    EventManager::ResetClassState();
    TunnelSegment::ResetClassState();
    CharacterManager::ResetClassState();
}

class TunnelFixture : public ::testing::Test {
  protected:
    platform::Engine engine{7};
    scene::Scene& scene = engine.scene;
    scene::SceneObject& templatesRoot = InactiveRoot();
    std::vector<TunnelSegment*> templates;
    std::vector<render::MaterialRef> materials{std::make_shared<render::Material>(),
                                               std::make_shared<render::Material>()};
    ui::Group* notification = nullptr;

    void SetUp() override { ResetClassState(); }
    // The lists hold pointers into this scene; the next test must not see them.
    void TearDown() override { ResetClassState(); }

    TunnelSegment& AddTemplate(const TemplateShape& shape = {}) {
        const std::string n = std::to_string(templates.size());
        scene::SceneObject& root = scene.Create("Segment " + n, &templatesRoot);
        auto& segment = root.AddBehaviour<TunnelSegment>();
        segment.maxThreats = shape.maxThreats;
        segment.threatChance = shape.threatChance;
        auto& trigger = root.AddBehaviour<physics::BoxCollider>();
        trigger.isTrigger = true;
        trigger.size = {6.0f, 6.0f, 0.5f};
        for (int s = 0; s < shape.slots; ++s) {
            const float a = glm::radians(45.0f * static_cast<float>(s));
            const glm::vec3 onWall{std::sin(a), -std::cos(a), 0.0f};
            scene::SceneObject& wall = scene.Create("Wall " + std::to_string(s), &root);
            wall.transform().localPosition = 3.0f * onWall;
            segment.segments.push_back(&wall);
            scene::SceneObject& threat = scene.Create("Threat " + std::to_string(s), &root);
            threat.transform().localPosition = 1.5f * onWall;
            threat.SetActive(false);
            auto& t = threat.AddBehaviour<Threat>();
            t.threatType = shape.threatType;
            t.threatMaterials = materials;
            threat.AddBehaviour<render::MeshRenderer>();
            segment.threats.push_back(&threat);
        }
        templates.push_back(&segment);
        return segment;
    }

    void AddTemplates(int count, const TemplateShape& shape = {}) {
        for (int i = 0; i < count; ++i)
            AddTemplate(shape);
    }

    // The builder as the scene makes it: `wire` sets its fields on the inactive object.
    TunnelManager& CreateBuilder(const std::function<void(TunnelManager&)>& wire = {}) {
        scene::SceneObject& o = scene.Create("Tunnel");
        o.SetActive(false);
        auto& builder = o.AddBehaviour<TunnelManager>();
        builder.tunnelSegmentTemplates = templates;
        if (wire) wire(builder);
        o.SetActive(true);
        return builder;
    }

    // A flow controller with its new-character notice (transparent), made before the builder
    // so that the builder finds it.
    EventManager& CreateFlow() {
        scene::SceneObject& notice = scene.Create("NewCharacterEnableNotification");
        notification = &notice.AddBehaviour<ui::Group>();
        notification->alpha = 0.0f;
        return scene.Create("Flow").AddBehaviour<EventManager>();
    }

    // The player: a body with a controller on the same object.
    physics::Body& CreatePlayer(const glm::vec3& at) {
        scene::SceneObject& o = scene.Create("Player");
        o.transform().localPosition = at;
        auto& body = o.AddBehaviour<physics::Body>();
        o.AddBehaviour<PlayerController>();
        return body;
    }

    // A kinematic body carrying a small trigger tagged `tag`, the way the player carries the
    // segment cleaner.
    physics::Body& CreateCleaner(const glm::vec3& at, const std::string& tag = "SegmentCleaner") {
        scene::SceneObject& o = scene.Create("Cleaner carrier");
        o.transform().localPosition = at;
        auto& body = o.AddBehaviour<physics::Body>();
        scene::SceneObject& detector = scene.Create("Cleaner", &o);
        detector.tag = tag;
        auto& box = detector.AddBehaviour<physics::BoxCollider>();
        box.isTrigger = true;
        box.size = {1.0f, 1.0f, 0.2f};
        return body;
    }

    // What the cleaner leaving a segment hands it, without moving anything through physics.
    void Pass(TunnelSegment& segment, const std::string& tag = "SegmentCleaner") {
        scene::SceneObject& o = scene.Create("Hand cleaner");
        o.SetActive(false);  // kept out of the physics world
        o.tag = tag;
        segment.OnTriggerExit(o.AddBehaviour<physics::BoxCollider>());
    }

    void Frames(int n, double seconds = kFrame) {
        for (int i = 0; i < n; ++i)
            engine.Frame(seconds);
    }

    // The threats of `segment` that are switched on, in slot order.
    static std::vector<scene::SceneObject*> OnThreats(const TunnelSegment& segment) {
        std::vector<scene::SceneObject*> on;
        for (scene::SceneObject* t : segment.threats)
            if (t->activeSelf()) on.push_back(t);
        return on;
    }

    // Every segment of the tunnel, in creation order (the templates are inactive, so unseen).
    std::vector<TunnelSegment*> Tunnel() const { return scene.FindObjectsOfType<TunnelSegment>(); }

  private:
    scene::SceneObject& InactiveRoot() {
        scene::SceneObject& root = scene.Create("Templates");
        root.SetActive(false);
        return root;
    }
};

}  // namespace tunneltest
