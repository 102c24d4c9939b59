// PulseTest: the icosphere's faces and corners, and the pulsing shapes moving with the music,
// the echoes following their masters fully and halfway.
#include "content/Pulse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "effects/MeshDeformer.h"
#include "effects/MeshDeformerSlave.h"
#include "effects/SimpleFFT.h"
#include "effects/VertexList.h"
#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/sound/SoundPlayer.h"

namespace {

// Measures the faceted sphere mesh against plain geometry, then steps whole engines at 60 frames a
// second to watch a spectrum sampler drive two deformed shapes and the echoes copying them.
// Parents and players, where a test has them, are created before BuildPulsingShapes, and the
// frames run after it, because the checks read what those frames left behind. The sampler's
// spectrum is the shared link: both deformers must hold the very one it hands out, and each echo
// is measured against its master's vertices.
TEST(PulseTest, IcosphereIsFlatShadedWithOutwardFronts) {
    for (int s : {0, 1, 3}) {
        const render::MeshRef mesh = content::IcosphereMesh("Ico", s);
        // Each subdivision splits a triangle into four, so the count is 20 * 4^s: 20, 80 and 1280
        // faces for s = 0, 1 and 3.
        const int faces = 20 * (1 << (2 * s));
        ASSERT_EQ(mesh->triangleCount(), faces);
        // No vertex is shared between faces, so a corner can carry the normal of its one face,
        // which is what makes the shading flat.
        ASSERT_EQ(mesh->vertexCount(), 3 * faces);
        const auto& v = mesh->vertices();
        const auto& n = mesh->normals();
        const auto& t = mesh->triangles();
        for (int f = 0; f < faces; ++f) {
            const glm::vec3 a = v[t[3 * f]], b = v[t[3 * f + 1]], c = v[t[3 * f + 2]];
            const glm::vec3 face = glm::normalize(glm::cross(b - a, c - a));
            // The sphere is centred on the origin, so a + b + c points outward through the face; a
            // positive dot product proves the winding turns the front that way.
            ASSERT_GT(glm::dot(face, a + b + c), 0.0f) << "face " << f << " fronts outward";
            for (int k = 0; k < 3; ++k) {
                ASSERT_NEAR(glm::distance(n[t[3 * f + k]], face), 0.0f, 1e-5f);
                ASSERT_NEAR(glm::length(v[t[3 * f + k]]), 0.5f, 1e-5f);
            }
        }
        // Euler: the corners a solid deformer keeps together.
        EXPECT_EQ(VertexList::Group(v, n).vertices.size(),
                  static_cast<size_t>(10 * (1 << (2 * s)) + 2));
    }
}

TEST(PulseTest, ShapesPulseToTheMusicAndTheEchoesFollow) {
    platform::Engine engine(5);
    scene::SceneObject& player = engine.scene.Create("Player");
    engine.scene.Create("MainMenuCharacter");
    auto& music = engine.scene.Create("BGM").AddBehaviour<sound::SoundPlayer>(
        sound::Clip::Sine("Tune", 200.0, 4.0, 0.6f));
    music.loop = true;
    music.Play();
    content::BuildPulsingShapes(engine, &music);
    // Half a second of game time, so the spectrum is filled and the shapes have moved before
    // anything is read.
    for (int i = 0; i < 30; ++i)
        engine.Frame(1.0 / 60.0);

    auto* sampler = engine.scene.FindBehaviour<SimpleFFT>("Pulse Sampler");
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->audioSource, &music);
    EXPECT_TRUE(sampler->enabled());
    EXPECT_GT((*sampler->Spectrum())[0], 0.1f) << "200 Hz lands in the lowest band";

    auto* menu = engine.scene.FindBehaviour<MeshDeformer>("Menu Pulse");
    auto* tunnel = engine.scene.FindBehaviour<MeshDeformer>("Tunnel Pulse");
    ASSERT_TRUE(menu && tunnel);
    EXPECT_EQ(menu->object().parent()->name, "MainMenuCharacter");
    EXPECT_EQ(tunnel->object().parent(), &player);
    for (MeshDeformer* d : {menu, tunnel}) {
        // Compared without dereferencing: a separate spectrum with equal numbers would not do.
        EXPECT_EQ(d->offsets(), sampler->Spectrum());
        float furthest = 0.0f;
        for (size_t i = 0; i < d->Vertices().size(); ++i)
            furthest = std::max(furthest, glm::distance(d->Vertices()[i], d->restVertices()[i]));
        EXPECT_GT(furthest, 0.05f) << d->object().name << " visibly moves (radius 0.5)";
    }

