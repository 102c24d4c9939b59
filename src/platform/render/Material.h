// Material: a colour and a shader name, shared between renderers or private to one.
//
// Materials are assets, held by shared_ptr: a renderer's shared material is the same object
// for every renderer that uses it (change it and all change); Renderer::material() makes a
// private copy first (see MeshRenderer).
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
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace render
