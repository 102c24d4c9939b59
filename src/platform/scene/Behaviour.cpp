// Behaviour: enabling and disabling, and the routines a behaviour owns.
#include "platform/scene/Behaviour.h"

#include "platform/Engine.h"
#include "platform/scene/Scene.h"

namespace scene {

// A Transform is remapped through its owning object: Visit may swap that object for another, and
// the reference then takes the new owner's transform.
void References::VisitTransform(Transform*& ref) {
    if (!ref) return;
    SceneObject* o = &ref->object();
    Visit(o);
    ref = o ? &o->transform() : nullptr;
}

Transform& Behaviour::transform() const {
    return object_->transform();
}

platform::Engine& Behaviour::engine() const {
    return *object_->scene().engine();
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy();
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // While the object is inactive only the flag changes. RefreshActive reads it when the object
    // is switched on and enables the behaviour then.
    if (!object_ || destroyed_ || !object_->activeInHierarchy()) return;
    Scene& s = object_->scene();
    if (enabled)
        s.Enable(*this);
    else
        s.Disable(*this);
}

routine::Handle Behaviour::StartRoutine(routine::Routine routine) {
    // Passing this as the owner is what lets StopAllRoutines find the routine again.
    return engine().routines.Start(this, std::move(routine));
}

void Behaviour::StopRoutine(routine::Handle handle) {
    engine().routines.Stop(handle);
}

void Behaviour::StopAllRoutines() {
    engine().routines.StopAll(this);
}

}  // namespace scene
