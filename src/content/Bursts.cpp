// Bursts: the short particle effects of the game: a level-up, an impact, a rider's death.
#include "content/Bursts.h"

#include <algorithm>

#include "platform/render/ParticleEffect.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace content {

// Makes a child object at a position local to its parent and gives it a one-shot particle effect
// that stays idle until played, turning the look's total count into an emission rate.
render::ParticleEffect& Burst(scene::Scene& scene, scene::SceneObject* parent,
                              const std::string& name, const glm::vec3& at, const BurstLook& look) {
    scene::SceneObject& o = scene.Create(name, parent);
    o.transform().localPosition = at;
    auto& effect = o.AddBehaviour<render::ParticleEffect>();
    effect.looping = false;
    effect.playOnAwake = false;
    // The floor keeps the division below finite when seconds is 0. The default look gives 60 /
    // 0.15 = 400 particles a second.
    effect.duration = std::max(look.seconds, 1e-3f);
    effect.emissionRate = static_cast<float>(look.particles) / effect.duration;
    effect.lifetime = look.lifetime;
    effect.startSpeed = look.speed;
    effect.startSize = look.size;
    effect.startColor = look.colour;
    effect.maxParticles = look.particles;
    return effect;
}

}  // namespace content
