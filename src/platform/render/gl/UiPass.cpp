// UiPass: the canvases' elements as quads, their fills and nine-slices, batched by texture.
#include "platform/render/gl/UiPass.h"

#include "platform/render/gl/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/constants.hpp>

#include "platform/log/Log.h"
#include "platform/paint/Font.h"
#include "platform/paint/Sprites.h"
#include "platform/paint/TextLayout.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/RenderTargets.h"
#include "platform/render/gl/ShaderProgram.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace gl {

namespace {

// Panel corners in reference units.
constexpr float kPanelCorner = 18.0f;

}  // namespace

UiPass::UiPass() = default;

UiPass::~UiPass() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (white_) glDeleteTextures(1, &white_);
    // Entries whose sprite or font could not be made have texture 0 and own nothing in GL.
    for (auto& [key, s] : sprites_)
        if (s.texture) glDeleteTextures(1, &s.texture);
    for (auto& [key, f] : faces_)
        if (f.texture) glDeleteTextures(1, &f.texture);
}

bool UiPass::Init(const GlSettings& settings, std::string& error) {
    auto program = std::make_unique<ShaderProgram>();
    auto pictures = std::make_unique<ShaderProgram>();
    // Both programs are built before either is stored, so a failure leaves the members untouched.
    // They share one vertex shader and therefore one vertex layout.
    if (!program->Build(settings.shaderDir, "ui.vert", "ui.frag", {}, settings.gles, error) ||
        !pictures->Build(settings.shaderDir, "ui.vert", "ui-picture.frag", {}, settings.gles,
                         error))
        return false;
    program_ = std::move(program);
    pictures_ = std::move(pictures);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // The vertex array records these pointers together with the buffer bound at this moment, so
    // Draw only has to bind the array. Locations 0, 1 and 2 must match the inputs of ui.vert.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);

    // Plain blocks draw with full coverage everywhere.
    const uint8_t full = 255;
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    // Rows of one-byte pixels are tightly packed, while GL expects each row to start on a multiple
    // of 4 by default.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &full);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

void UiPass::WarnOnce(const std::string& key, const std::string& message) {
    if (warned_.emplace(key, true).second) logging::Error(message);
}

namespace {

// The comparisons are strict, so boxes that only share an edge do not overlap and can still be
// batched together.
bool Overlap(const ui::Box& a, const ui::Box& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

// Must come before an element's first triangle: extent_ is what Select tests and records, and
// resetting current_ forces a new choice of batch.
void UiPass::BeginElement(const ui::Box& extent) {
    extent_ = extent;
    current_ = SIZE_MAX;
}

// Joining an older batch draws the element earlier, which is allowed only if nothing in between
// overlaps it. With batch 0 on texture A and batch 1 on B, an element on A joins batch 0 when it
// is clear of all B's extents, else it opens batch 2. A matching batch is taken even if it
// overlaps, since appended triangles are drawn after those already there.
size_t UiPass::Select(unsigned texture) {
    // Back through the batches until one on this texture, or one that this element overlaps
    // and so must stay over.
    size_t chosen = SIZE_MAX;
    for (size_t i = used_; i-- > 0;) {
        Batch& b = batches_[i];
        if (b.texture == texture) {
            chosen = i;
            break;
        }
        bool covered = false;
        for (const ui::Box& e : b.extents)
            if (Overlap(e, extent_)) {
                covered = true;
                break;
            }
        if (covered) break;
    }
    if (chosen == SIZE_MAX) {
        // Batches beyond used_ are left from earlier frames. Clearing their vectors instead of
        // making new ones keeps the memory they have grown to.
        if (used_ == batches_.size()) batches_.emplace_back();
        chosen = used_++;
        batches_[chosen].texture = texture;
        batches_[chosen].vertices.clear();
        batches_[chosen].extents.clear();
    }
    // Recorded for a joined batch as well, so that later elements see everything the batch covers.
    batches_[chosen].extents.push_back(extent_);
    return chosen;
}

void UiPass::Triangle(unsigned texture, const Vertex& a, const Vertex& b, const Vertex& c) {
    // The search runs only for an element's first triangle or when its texture changes; the rest
    // append directly.
    if (current_ == SIZE_MAX || batches_[current_].texture != texture) current_ = Select(texture);
    std::vector<Vertex>& v = batches_[current_].vertices;
    v.push_back(a);
    v.push_back(b);
    v.push_back(c);
}

void UiPass::Quad(unsigned texture, glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1,
                  const glm::vec4& color) {
    // Drops empty and inverted quads, which callers count on: a nine-slice with no room for a
    // middle simply passes zero-sized pieces.
    if (p1.x <= p0.x || p1.y <= p0.y) return;
    const Vertex a{p0, uv0, color}, b{{p1.x, p0.y}, {uv1.x, uv0.y}, color}, c{p1, uv1, color},
        d{{p0.x, p1.y}, {uv0.x, uv1.y}, color};
    Triangle(texture, a, b, c);
    Triangle(texture, a, c, d);
}

namespace {

unsigned CoverageTexture(int width, int height, const uint8_t* pixels, bool repeat) {
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeating lets texture coordinates outside 0 to 1 tile; clamping keeps the opposite edge
    // from bleeding in under linear filtering.
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

// Font sizes: whole pixels up to 24, then steps of about 9 %, so a text whose scale is tweened
// reuses a few faces instead of loading one per frame.
int FontPixels(float exact) {
    // Written as a negation so that NaN also ends up at 0, which DrawText takes as nothing to
    // draw.
    if (!(exact >= 0.5f)) return 0;
    if (exact <= 24.0f) return static_cast<int>(std::lround(exact));
    // Eight steps per doubling. For 30: log2 is about 4.907, times 8 is 39.26, rounded 39, and 2
    // to the power 39/8 is 29.3, so the face is loaded at 29 pixels and DrawText scales it up
    // slightly.
    const float step = std::round(std::log2(exact) * 8.0f) / 8.0f;
    return static_cast<int>(std::lround(std::exp2(step)));
}

// Sprites come in a few sizes, so a resized element reuses its texture.
int SpriteSize(float pixels) {
    // Powers of two from 16 to 512: 100 pixels gives 128, and 600 gives 512, which is then
    // stretched.
    int size = 16;
    while (size < 512 && static_cast<float>(size) < pixels)
        size *= 2;
    return size;
}

}  // namespace

const UiPass::SpriteTexture& UiPass::Sprite(const std::string& id, int size) {
    // The entry is added before the sprite is made, so a failure is remembered as texture 0 and
    // not tried again each frame. Callers check for 0 and skip the image.
    auto [it, added] = sprites_.try_emplace({id, size});
    if (added) {
        paint::Sprite sprite;
        if (paint::MakeSprite(id, size, sprite) && sprite.width > 0 && sprite.height > 0) {
            // A sprite without a border repeats, which lets a raw image tile it through uvRect.
            // One with a border is clamped.
            it->second = {CoverageTexture(sprite.width, sprite.height, sprite.alpha.data(),
                                          sprite.border == 0),
                          sprite.width, sprite.height, sprite.border};
        } else {
            WarnOnce("sprite:" + id, "ui: no sprite '" + id + "'; images showing it are left out");
        }
    }
    return it->second;
}

UiPass::FontFace* UiPass::Face(bool bold, int pixels) {
    // As with sprites, a font that fails to load keeps its empty entry, and later calls return
    // nullptr at once. The warning key leaves out the size, so each weight is reported once.
    auto [it, added] = faces_.try_emplace({bold, pixels});
    FontFace& f = it->second;
    if (added) {
        std::string error;
        f.font = paint::Font::Load(kFontFamily, bold, static_cast<float>(pixels), error);
        if (!f.font) WarnOnce(std::string("font:") + (bold ? "bold" : "regular"), error);
    }
    return f.font ? &f : nullptr;
}

// Cuts the picture off instead of squeezing it: position and texture coordinate shrink by the same
// share. At a fill of 0.25 a box 200 wide gives a quad 50 wide showing u from 0 to 0.25.
void UiPass::Fill(const ui::Image& image, unsigned texture, glm::vec2 p0, glm::vec2 p1,
                  const glm::vec4& c) {
    const float fill = image.fillAmount();
    // Texture rows run top-down: v = 0 is the top of the box.
    const glm::vec2 uvMin(0.0f, 1.0f), uvMax(1.0f, 0.0f);
    switch (image.fillMethod) {
        case ui::FillMethod::Horizontal:
            Quad(texture, p0, {p0.x + (p1.x - p0.x) * fill, p1.y}, uvMin, {fill, uvMax.y}, c);
            break;
        case ui::FillMethod::Vertical:
            // Grows from the bottom, where v is 1. A fill of 0.25 shows v from 1 down to 0.75, the
            // lowest quarter of the picture.
            Quad(texture, p0, {p1.x, p0.y + (p1.y - p0.y) * fill}, uvMin, {uvMax.x, 1.0f - fill},
                 c);
            break;
        case ui::FillMethod::Radial: {
            if (fill >= 1.0f) {
                Quad(texture, p0, p1, uvMin, uvMax, c);
                break;
            }
            // Clockwise from the top, as a fan from the centre out to the box's border.
            auto at = [&](float angle) {
                const glm::vec2 d(std::sin(angle), std::cos(angle));
                // Stretches the direction until its longer component is 1, which puts the point on
                // the border of a square. At an eighth of a turn both components are 0.707 and t
                // is 1.414, so unit is (1, 1), the top right corner.
                const float t = 1.0f / std::max(std::abs(d.x), std::abs(d.y));
                const glm::vec2 unit = d * t * 0.5f + 0.5f;  // 0..1 across the box
                return Vertex{p0 + (p1 - p0) * unit, uvMin + (uvMax - uvMin) * unit, c};
            };
            const Vertex centre{(p0 + p1) * 0.5f, (uvMin + uvMax) * 0.5f, c};
            const float end = fill * glm::two_pi<float>();
            float from = 0.0f;
            // The corners lie at odd multiples of an eighth of a turn, and the fan must stop at
            // each one or a triangle would cut across it. A fill of 0.5 ends at pi: triangles run
            // to 0.25 pi and 0.75 pi, the loop breaks at 1.25 pi, and the last one runs from 0.75
            // pi to pi.
            for (float corner : {0.25f, 0.75f, 1.25f, 1.75f}) {
                const float angle = corner * glm::pi<float>();
                if (angle >= end) break;
                Triangle(texture, centre, at(from), at(angle));
                from = angle;
            }
            Triangle(texture, centre, at(from), at(end));
            break;
        }
    }
}

void UiPass::DrawImage(const ui::Image& image, const ui::Box& box, float scale,
                       const glm::vec4& c) {
    if (image.fillAmount() <= 0.0f) return;
    glm::vec2 p0 = box.min, p1 = box.max;
    const glm::vec2 size = p1 - p0;
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    if (image.sprite.empty()) {
        Fill(image, white_, p0, p1, c);
        return;
    }
    // Panels: corners of a fixed size on screen, so the pixel size of the sprite follows them.
    const float corner = std::min({kPanelCorner * scale, size.x * 0.5f, size.y * 0.5f});
    // True when the name starts with this text: rfind from position 0 can match nowhere else.
    const bool panel = image.sprite.rfind("rounded-panel", 0) == 0;
    const SpriteTexture& s =
        Sprite(image.sprite, SpriteSize(panel ? corner * 4.0f : std::max(size.x, size.y)));
    if (!s.texture) return;
    if (image.preserveAspect) {
        // The larger box of the picture's proportions that still fits, centred. A square sprite in
        // a box of 200 by 100 is wider than it needs, so it is drawn 100 by 100.
        const float aspect = static_cast<float>(s.width) / static_cast<float>(s.height);
        glm::vec2 fit = size;
        if (size.x / size.y > aspect)
            fit.x = size.y * aspect;
        else
            fit.y = size.x / aspect;
        p0 = box.center() - fit * 0.5f;
        p1 = box.center() + fit * 0.5f;
    }
    // A partly filled image is drawn as one stretched piece even if its sprite has a border,
    // because Fill knows nothing of slices.
    if (s.border <= 0 || image.fillAmount() < 1.0f) {
        Fill(image, s.texture, p0, p1, c);
        return;
    }
    // Nine-slice: the corners keep their shape, the edges and the middle stretch.
    const float bu = static_cast<float>(s.border) / static_cast<float>(s.width);
    const float bv = static_cast<float>(s.border) / static_cast<float>(s.height);
    const float xs[4] = {p0.x, p0.x + corner, p1.x - corner, p1.x};
    const float ys[4] = {p1.y, p1.y - corner, p0.y + corner, p0.y};  // top down
    const float us[4] = {0.0f, bu, 1.0f - bu, 1.0f};
    const float vs[4] = {0.0f, bv, 1.0f - bv, 1.0f};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            Quad(s.texture, {xs[i], ys[j + 1]}, {xs[i + 1], ys[j]}, {us[i], vs[j + 1]},
                 {us[i + 1], vs[j]}, c);
}

void UiPass::DrawRawImage(const ui::RawImage& image, const ui::Box& box, const glm::vec4& c) {
    const glm::vec4 r = image.uvRect;
    if (image.renderTexture) {
        // Asking for the texture may create the target in the middle of gathering, which is why
        // RenderTargets restores the framebuffer and viewport. A result of 0 leaves the image out.
        const unsigned picture = targets_ ? targets_->Texture(image.renderTexture) : 0;
        if (!picture) return;
        // Remembered so that Draw can choose the program for this texture's batch; the list holds
        // each texture once.
        if (std::find(colourTextures_.begin(), colourTextures_.end(), picture) ==
            colourTextures_.end())
            colourTextures_.push_back(picture);
        // Drawn pictures' rows run bottom-up, as uvRect does.
        Quad(picture, box.min, box.max, {r.x, r.y}, {r.x + r.z, r.y + r.w}, c);
        return;
    }
    unsigned texture = white_;
    if (!image.texture.empty()) {
        const glm::vec2 size = box.size();
        texture = Sprite(image.texture, SpriteSize(std::max(size.x, size.y))).texture;
        if (!texture) return;
    }
    // uvRect's origin is bottom-left; the texture's rows run top-down.
    Quad(texture, box.min, box.max, {r.x, 1.0f - r.y}, {r.x + r.z, 1.0f - (r.y + r.w)}, c);
}

void UiPass::DrawText(const ui::Text& text, const ui::Box& box, float scale, float alpha,
                      const glm::vec4& c) {
    if (text.text.empty()) return;
    const float exact = text.fontSize * scale;
    const int pixels = FontPixels(exact);
    if (pixels < 1) return;
    FontFace* face = Face(text.bold, pixels);
    if (!face) return;
    // Laid out at the font's size, then scaled to the exact one.
    const float k = exact / static_cast<float>(pixels);
    const std::vector<paint::GlyphQuad> quads =
        paint::LayoutText(*face->font, text.text, box.size() / k, text.alignment);
    // Layout bakes what it needs first: the atlas is final for this text now.
    if (face->uploadedVersion != face->font->atlasVersion()) {
        if (!face->texture) {
            face->texture = CoverageTexture(face->font->atlasWidth(), face->font->atlasHeight(),
                                            face->font->atlas().data(), false);
        } else {
            glBindTexture(GL_TEXTURE_2D, face->texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // The whole atlas is sent again under the same texture name, so batches already
            // gathered with this face remain valid references to it. Nothing is drawn until
            // gathering ends.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, face->font->atlasWidth(),
                         face->font->atlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                         face->font->atlas().data());
        }
        face->uploadedVersion = face->font->atlasVersion();
    }
    const glm::vec2 topLeft(box.min.x, box.max.y);
    // Text may overflow its rect: what it covers is the glyphs' extent.
    ui::Box extent{glm::vec2(1e30f), glm::vec2(-1e30f)};
    for (const paint::GlyphQuad& q : quads) {
        // Glyph coordinates run down from the top left and the screen's run up, so a glyph's lower
        // edge p1.y gives the smaller y here.
        extent.min = glm::min(extent.min, topLeft + glm::vec2(q.p0.x, -q.p1.y) * k);
        extent.max = glm::max(extent.max, topLeft + glm::vec2(q.p1.x, -q.p0.y) * k);
    }
    const float outline = text.outlineWidth * scale;
    glm::vec4 backing = text.outlineColor;
    // The outline fades with the text and its canvas: an outline alpha of 0.5, a text alpha of 0.8
    // and an element alpha of 0.5 leave 0.2.
    backing.w *= text.color.w * alpha;
    const bool outlined = outline >= 0.25f && backing.w > 0.0f;
    if (outlined) {
        extent.min -= glm::vec2(outline);
        extent.max += glm::vec2(outline);
    }
    // Replaces the extent that Draw set from the element's rect. It has to follow the outline's
    // widening and precede the first glyph, or later elements could be batched beneath text that
    // spills out.
    BeginElement(extent);
    auto glyphs = [&](glm::vec2 shift, const glm::vec4& colour) {
        for (const paint::GlyphQuad& q : quads)
            Quad(face->texture, shift + glm::vec2(topLeft.x + q.p0.x * k, topLeft.y - q.p1.y * k),
                 shift + glm::vec2(topLeft.x + q.p1.x * k, topLeft.y - q.p0.y * k),
                 {q.uv0.x, q.uv1.y}, {q.uv1.x, q.uv0.y}, colour);
    };
    if (outlined) {
        // About one over the square root of two, so the diagonal copies lie as far out as the
        // straight ones: for an outline of 2, d is 1.414 on each axis.
        const float d = outline * 0.7071f;
        for (glm::vec2 shift : {glm::vec2(outline, 0), glm::vec2(-outline, 0),
                                glm::vec2(0, outline), glm::vec2(0, -outline), glm::vec2(d, d),
                                glm::vec2(-d, d), glm::vec2(d, -d), glm::vec2(-d, -d)})
            glyphs(shift, backing);
    }
    // Comes after the outline copies. All of them use one texture and so one batch, where the
    // order of adding is the order of drawing.
    glyphs(glm::vec2(0.0f), c);
}

// Works in two stages: walking the canvases fills the batches without drawing, then all vertices
// go up in one buffer and each batch takes one draw call. The number of those calls is returned.
// Viewport and depth test are used as the caller left them. With nothing visible it returns before
// touching the blending, the buffer or the programs.
int UiPass::Draw(scene::Scene& scene, int width, int height, RenderTargets& targets) {
    used_ = 0;
    targets_ = &targets;
    colourTextures_.clear();
    const glm::vec2 screen(static_cast<float>(width), static_cast<float>(height));
    for (ui::Canvas* canvas : ui::Canvas::InDrawOrder(scene)) {
        canvas->Walk(screen, [&](const ui::Canvas::Element& e) {
            if (e.alpha <= 0.0f) return;
            e.object.ForEachLiveBehaviour([&](scene::Behaviour& b) {
                auto* g = dynamic_cast<ui::Graphic*>(&b);
                if (!g) return;
                glm::vec4 colour = g->color;
                colour.w *= e.alpha;
                if (colour.w <= 0.0f) return;
                // The smaller axis, so text, outlines and panel corners keep their proportions
                // when an element is scaled unevenly.
                const float scale = std::min(e.scale.x, e.scale.y);
                // Called for each graphic, as one object may carry several and each needs its own
                // choice of batch.
                BeginElement(e.screen);
                if (auto* image = dynamic_cast<ui::Image*>(g))
                    DrawImage(*image, e.screen, scale, colour);
                else if (auto* raw = dynamic_cast<ui::RawImage*>(g))
                    DrawRawImage(*raw, e.screen, colour);
                else if (auto* text = dynamic_cast<ui::Text*>(g))
                    DrawText(*text, e.screen, scale, e.alpha, colour);
            });
        });
    }
    targets_ = nullptr;
    if (used_ == 0) return 0;
    vertices_.clear();
    std::vector<std::pair<size_t, size_t>>& ranges = ranges_;
    ranges.clear();
    for (size_t i = 0; i < used_; ++i) {
        // Start and count in vertices, not bytes, as glDrawArrays takes them.
        ranges.emplace_back(vertices_.size(), batches_[i].vertices.size());
        vertices_.insert(vertices_.end(), batches_[i].vertices.begin(), batches_[i].vertices.end());
    }

    // program_ comes last on purpose: it is then the one in use, which inUse below assumes.
    for (ShaderProgram* p : {pictures_.get(), program_.get()}) {
        p->Use();
        p->Set("uScreenSize", screen);
        p->Set("uTexture", 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    // Expects the shaders to put out colour already multiplied by alpha, the form in which render
    // textures hold it too.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const size_t bytes = vertices_.size() * sizeof(Vertex);
    // Grows at least twofold, so slowly rising counts seldom change the size: from 1000 bytes a
    // need of 1200 gives 2000. It never shrinks.
    if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
    // Asking for fresh storage each frame lets the driver hand out new memory instead of waiting
    // for draws that still read the old.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    ShaderProgram* inUse = program_.get();
    for (size_t i = 0; i < used_; ++i) {
        const unsigned texture = batches_[i].texture;
        // Pictures hold colour; everything else is coverage.
        ShaderProgram* wanted = std::find(colourTextures_.begin(), colourTextures_.end(),
                                          texture) != colourTextures_.end()
                                    ? pictures_.get()
                                    : program_.get();
        if (wanted != inUse) (inUse = wanted)->Use();
        glBindTexture(GL_TEXTURE_2D, texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(ranges[i].first),
                     static_cast<GLsizei>(ranges[i].second));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return static_cast<int>(used_);
}

}  // namespace gl
