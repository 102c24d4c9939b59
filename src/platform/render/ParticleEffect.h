// ParticleEffect: a small CPU particle system (sparks, bursts) that the renderer draws as quads.
//
// Particles live in world space: they leave the object's position when emitted, fly straight
// along a random direction at startSpeed, and die when their age reaches lifetime. Directions
// come from the engine's random source, so a seeded run emits the same particles.
//
// Timeline: Play() starts emitting (time() runs from 0; a call while playing changes nothing).
// Each frame step (Update, game time) first ages and moves the particles and drops the dead,
// then emits emissionRate per second of the step, fractions carried to the next step, never
// beyond maxParticles alive. A looping effect emits until Stop(); a non-looping one stops
// emitting once time() reaches duration (emitting only for the part of the step before it).
// isPlaying() is "still emitting"; isAlive() is "emitting or particles left", so a finished
// effect that is no longer alive can be recycled. Stop() ends emission and lets the particles
// live out their lifetime; Clear() removes them at once. Disabling the effect does both.
#pragma once

#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/Behaviour.h"

namespace render {

class ParticleEffect : public scene::Behaviour {
  public:
    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        glm::vec4 color{1.0f};
        float size = 1.0f;
        float age = 0.0f;
        float lifetime = 1.0f;
    };

    ParticleEffect() = default;
    // A copy has the settings, not the particles or the playing state.
    ParticleEffect(const ParticleEffect& other);

    float duration = 5.0f;  // seconds of emission for a non-looping effect; a loop's period
    bool looping = true;
    bool playOnAwake = false;    // plays when enabled
    float emissionRate = 10.0f;  // particles per second
    float lifetime = 5.0f;       // seconds
    float startSpeed = 5.0f;     // units per second
    float startSize = 1.0f;
    glm::vec4 startColor{1.0f};
    int maxParticles = 1000;

    void Play();
    void Stop();
    void Clear();
    // Emits count particles at once (within maxParticles), playing or not.
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    // Seconds since Play (a looping effect wraps at duration).
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    std::vector<Particle> particles_;
    float time_ = 0.0f;
    float pending_ = 0.0f;  // fraction of a particle owed to the next step
    bool playing_ = false;
};

}  // namespace render
