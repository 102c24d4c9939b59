// ParentFrame: the kept chain, compared link by link before the kept values are used.
#include "platform/scene/ParentFrame.h"

#include <cstring>

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace scene {

namespace {
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

bool ParentFrame::Kept(const Transform& parent) const {
    int i = 0;
    for (const Transform* p = &parent; p; p = p->parent(), ++i) {
        if (i >= linkCount_) return false;
        const Link& l = links_[i];
        if (l.object != &p->object() || !SameBits(l.position, p->localPosition) ||
            !SameBits(l.rotation, p->localRotation) || !SameBits(l.scale, p->localScale))
            return false;
    }
    return i == linkCount_;
}

const ParentFrame::Values& ParentFrame::Of(const Transform& t) {
    const Transform& parent = *t.parent();
    if (Kept(parent)) return values_;
    values_.toWorld = parent.localToWorldMatrix();
    values_.toLocal = glm::inverse(values_.toWorld);
    values_.rotation = parent.rotation();
    linkCount_ = 0;
    int n = 0;
    for (const Transform* p = &parent; p; p = p->parent(), ++n)
        if (n < maxLinks)
            links_[n] = {&p->object(), p->localPosition, p->localRotation, p->localScale};
    if (n <= maxLinks) linkCount_ = n;
    return values_;
}

}  // namespace scene
