// ClearRenderer: the smallest drawing backend the window host can run with: each frame is the
// first camera's clear colour, nothing more.
//
// It stands in where the full OpenGL renderer is not built in, with the same calls the host
// makes of that one: Init with a current context, SetDrawableSize on every size change, the
// frame drawn by the engine's render phase, ReadPixels after it. GL entry points come from
// SDL_GL_GetProcAddress, so it needs no GL library at link time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace sdl {

struct ClearSettings {
    std::string shaderDir;  // unused: nothing here is shaded
    bool gles = false;
};

class ClearRenderer : public render::Renderer {
  public:
    // Needs a current context; false with one line when a GL entry point is missing.
    bool Init(const ClearSettings& settings, std::string& error);
    void SetDrawableSize(int width, int height);
    void DrawCamera(scene::Scene& scene, render::Camera& camera) override;
    void DrawUI(scene::Scene& scene) override;
    int drawCalls() const { return drawCalls_; }
    // The default framebuffer as RGBA8, rows top-down.
    std::vector<uint8_t> ReadPixels(int& width, int& height) const;

  private:
    using ClearColorFn = void (*)(float, float, float, float);
    using ClearFn = void (*)(unsigned int);
    using ViewportFn = void (*)(int, int, int, int);
    using PixelStoreFn = void (*)(unsigned int, int);
    using ReadPixelsFn = void (*)(int, int, int, int, unsigned int, unsigned int, void*);

    ClearColorFn clearColor_ = nullptr;
    ClearFn clear_ = nullptr;
    ViewportFn viewport_ = nullptr;
    PixelStoreFn pixelStore_ = nullptr;
    ReadPixelsFn readPixels_ = nullptr;
    int width_ = 0, height_ = 0;
    bool cleared_ = false;  // this frame
    int drawCalls_ = 0;
};

}  // namespace sdl
