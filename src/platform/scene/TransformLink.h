// TransformLink: one object of a parent chain with the local values it had when it was read,
// for telling later whether anything changed.
//
// "Changed" means any bit changed (SameBits): cheaper than comparing floats, and a value that is
// not a number still matches itself, so a cache keyed on it is not worked out again every time.
// The physics world keeps a collider's whole chain this way, ParentFrame a mover's parents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Transform.h"

namespace scene {

class SceneObject;

// Whether a and b hold the same bits, compared word by word straight from both sides (no
// copies, no early exit: the callers' values are a few words).
template <class T>
bool SameBits(const T& a, const T& b) {
    static_assert(sizeof(T) % 4 == 0);
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    uint32_t differ = 0;
    for (size_t i = 0; i < sizeof(T); i += 4) {
        uint32_t x, y;
        std::memcpy(&x, pa + i, 4);
        std::memcpy(&y, pb + i, 4);
        differ |= x ^ y;
    }
    return differ == 0;
}

struct TransformLink {
    const SceneObject* object;
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;

    static TransformLink Of(const Transform& t) {
        return {&t.object(), t.localPosition, t.localRotation, t.localScale};
    }
    // Whether t's local values are the ones read (whichever object t is).
    bool SameLocal(const Transform& t) const {
        return SameBits(position, t.localPosition) && SameBits(rotation, t.localRotation) &&
               SameBits(scale, t.localScale);
    }
};

}  // namespace scene
