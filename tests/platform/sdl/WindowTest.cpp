// WindowTest: fullscreen by hand (as with no window manager to grant it) and back, and edges
// smooth when samples are asked for (the window's own where its driver gives them, the
// renderer's otherwise) and hard when none are, on the offscreen video driver.
#include "platform/sdl/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Picture.h"

namespace {

class WindowFullscreen : public ::testing::Test {
  protected:
    void SetUp() override {
        // Other tests of this process may hold a context of their own; it is theirs again after.
        previousWindow_ = SDL_GL_GetCurrentWindow();
        previousContext_ = SDL_GL_GetCurrentContext();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        sdl::WindowSettings settings;
        settings.width = 300;
        settings.height = 400;
        settings.vsync = false;
        settings.acceptInvisible = true;
        settings.fullscreenByHand = true;
        std::string error;
        bool noDisplay = false;
        window_ = sdl::Window::Open(settings, error, noDisplay);
        if (!window_) GTEST_SKIP() << "no window: " << error;
    }
    void TearDown() override {
        window_.reset();
        if (previousContext_) SDL_GL_MakeCurrent(previousWindow_, previousContext_);
    }
    SDL_Window* Raw() { return SDL_GetWindowFromID(window_->id()); }

    std::unique_ptr<sdl::Window> window_;
    SDL_Window* previousWindow_ = nullptr;
    SDL_GLContext previousContext_ = nullptr;
};

TEST_F(WindowFullscreen, ByHandItCoversTheDisplayAndComesBackToTheWindow) {
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(Raw())), &bounds), 0);
    ASSERT_FALSE(window_->fullscreen());
    for (int round = 0; round < 2; ++round) {
        window_->ToggleFullscreen();
        SDL_PumpEvents();
        EXPECT_TRUE(window_->fullscreen()) << round;
        int width = 0, height = 0;
        window_->windowSize(width, height);
        EXPECT_EQ(width, bounds.w) << round;
        EXPECT_EQ(height, bounds.h) << round;
        int x = -1, y = -1;
        SDL_GetWindowPosition(Raw(), &x, &y);
        EXPECT_EQ(x, bounds.x) << round;
        EXPECT_EQ(y, bounds.y) << round;

        window_->ToggleFullscreen();
        SDL_PumpEvents();
        EXPECT_FALSE(window_->fullscreen()) << round;
        window_->windowSize(width, height);
        EXPECT_EQ(width, 300) << round;
        EXPECT_EQ(height, 400) << round;
    }
}

TEST_F(WindowFullscreen, APlaceOnNoDisplayComesBackToTheFirstOneWhole) {
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    SDL_Rect at{};
    // On the display: where it was asked.
    window_->Place({bounds.x + 10, bounds.y + 20, 200, 250});
    SDL_PumpEvents();
    ASSERT_TRUE(window_->Placement(at));
    EXPECT_EQ(at.x, bounds.x + 10);
    EXPECT_EQ(at.y, bounds.y + 20);
    EXPECT_EQ(at.w, 200);
    EXPECT_EQ(at.h, 250);
    // A screen since unplugged, and a size larger than the display: centred, and no larger.
    window_->Place({bounds.x + 100000, bounds.y - 100000, bounds.w * 3, 250});
    SDL_PumpEvents();
    ASSERT_TRUE(window_->Placement(at));
    EXPECT_EQ(at.w, bounds.w);
    EXPECT_EQ(at.h, 250);
    EXPECT_EQ(at.x, bounds.x);
    EXPECT_EQ(at.y, bounds.y + (bounds.h - 250) / 2);
    // Fullscreen has no windowed place to give.
    window_->ToggleFullscreen();
    EXPECT_FALSE(window_->Placement(at));
    window_->ToggleFullscreen();
}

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
