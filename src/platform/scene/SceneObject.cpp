// SceneObject: behaviours, layers and the activation walk.
#include "platform/scene/SceneObject.h"

#include <algorithm>

#include "platform/scene/Scene.h"

namespace scene {

SceneObject::SceneObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), scene_(&scene), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
    layer_ = std::clamp(layer, 0, 31);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Under an inactive parent this changes nothing yet; activeSelf_ is remembered until the
    // parent comes on.
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

int SceneObject::IndexOf(const Behaviour& b) const {
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (behaviours_[i].get() == &b) return static_cast<int>(i);
    return -1;
}

void SceneObject::Attach(std::unique_ptr<Behaviour> owned) {
    Behaviour& b = *owned;
    b.object_ = this;
    behaviours_.push_back(std::move(owned));
    scene_->Register(b);
    if (!activeInHierarchy_ || destroyed_) return;
    scene_->Wake(b);
    // Awake may have switched the object or the behaviour off, so both flags are read again after
    // Wake. During a build Wake does nothing, and Enable then refuses a behaviour that is not
    // awake.
    if (b.enabled_ && activeInHierarchy_) scene_->Enable(b);
}

void SceneObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_ && !destroyed_;
    // An unchanged state ends the walk here, since the children depend on it only through this
    // object.
    if (now == activeInHierarchy_) return;
    // Set before any hook runs, so a hook that calls SetActive(false) sees a real change and
    // disables what was already enabled.
    activeInHierarchy_ = now;
    if (now) {
        // Parents wake and enable before their children. Index loops: hooks may add behaviours
        // or children.
        for (size_t i = 0; i < behaviours_.size() && activeInHierarchy_; ++i) {
            Behaviour& b = *behaviours_[i];
            if (b.destroyed_) continue;
            scene_->Wake(b);
            if (b.enabled_ && activeInHierarchy_) scene_->Enable(b);
        }
        // Passes the current flag, not now, because a hook above may have switched this object
        // off.
        for (size_t i = 0; i < children_.size(); ++i)
            children_[i]->RefreshActive(activeInHierarchy_);
    } else {
        for (size_t i = 0; i < children_.size(); ++i)
            children_[i]->RefreshActive(false);
        // Disable skips behaviours that are not live, so one that was never enabled gets no
        // OnDisable.
        for (size_t i = 0; i < behaviours_.size(); ++i)
            scene_->Disable(*behaviours_[i]);
    }
}

}  // namespace scene
