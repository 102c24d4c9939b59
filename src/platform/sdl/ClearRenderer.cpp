// ClearRenderer: glClear with the camera's colour, and reading the frame back.
#include "platform/sdl/ClearRenderer.h"

#include <SDL.h>

#include <cstring>

#include "platform/render/Camera.h"

namespace sdl {

namespace {
// The few GL enumerants used here, with their values from the GL headers' registry.
constexpr unsigned int kColorBufferBit = 0x00004000;
constexpr unsigned int kDepthBufferBit = 0x00000100;
constexpr unsigned int kPackAlignment = 0x0D05;
constexpr unsigned int kRgba = 0x1908;
constexpr unsigned int kUnsignedByte = 0x1401;

// Fn is deduced from the member pointer passed in, so the looked-up address takes that member's
// signature. error is written only on failure.
template <class Fn>
bool Load(Fn& fn, const char* name, std::string& error) {
    fn = reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
    if (!fn) error = std::string("GL: no ") + name + " in this context";
    return fn != nullptr;
}
}  // namespace

// The && chain stops at the first missing entry point, so error names that one.
bool ClearRenderer::Init(const ClearSettings&, std::string& error) {
    return Load(clearColor_, "glClearColor", error) && Load(clear_, "glClear", error) &&
           Load(viewport_, "glViewport", error) && Load(pixelStore_, "glPixelStorei", error) &&
           Load(readPixels_, "glReadPixels", error);
}

// Only stores the size; the viewport is set from it at the next clear.
void ClearRenderer::SetDrawableSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void ClearRenderer::DrawCamera(scene::Scene&, render::Camera& camera) {
    // Later cameras in the same frame must not wipe the first one's colour.
    if (cleared_) return;
    viewport_(0, 0, width_, height_);
    const glm::vec4 c = camera.clearColor;
    clearColor_(c.x, c.y, c.z, c.w);
    clear_(kColorBufferBit | kDepthBufferBit);
    cleared_ = true;
}

void ClearRenderer::DrawUI(scene::Scene&) {
    if (!cleared_) {
        // No camera this frame: black rather than whatever the last frame left.
        viewport_(0, 0, width_, height_);
        clearColor_(0.0f, 0.0f, 0.0f, 1.0f);
        clear_(kColorBufferBit | kDepthBufferBit);
    }
    // Ends the frame: resetting cleared_ lets the next frame's first camera clear again, so this
    // has to run after the cameras.
    drawCalls_ = 1;
    cleared_ = false;
}

std::vector<uint8_t> ClearRenderer::ReadPixels(int& width, int& height) const {
    width = width_;
    height = height_;
    // The cast comes first so that the product is computed in size_t, not int.
    std::vector<uint8_t> pixels(static_cast<size_t>(width_) * height_ * 4);
    if (pixels.empty()) return pixels;
    // Alignment 1 makes GL write rows back to back, as the row arithmetic below expects.
    pixelStore_(kPackAlignment, 1);
    readPixels_(0, 0, width_, height_, kRgba, kUnsignedByte, pixels.data());
    // GL's rows start at the bottom.
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> line(row);
    // Swaps rows from the outside in; with height 5, rows 0 and 4 then 1 and 3 trade places and
    // row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = pixels.data() + y * row;
        uint8_t* b = pixels.data() + (height_ - 1 - y) * row;
        std::memcpy(line.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, line.data(), row);
    }
    return pixels;
}

}  // namespace sdl
