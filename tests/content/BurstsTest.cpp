// BurstsTest: a burst emits its particles once, from where it sits, and then is done.
#include "content/Bursts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/Engine.h"
#include "platform/render/ParticleEffect.h"

namespace {

TEST(Bursts, EmitTheirCountOnceFromTheirPlaceAndEnd) {
    platform::Engine engine{4};
    scene::SceneObject& player = engine.scene.Create("Player");
    player.transform().localPosition = {0.0f, 0.0f, 10.0f};
    content::BurstLook look;
    look.particles = 40;
    look.seconds = 0.1f;
    look.lifetime = 0.5f;
    look.speed = 2.0f;
    render::ParticleEffect& burst =
        content::Burst(engine.scene, &player, "Sparks", {0.0f, 1.0f, 0.0f}, look);
    engine.Frame(1.0 / 60.0);
    EXPECT_TRUE(burst.particles().empty());  // waits for a Play

    burst.Play();
    int most = 0;
    for (int i = 0; i < 12; ++i) {  // 0.2 s: all emitted, none dead yet
        engine.Frame(1.0 / 60.0);
        most = std::max(most, static_cast<int>(burst.particles().size()));
        for (const auto& p : burst.particles())
            // Straight out from the burst's place at its speed, never further than it flew.
            EXPECT_LE(glm::distance(p.position, glm::vec3(0.0f, 1.0f, 10.0f)),
                      look.speed * (p.age + 1e-3f));
    }
    EXPECT_EQ(most, look.particles);
    EXPECT_FALSE(burst.isPlaying());
    for (int i = 0; i < 40; ++i)
        engine.Frame(1.0 / 60.0);
    EXPECT_TRUE(burst.particles().empty());
    EXPECT_FALSE(burst.isAlive());
}

}  // namespace
