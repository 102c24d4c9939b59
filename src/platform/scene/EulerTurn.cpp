// EulerTurn: the last turn's angles and rotation, compared by their bits.
#include "platform/scene/EulerTurn.h"

#include "platform/scene/Transform.h"
#include "platform/scene/TransformLink.h"

namespace scene {

const glm::quat& EulerTurn::For(const glm::vec3& degrees) {
    // Bits, not values: -0 and +0 turn alike but need not give the same bits, and an angle that
    // is not a number still matches itself.
    if (!SameBits(degrees, degrees_)) {
        degrees_ = degrees;
        turn_ = Euler(degrees);
    }
    return turn_;
}

}  // namespace scene
