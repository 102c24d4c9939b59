// GlContext: one hidden SDL window with a current GL context for the renderer tests.
//
// Made on first use and kept for the whole test process: desktop OpenGL 3.3 core first, GLES
// 3.0 if that fails (OCTAROLL_TEST_GLES=1 asks for GLES straight away). Without a display the
// offscreen video driver is used. Tests call Get() in SetUp and skip, printing why(), only when
// no context at all could be made. The window is as large as the largest frame a test draws;
// a test sets the renderer's drawable size and reads that corner back.
#pragma once

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/gl/GlRenderer.h"

namespace gltest {

class GlContext {
  public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    // Never torn down: closing the context at exit unloads the GL driver, which leaves a few
    // of its own blocks behind for the leak checker to find.
    static GlContext* Get() {
        static GlContext* made = Make().release();
        return made;
    }
    static std::string& why() {
        static std::string reason;
        return reason;
    }

    bool gles() const { return gles_; }
    gl::GlSettings Settings() const {
        return {std::string(OCTAROLL_SOURCE_DIR) + "/assets/shaders", gles_};
    }
    // A renderer initialised on this context at the given size; fails the test if Init does.
    std::unique_ptr<gl::GlRenderer> NewRenderer(int width, int height, std::string& error) const {
        auto r = std::make_unique<gl::GlRenderer>();
        if (!r->Init(Settings(), error)) return nullptr;
        r->SetDrawableSize(width, height);
        return r;
    }

  private:
    static std::unique_ptr<GlContext> Make() {
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") &&
            !std::getenv("WAYLAND_DISPLAY"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why() = std::string("SDL video: ") + SDL_GetError();
            return nullptr;
        }
        const char* es = std::getenv("OCTAROLL_TEST_GLES");
        const bool esFirst = es && std::string(es) == "1";
        std::string failures;
        for (bool gles : {esFirst, !esFirst}) {
            auto c = std::unique_ptr<GlContext>(new GlContext());
            if (c->Open(gles, failures)) return c;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why() = "no GL context: " + failures;
        return nullptr;
    }

    bool Open(bool gles, std::string& failures) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ = SDL_CreateWindow("octaroll tests", 0, 0, kWidth, kHeight,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            failures += std::string(gles ? "GLES 3.0" : "GL 3.3 core") +
                        " window: " + SDL_GetError() + "; ";
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            failures += std::string(gles ? "GLES 3.0" : "GL 3.3 core") +
                        " context: " + SDL_GetError() + "; ";
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            return false;
        }
        gles_ = gles;
        return true;
    }

    GlContext() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool gles_ = false;
};

}  // namespace gltest
