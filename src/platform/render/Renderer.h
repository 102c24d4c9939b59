// Renderer: placeholder until the render model lands.
#pragma once
namespace scene { class Scene; }
namespace render {
class Renderer {
public:
    virtual ~Renderer() = default;
};
}  // namespace render
