// Bursts: the short particle effects of the game: a level-up, an impact, a rider's death.
//
// Content calls Burst while building the scene; the effect sits where it is made (particles
// leave from its object's position) and waits for a Play.
#pragma once

#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace scene {
class Scene;
class SceneObject;
}  // namespace scene
namespace render {
class ParticleEffect;
}

namespace content {

struct BurstLook {
    glm::vec4 colour{1.0f};
    float speed = 4.0f;     // units per second, outwards
    float size = 0.2f;      // units
    float seconds = 0.15f;  // of emission
    int particles = 60;     // emitted in all
    float lifetime = 0.7f;  // of each particle
};

render::ParticleEffect& Burst(scene::Scene& scene, scene::SceneObject* parent,
                              const std::string& name, const glm::vec3& at, const BurstLook& look);

}  // namespace content
