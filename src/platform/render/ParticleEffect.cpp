// ParticleEffect: emission, ageing and motion on the game clock.
#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/Engine.h"

namespace render {

namespace {
// Tolerance for float rounding, used in Update() both for reaching the duration (seconds) and for
// completing a whole particle (a count).
constexpr float slack = 1e-4f;
}  // namespace

// Only the settings are listed; the particles, time_, pending_ and playing_ take their defaults. A
// new setting has to be added here or copies lose it.
ParticleEffect::ParticleEffect(const ParticleEffect& other)
    : Behaviour(other),
      duration(other.duration),
      looping(other.looping),
      playOnAwake(other.playOnAwake),
      emissionRate(other.emissionRate),
      lifetime(other.lifetime),
      startSpeed(other.startSpeed),
      startSize(other.startSize),
      startColor(other.startColor),
      maxParticles(other.maxParticles) {}

void ParticleEffect::Play() {
    if (playing_) return;
    playing_ = true;
    time_ = 0.0f;
    pending_ = 0.0f;
}

void ParticleEffect::Stop() {
    playing_ = false;
    pending_ = 0.0f;
}

void ParticleEffect::Clear() {
    particles_.clear();
}

void ParticleEffect::Emit(int count) {
    // Negative when maxParticles was lowered below the number alive; nothing is emitted then, and
    // the surplus particles live out their time.
    const int room = std::max(maxParticles, 0) - static_cast<int>(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    clocks::Random& random = engine().random;
    const glm::vec3 origin = transform().position();
    for (int i = 0; i < count; ++i) {
        glm::vec3 dir = random.InsideUnitSphere();
        const float len = glm::length(dir);
        // A vector too short to normalise falls back to the object's forward direction.
        dir = len > 1e-6f ? dir / len : transform().forward();
        Particle p;
        p.position = origin;
        p.velocity = dir * startSpeed;
        p.color = startColor;
        p.size = startSize;
        p.lifetime = std::max(lifetime, 0.0f);
        particles_.push_back(p);
    }
}

void ParticleEffect::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
    Stop();
    Clear();
}

void ParticleEffect::Update() {
    const float dt = engine().clock.deltaTime();
    // Ageing comes before emission, so a new particle spends its first step at the origin with age
    // 0.
    for (Particle& p : particles_) {
        p.age += dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_) return;
    float emitting = dt;
    if (looping) {
        time_ = duration > 0.0f ? std::fmod(time_ + dt, duration) : time_ + dt;
    } else {
        // Only the time left counts: with duration 1, time_ 0.95 and dt 0.1, emitting is 0.05.
        // playing_ turns false below, yet this last part still emits.
        emitting = std::clamp(duration - time_, 0.0f, dt);
        time_ += emitting;
        // Sums of float frame times miss the duration by a hair either way; a hair counts.
        if (duration - time_ <= slack) {
            time_ = std::max(duration, 0.0f);
            playing_ = false;
        }
    }
    pending_ += std::max(emissionRate, 0.0f) * emitting;
    // At 10 per second and steps of 0.1 s, pending_ may come to 0.99999; the slack makes that one
    // particle, and the tiny negative rest is carried on.
    const float whole = std::floor(pending_ + slack);
    pending_ -= whole;
    const int room = std::max(maxParticles, 0) - static_cast<int>(particles_.size());
    // Limited to the room while still a float, so a huge count cannot overflow the int. Particles
    // beyond the room are lost, not owed, as pending_ has already been reduced.
    Emit(static_cast<int>(std::min(whole, static_cast<float>(std::max(room, 0)))));
}

}  // namespace render
