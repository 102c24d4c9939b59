// Frustum: the six planes of a camera's view, for culling world boxes before they are drawn.
//
// GlRenderer builds one per camera from projection x view (GL clip space) and asks Sees for
// each renderer's world box. A box is seen unless it lies wholly outside one plane, so a box
// that only crosses a corner may be drawn for nothing, but nothing on screen is ever left out.
//
// Bend: the world vertex shader moves points beyond the horizon sideways (see
// assets/shaders/bend.glsl); BendReach gives how far a box's points may move, so culling can
// grow the box by it and keep what the bend brings into view.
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

struct Bend {
    float horizon = 0.0f;
    float spread = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    bool none() const { return x == 0.0f && y == 0.0f; }
    // The farthest any point of box moves under the bend (0 when it lies before the horizon).
    float Reach(const render::Bounds& box) const;
};

}  // namespace gl
