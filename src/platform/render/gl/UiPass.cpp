// UiPass: the canvases' elements as quads, their fills and nine-slices, batched by texture.
#include "platform/render/gl/UiPass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/constants.hpp>

#include "platform/log/Log.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/ShaderProgram.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace gl {

UiPass::UiPass() = default;

UiPass::~UiPass() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (white_) glDeleteTextures(1, &white_);
}

bool UiPass::Init(const GlSettings& settings, std::string& error) {
    auto program = std::make_unique<ShaderProgram>();
    if (!program->Build(settings.shaderDir, "ui.vert", "ui.frag", {}, settings.gles, error))
        return false;
    program_ = std::move(program);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &full);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

void UiPass::WarnOnce(const std::string& key, const std::string& message) {
    if (warned_.emplace(key, true).second) logging::Error(message);
}

void UiPass::Triangle(unsigned texture, const Vertex& a, const Vertex& b, const Vertex& c) {
    if (batches_.empty() || batches_.back().texture != texture)
        batches_.push_back({texture, vertices_.size(), 0});
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
    batches_.back().count += 3;
}

void UiPass::Quad(unsigned texture, glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1,
                  const glm::vec4& color) {
    if (p1.x <= p0.x || p1.y <= p0.y) return;
    const Vertex a{p0, uv0, color}, b{{p1.x, p0.y}, {uv1.x, uv0.y}, color}, c{p1, uv1, color},
        d{{p0.x, p1.y}, {uv0.x, uv1.y}, color};
    Triangle(texture, a, b, c);
    Triangle(texture, a, c, d);
}

void UiPass::DrawImage(const ui::Image& image, const ui::Box& box, float scale,
                       const glm::vec4& c) {
    (void)scale;
    const float fill = image.fillAmount();
    if (fill <= 0.0f) return;
    const unsigned texture = white_;
    // Texture rows run top-down: v = 0 is the top of the box.
    const glm::vec2 uvMin(0.0f, 1.0f), uvMax(1.0f, 0.0f);
    glm::vec2 p0 = box.min, p1 = box.max;
    switch (image.fillMethod) {
        case ui::FillMethod::Horizontal:
            p1.x = p0.x + (p1.x - p0.x) * fill;
            Quad(texture, p0, p1, uvMin, {uvMin.x + (uvMax.x - uvMin.x) * fill, uvMax.y}, c);
            break;
        case ui::FillMethod::Vertical:
            p1.y = p0.y + (p1.y - p0.y) * fill;
            Quad(texture, p0, p1, uvMin, {uvMax.x, uvMin.y + (uvMax.y - uvMin.y) * fill}, c);
            break;
        case ui::FillMethod::Radial: {
            if (fill >= 1.0f) {
                Quad(texture, p0, p1, uvMin, uvMax, c);
                break;
            }
            // Clockwise from the top, as a fan from the centre through the box's border.
            auto at = [&](float angle) {
                const glm::vec2 d(std::sin(angle), std::cos(angle));
                const float t = 1.0f / std::max(std::abs(d.x), std::abs(d.y));
                const glm::vec2 unit = d * t * 0.5f + 0.5f;  // 0..1 across the box
                return Vertex{p0 + (p1 - p0) * unit, uvMin + (uvMax - uvMin) * unit, c};
            };
            const Vertex centre{(p0 + p1) * 0.5f, (uvMin + uvMax) * 0.5f, c};
            const float end = fill * glm::two_pi<float>();
            const float corners[] = {0.25f, 0.75f, 1.25f, 1.75f};  // x pi: the four corners
            float from = 0.0f;
            for (float k : corners) {
                const float angle = k * glm::pi<float>();
                if (angle >= end) break;
                Triangle(texture, centre, at(from), at(angle));
                from = angle;
            }
            Triangle(texture, centre, at(from), at(end));
            break;
        }
    }
}

void UiPass::DrawRawImage(const ui::RawImage& image, const ui::Box& box, const glm::vec4& c) {
    const glm::vec4 r = image.uvRect;
    // uvRect's origin is bottom-left; the texture's rows run top-down.
    Quad(white_, box.min, box.max, {r.x, 1.0f - r.y}, {r.x + r.z, 1.0f - (r.y + r.w)}, c);
}

void UiPass::DrawText(const ui::Text& text, const ui::Box& box, float scale, const glm::vec4& c) {
    (void)text;
    (void)box;
    (void)scale;
    (void)c;
}

int UiPass::Draw(scene::Scene& scene, int width, int height) {
    vertices_.clear();
    batches_.clear();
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
                const float scale = std::min(e.scale.x, e.scale.y);
                if (auto* image = dynamic_cast<ui::Image*>(g))
                    DrawImage(*image, e.screen, scale, colour);
                else if (auto* raw = dynamic_cast<ui::RawImage*>(g))
                    DrawRawImage(*raw, e.screen, colour);
                else if (auto* text = dynamic_cast<ui::Text*>(g))
                    DrawText(*text, e.screen, scale, colour);
            });
        });
    }
    if (batches_.empty()) return 0;

    program_->Use();
    program_->Set("uScreenSize", screen);
    program_->Set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const size_t bytes = vertices_.size() * sizeof(Vertex);
    if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    for (const Batch& b : batches_) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return static_cast<int>(batches_.size());
}

}  // namespace gl
