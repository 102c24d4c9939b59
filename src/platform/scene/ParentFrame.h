// ParentFrame: what a transform's parent chain makes of it (the parent's local-to-world matrix,
// that matrix's inverse and the parent's world rotation), kept for the next call while the chain
// stays as it was.
//
// An object that moves along its own axes every frame on parents that stand still (a threat
// coming down its slot) would otherwise compose and invert the same parent matrices every frame.
// Of compares the chain, object by object and local value by local value, bit for bit, with the
// one it kept, and works the values out again only when anything differs; kept values are the
// very ones working them out would give.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/TransformLink.h"

namespace scene {

class Transform;

class ParentFrame {
  public:
    struct Values {
        glm::mat4 toWorld{1.0f};                     // parent()->localToWorldMatrix()
        glm::mat4 toLocal{1.0f};                     // its inverse
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // parent()->rotation()
    };

    // The values of t's parent; t must have one.
    const Values& Of(const Transform& t);

  private:
    // Chains deeper than this are worked out on every call.
    static constexpr int maxLinks = 4;
    bool Kept(const Transform& parent) const;

    TransformLink links_[maxLinks] = {};
    int linkCount_ = 0;  // 0: nothing kept
    Values values_;
};

}  // namespace scene