    auto* echo = engine.scene.FindBehaviour<MeshDeformerSlave>("Menu Pulse Echo");
    auto* halfEcho = engine.scene.FindBehaviour<MeshDeformerSlave>("Tunnel Pulse Echo");
    ASSERT_TRUE(echo && halfEcho);
    EXPECT_TRUE(echo->following());
    EXPECT_TRUE(halfEcho->following());
    EXPECT_FALSE(echo->halfPower);
    EXPECT_TRUE(halfEcho->halfPower);
    // The full echo takes its master's vertices unchanged, so exact equality holds here, while the
    // half echo below is computed and gets a tolerance.
    EXPECT_EQ(echo->mesh()->vertices(), menu->Vertices());
    for (size_t i = 0; i < tunnel->Vertices().size(); ++i) {
        // Halfway lies between rest and deformed position: a corner resting at 0.5 and pushed to
        // 0.7 must be echoed at 0.6.
        const glm::vec3 mid = (tunnel->restVertices()[i] + tunnel->Vertices()[i]) * 0.5f;
        ASSERT_NEAR(glm::distance(halfEcho->mesh()->vertices()[i], mid), 0.0f, 1e-5f) << i;
    }
    for (const char* name : {"Menu Pulse", "Menu Pulse Echo", "Tunnel Pulse", "Tunnel Pulse Echo"})
        EXPECT_NE(engine.scene.FindBehaviour<render::MeshRenderer>(name), nullptr) << name;
}

TEST(PulseTest, TheSamplerFollowsWhicheverMusicPlays) {
    platform::Engine engine(5);
    engine.scene.Create("Player");
    auto& menu = engine.scene.Create("BGM").AddBehaviour<sound::SoundPlayer>(
        sound::Clip::Sine("Menu", 200.0, 4.0, 0.5f));
    auto& run = engine.scene.Create("BGMGame").AddBehaviour<sound::SoundPlayer>(
        sound::Clip::Sine("Run", 600.0, 4.0, 0.5f));
    menu.Play();
    // Only the menu's player is handed over, so the later switch to the run's player has to be
    // found in the scene while frames run.
    content::BuildPulsingShapes(engine, &menu);
    auto* sampler = engine.scene.FindBehaviour<SimpleFFT>("Pulse Sampler");
    ASSERT_NE(sampler, nullptr);
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(sampler->audioSource, &menu);
    // A run starts: the menu's track stops, the run's plays, and the shapes hear it.
    menu.Stop();
    run.Play();
    for (int i = 0; i < 10; ++i)
        engine.Frame(1.0 / 60.0);
    EXPECT_EQ(sampler->audioSource, &run);
    const auto& spectrum = *sampler->Spectrum();
    // The loudest band is taken, whichever it is, because 600 Hz need not land in the lowest one.
    EXPECT_GT(*std::max_element(spectrum.begin(), spectrum.end()), 0.1f);
    // Nothing plays: the sampler stays on the last one.
    run.Stop();
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(sampler->audioSource, &run);
}

TEST(PulseTest, WithoutMusicTheShapesStillBuildAndOnlyShimmer) {
    platform::Engine engine(5);
    content::BuildPulsingShapes(engine, nullptr);
    for (int i = 0; i < 10; ++i)
        engine.Frame(1.0 / 60.0);
    auto* sampler = engine.scene.FindBehaviour<SimpleFFT>("Pulse Sampler");
    ASSERT_NE(sampler, nullptr);
    EXPECT_FALSE(sampler->enabled());
    auto* menu = engine.scene.FindBehaviour<MeshDeformer>("Menu Pulse");
    ASSERT_NE(menu, nullptr);
    // This scene has no MainMenuCharacter to hang the shape on, so it is built without a parent
    // instead of being left out.
    EXPECT_EQ(menu->object().parent(), nullptr);
    EXPECT_FALSE(menu->Vertices().empty());
}

}  // namespace
