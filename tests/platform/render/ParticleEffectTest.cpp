// ParticleEffectTest: emission on the game clock, duration, stop and clear, determinism.
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/Engine.h"
#include "platform/render/ParticleEffect.h"

namespace {

using render::ParticleEffect;

// Steps an engine in sixtieths of a second and checks which particles an effect holds after a
// given number of frames. The fixture emits 60 a second, one a frame, and lets them live ten
// seconds, so unless a test changes those values the particle count equals the frames played. Play
// starts the emission, Stop ends it while the living particles go on ageing, and Clear removes
// them at once.
constexpr double frame = 1.0 / 60.0;

class ParticleEffectTest : public ::testing::Test {
  protected:
    ParticleEffectTest() {
        fx.emissionRate = 60.0f;
        fx.lifetime = 10.0f;
        fx.transform().localPosition = {0, 0, 5};
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(frame);
    }
    platform::Engine engine{7};
    // Has to stay below the engine, because members are initialised in declaration order and this
    // one is created in the engine's scene.
    ParticleEffect& fx = engine.scene.Create("sparks").AddBehaviour<ParticleEffect>();
};

TEST_F(ParticleEffectTest, NothingBeforePlayThenTheRatePerSecond) {
    Frames(10);
    EXPECT_TRUE(fx.particles().empty());
    fx.Play();
    Frames(30);
    EXPECT_EQ(fx.particles().size(), 30u);
    EXPECT_TRUE(fx.isPlaying());
}

TEST_F(ParticleEffectTest, ParticlesFlyFromTheObjectAtStartSpeed) {
    fx.startSpeed = 3.0f;
    fx.startColor = {1, 0.5f, 0, 1};
    fx.startSize = 0.25f;
    fx.Play();
    Frames(20);
    ASSERT_FALSE(fx.particles().empty());
    for (const ParticleEffect::Particle& p : fx.particles()) {
        EXPECT_NEAR(glm::length(p.velocity), 3.0f, 1e-4f);
        // Nothing bends or slows the flight, so the distance from the object is speed times age:
        // 0.3 at an age of 0.1 s.
        EXPECT_NEAR(glm::distance(p.position, glm::vec3(0, 0, 5)), 3.0f * p.age, 1e-4f);
        EXPECT_EQ(p.color, fx.startColor);
        EXPECT_EQ(p.size, 0.25f);
    }
}

TEST_F(ParticleEffectTest, NonLoopingStopsAtItsDurationAndItsParticlesDieOut) {
    fx.looping = false;
    fx.duration = 0.5f;
    fx.lifetime = 0.25f;
    fx.Play();
    // 29 frames are 0.483 s, just short of the duration.
    Frames(29);
    EXPECT_TRUE(fx.isPlaying());
    Frames(1);  // 30 frames = 0.5 s
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_TRUE(fx.isAlive());
    EXPECT_FLOAT_EQ(fx.time(), 0.5f);
    const size_t left = fx.particles().size();
    Frames(1);
    EXPECT_LT(fx.particles().size(), left);  // no more come; the oldest go
    Frames(15);                              // the last ones were born 0.25 s ago
    // 16 frames, or 0.267 s, have passed since the emission ended, longer than the 0.25 s
    // lifetime.
    EXPECT_TRUE(fx.particles().empty());
    EXPECT_FALSE(fx.isAlive());
}

TEST_F(ParticleEffectTest, LoopingWrapsItsTimeAndKeepsEmitting) {
    fx.duration = 0.5f;
    fx.Play();
    Frames(45);
    EXPECT_TRUE(fx.isPlaying());
    // 45 frames are 0.75 s; taking off one full turn of 0.5 s leaves 0.25 s.
    EXPECT_NEAR(fx.time(), 0.25f, 1e-4f);
    EXPECT_EQ(fx.particles().size(), 45u);
}

TEST_F(ParticleEffectTest, StopLetsParticlesLiveClearRemovesThem) {
    fx.Play();
    Frames(10);
    fx.Stop();
    Frames(10);
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_EQ(fx.particles().size(), 10u);
    fx.Clear();
    EXPECT_TRUE(fx.particles().empty());
    EXPECT_FALSE(fx.isAlive());
}

TEST_F(ParticleEffectTest, NeverMoreThanMaxParticles) {
    fx.maxParticles = 12;
    // Ten particles a frame make 50 in five frames, well over the limit of 12.
    fx.emissionRate = 600.0f;
    fx.Play();
    Frames(5);
    EXPECT_EQ(fx.particles().size(), 12u);
    // A direct Emit has to respect the limit as well as the timed emission.
    fx.Emit(3);
    EXPECT_EQ(fx.particles().size(), 12u);
}

TEST_F(ParticleEffectTest, DisablingStopsAndClears) {
    fx.Play();
    Frames(5);
    fx.SetEnabled(false);
    // Five particles with nearly ten seconds left would keep the effect alive if disabling merely
    // stopped the emission.
    EXPECT_FALSE(fx.isAlive());
}

TEST(ParticleEffect, SameSeedSameParticles) {
    auto run = [](uint64_t seed) {
        // An engine for each run leaves the seed as the one difference between runs. The positions
        // are copied out because the engine and its particles are gone when the lambda returns.
        platform::Engine engine(seed);
        auto& fx = engine.scene.Create("fx").AddBehaviour<ParticleEffect>();
        fx.Play();
        for (int i = 0; i < 20; ++i)
            engine.Frame(frame);
        std::vector<glm::vec3> positions;
        for (const auto& p : fx.particles())
            positions.push_back(p.position);
        return positions;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

}  // namespace
