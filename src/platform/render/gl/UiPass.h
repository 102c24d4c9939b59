// UiPass: draws the UI canvases over the frame: images, raw images and texts as batched quads.
//
// GlRenderer calls Draw once per frame after the cameras, with the drawable's size. Canvases in
// ui::Canvas::InDrawOrder, each walked by ui::Canvas::Walk, which gives every element its screen
// box (pixels, origin bottom-left), its scale and its groups' alpha; an element whose alpha is 0
// draws nothing. Colours are Graphic::color with alpha times that group alpha.
//   ui::Image     sprite (paint::MakeSprite, one texture per id, made once), nine-sliced when the
//                 sprite has a border, filled horizontally / vertically / radially by
//                 fillAmount, keeping its proportions with preserveAspect; no sprite: a block.
//   ui::RawImage  its texture id names a sprite as well, shown through uvRect (repeating); a
//                 render texture (RenderTargets) is shown in its own colours, times the tint.
//   ui::Text      paint::Font at fontSize x the element's scale (one font per pixel size, its
//                 atlas uploaded again when atlasVersion changes), laid out by paint::LayoutText;
//                 its outline is the glyphs again in the outline colour, shifted round them in
//                 eight directions by the outline width, drawn first.
// Quads are batched by texture: an element goes into the latest batch on its texture unless
// something drawn after that batch overlaps it, so non-overlapping panels and labels (a menu of
// buttons) take one draw call per texture, and the picture is the same as drawing in order.
// Draw returns the number of draw calls it made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/ui/Box.h"

namespace paint {
class Font;
}
namespace scene {
class Scene;
}
namespace ui {
class Image;
class RawImage;
class Text;
}  // namespace ui

namespace gl {

class RenderTargets;
class ShaderProgram;
struct GlSettings;

class UiPass {
  public:
    UiPass();
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    bool Init(const GlSettings& settings, std::string& error);
    int Draw(scene::Scene& scene, int width, int height, RenderTargets& targets);

    // The typeface the UI draws with. A host about to open a window starts looking it up
    // (paint::Font::FindInBackground), so the first frame does not wait for fontconfig.
    static constexpr const char* kFontFamily = "DejaVu Sans";

  private:
    struct Vertex {
        glm::vec2 position;
        glm::vec2 uv;
        glm::vec4 color;
    };
    // Quads on one texture. An element joins an earlier batch on its texture when nothing
    // drawn since overlaps it, so the order on screen stays as the canvas gives it.
    struct Batch {
        unsigned texture = 0;
        std::vector<Vertex> vertices;
        std::vector<ui::Box> extents;  // of the elements drawn in it
    };

    struct SpriteTexture {
        unsigned texture = 0;  // 0: the id does not exist
        int width = 0, height = 0, border = 0;
    };
    struct FontFace {
        std::unique_ptr<paint::Font> font;  // null: could not be loaded
        unsigned texture = 0;
        int uploadedVersion = 0;
    };

    const SpriteTexture& Sprite(const std::string& id, int size);
    FontFace* Face(bool bold, int pixels);
    void Quad(unsigned texture, glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1,
              const glm::vec4& color);
    void Triangle(unsigned texture, const Vertex& a, const Vertex& b, const Vertex& c);
    // The next element covers extent (pixels); its first quad picks its batch.
    void BeginElement(const ui::Box& extent);
    size_t Select(unsigned texture);
    void DrawImage(const ui::Image& image, const ui::Box& box, float scale, const glm::vec4& c);
    void Fill(const ui::Image& image, unsigned texture, glm::vec2 p0, glm::vec2 p1,
              const glm::vec4& c);
    void DrawRawImage(const ui::RawImage& image, const ui::Box& box, const glm::vec4& c);
    // alpha: the element's groups'; c is the text's colour with it.
    void DrawText(const ui::Text& text, const ui::Box& box, float scale, float alpha,
                  const glm::vec4& c);
    void WarnOnce(const std::string& key, const std::string& message);

    std::unique_ptr<ShaderProgram> program_;   // coverage textures
    std::unique_ptr<ShaderProgram> pictures_;  // colour textures (render textures)
    unsigned vao_ = 0, buffer_ = 0, white_ = 0;
    size_t capacity_ = 0;
    std::map<std::pair<std::string, int>, SpriteTexture> sprites_;
    std::map<std::pair<bool, int>, FontFace> faces_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;  // the first used_ are this frame's; kept for their storage
    size_t used_ = 0;
    std::vector<std::pair<size_t, size_t>> ranges_;  // first vertex and count per batch
    // This frame's textures that hold colour (render textures), not coverage.
    std::vector<unsigned> colourTextures_;
    RenderTargets* targets_ = nullptr;  // during Draw
    size_t current_ = SIZE_MAX;
    ui::Box extent_;
    std::unordered_map<std::string, bool> warned_;
};

}  // namespace gl
