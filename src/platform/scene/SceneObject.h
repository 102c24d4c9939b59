// SceneObject: a named node of the scene with a transform, children and behaviours.
//
// An object is active in the hierarchy when it and all its parents are active. Behaviours wake,
// enable and disable as DESIGN's lifecycle says (see Behaviour.h): adding a behaviour to an
// object active in the hierarchy wakes and enables it inside AddBehaviour (during a build, when
// the build ends: see Scene.h); switching an object on wakes (first time) and enables the
// behaviours of every object that becomes active in the hierarchy, parents before children;
// switching it off disables them, children first.
// Objects are created and destroyed through the Scene; Destroy is deferred to the end of frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Transform.h"

namespace scene {

class Scene;

class SceneObject {
  public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    std::string name;
    std::string tag = "Untagged";

    int layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31; out-of-range values are clamped

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    // True once Destroy has been asked for this object or a parent.
    bool destroyRequested() const { return destroyRequested_; }

    // Creates a behaviour on this object. T must be copy-constructible for Instantiate to copy it
    // (a behaviour that is not is left out of copies).
    template <class T, class... Args>
    T& AddBehaviour(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& b = *owned;
        owned->steps_ = StepsOf<T>();
        if constexpr (std::is_copy_constructible_v<T>) {
            owned->clone_ = [](const Behaviour& from) -> std::unique_ptr<Behaviour> {
                return std::make_unique<T>(static_cast<const T&>(from));
            };
        }
        Attach(std::move(owned));
        return b;
    }

    // The first behaviour of type T (or derived from it) on this object, or nullptr.
    template <class T>
    T* GetBehaviour() const {
        for (const auto& b : behaviours_)
            if (!b->destroyed_)
                if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetBehaviours() const {
        std::vector<T*> out;
        ForEachBehaviour<T>([&out](T& t) { out.push_back(&t); });
        return out;
    }
    // Calls fn(T&) for each behaviour GetBehaviours<T> would list, in the same order, without
    // collecting them (nothing is allocated). fn must not add or remove behaviours here.
    template <class T, class Fn>
    void ForEachBehaviour(Fn&& fn) const {
        for (const auto& b : behaviours_)
            if (!b->destroyed_)
                if (auto* t = dynamic_cast<T*>(b.get())) fn(*t);
    }
    // Depth first, this object first; inactive objects only with includeInactive.
    template <class T>
    T* GetBehaviourInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetBehaviour<T>()) return t;
        for (auto* c : children_)
            if (auto* t = c->GetBehaviourInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetBehavioursInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // Nearest behaviour of type T on this object or a parent.
    template <class T>
    T* GetBehaviourInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetBehaviour<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
    int IndexOf(const Behaviour& b) const;
    // Calls fn(Behaviour&) for every live behaviour of this object (used for event delivery).
    template <class Fn>
    void ForEachLiveBehaviour(Fn&& fn) {
        // Index loop: a handler may add behaviours to this object.
        for (size_t i = 0; i < behaviours_.size(); ++i) {
            Behaviour* b = behaviours_[i].get();
            if (b->live_ && !b->destroyed_) fn(*b);
        }
    }

  private:
    friend class Scene;
    friend class Behaviour;
    friend class Transform;

    SceneObject(Scene& scene, std::string name);

    void Attach(std::unique_ptr<Behaviour> b);
    void RefreshActive(bool parentActive);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto* t : GetBehaviours<T>())
            out.push_back(t);
        for (auto* c : children_)
            c->CollectInChildren(out, includeInactive);
    }

    Scene* scene_;
    Transform transform_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the object joins the scene
    bool destroyRequested_ = false;
    bool destroyed_ = false;
    uint64_t serial_ = 0;  // creation order
};

}  // namespace scene
