// Material: a colour and a shader name, shared between renderers or private to one.
//
// Materials are assets, held by shared_ptr: a renderer's shared material is the same object
// for every renderer that uses it (change it and all change); MeshRenderer::material() makes a
// private copy first. A copy of a material is a new, independent material.
#pragma once

#include <memory>
#include <string>

#include <glm/vec4.hpp>

namespace render {

class Material {
  public:
    std::string name;
    std::string shader = "world";
    glm::vec4 color{1.0f};
    // 0..1: how far the colour shows as it is, whatever the light and the fog (threats glow, so
    // they read against walls of any colour).
    float emission = 0.0f;
    // Drawn with dark diagonal stripes and light edges, so the shape reads without its colour
    // (the threat aid).
    bool pattern = false;
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace render
