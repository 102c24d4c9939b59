// WindowTest: edges are smooth when samples are asked for, the window's own where its driver
// gives them or the renderer's otherwise, and hard when none are: a slanted edge drawn in the
// window tells.
#include "platform/sdl/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Picture.h"

namespace {

// Mixed pixels along the edges of a red square turned 30 degrees on a blue clear colour.
int MixedEdgePixels(int width, int height, int samples) {
    platform::Engine engine{1};
    auto& camera = engine.scene.Create("Camera").AddBehaviour<render::Camera>();
    camera.aspect = static_cast<float>(width) / static_cast<float>(height);
    camera.clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
    auto paint = std::make_shared<render::Material>();
    paint->color = {1.0f, 0.0f, 0.0f, 1.0f};
    paint->emission = 1.0f;
    scene::SceneObject& square = engine.scene.Create("square");
    square.transform().localPosition = {0.0f, 0.0f, 3.0f};
    square.transform().SetLocalEulerAngles({0.0f, 0.0f, 30.0f});
    square.AddBehaviour<render::MeshRenderer>(gltest::FacingSquare(), paint);

    gl::GlRenderer renderer;
    std::string error;
    EXPECT_TRUE(renderer.Init(
        {std::string(OCTAROLL_SOURCE_DIR) + "/assets/shaders", false, samples}, error))
        << error;
    renderer.SetDrawableSize(width, height);
    renderer.DrawCamera(engine.scene, camera);
    renderer.DrawUI(engine.scene);
    int w = 0, h = 0;
    const std::vector<uint8_t> rgba = renderer.ReadPixels(w, h);
    int mixed = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i] > 40 && rgba[i] < 215 && rgba[i + 2] > 40 && rgba[i + 2] < 215) ++mixed;
    return mixed;
}

class WindowTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
};

TEST_P(WindowTest, EdgesAreSmoothWithSamplesAndHardWithout) {
    sdl::WindowSettings settings;
    settings.width = 160;
    settings.height = 120;
    settings.vsync = false;
    settings.acceptInvisible = true;
    settings.samples = GetParam();
    std::string error;
    bool noDisplay = false;
    auto window = sdl::Window::Open(settings, error, noDisplay);
    if (!window) GTEST_SKIP() << "no window: " << error;
    if (window->gles()) GTEST_SKIP() << "the renderer here is set up for desktop GL";
    int width = 0, height = 0;
    window->drawableSize(width, height);
    const int mixed = MixedEdgePixels(width, height, GetParam());
    if (GetParam() <= 1) {
        EXPECT_EQ(window->samples(), 0);
        EXPECT_EQ(mixed, 0);
        return;
    }
    // The square's sides are some 35 pixels each: most pixels along them are in between.
    EXPECT_GT(mixed, 40) << "window samples " << window->samples();
}

INSTANTIATE_TEST_SUITE_P(Samples, WindowTest, ::testing::Values(0, 4));

}  // namespace
