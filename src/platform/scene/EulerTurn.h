// EulerTurn: the rotation of a turn given in Euler angles, kept for the next call with the same
// angles.
//
// A steady spin at a steady frame rate turns by the same angles every frame; For works the
// quaternion out (scene::Euler) only when the angles differ, bit for bit, from the last call's,
// and otherwise hands back the one it kept, which is the same value.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace scene {

class EulerTurn {
  public:
    // Euler(degrees).
    const glm::quat& For(const glm::vec3& degrees);

  private:
    glm::vec3 degrees_{0.0f};
    glm::quat turn_{1.0f, 0.0f, 0.0f, 0.0f};  // Euler of no turn at all
};

}  // namespace scene
