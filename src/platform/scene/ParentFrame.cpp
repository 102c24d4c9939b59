// ParentFrame: the kept chain, compared link by link before the kept values are used.
#include "platform/scene/ParentFrame.h"

#include "platform/scene/Transform.h"

namespace scene {

bool ParentFrame::Kept(const Transform& parent) const {
    int i = 0;
    for (const Transform* p = &parent; p; p = p->parent(), ++i) {
        // With nothing kept linkCount_ is 0, so the first link already fails here.
        if (i >= linkCount_) return false;
        if (links_[i].object != &p->object() || !links_[i].SameLocal(*p)) return false;
    }
    // A chain that lost its top ancestors matches link by link but ends early: 3 kept, 2 walked
    // gives false.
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
        if (n < maxLinks) links_[n] = TransformLink::Of(*p);
    // n counts past maxLinks, so a chain of 5 leaves linkCount_ at 0 and the next call works
    // everything out again.
    if (n <= maxLinks) linkCount_ = n;
    return values_;
}

}  // namespace scene
