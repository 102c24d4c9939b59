// Frustum: the six planes of a camera's view, for culling world boxes before they are drawn.
//
// GlRenderer builds one per camera from projection x view (GL clip space) and asks Sees for
// each renderer's world box. A box is seen unless it lies wholly outside one plane, so a box
// that only crosses a corner may be drawn for nothing, but nothing inside the view is left out.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Bounds.h"

namespace gl {

class Frustum {
  public:
    explicit Frustum(const glm::mat4& viewProjection);
    bool Sees(const render::Bounds& box) const;

  private:
    glm::vec4 planes_[6];  // inside where dot(plane, (p, 1)) >= 0
};

}  // namespace gl
