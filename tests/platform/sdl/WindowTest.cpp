// WindowTest: fullscreen by hand (as with no window manager to grant it) and back, on the
// offscreen video driver.
#include "platform/sdl/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

}  // namespace
