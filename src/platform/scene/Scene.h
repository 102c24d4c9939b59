// Scene: owns every scene object, runs the behaviour phases of the frame and the deferred destroy.
//
// Who calls what, and when (the engine's Frame(), see platform/Engine.h):
//   FixedUpdateAll   each physics step, before kinematic moves are applied (phase 2)
//   StartPending     phase 3: Start of behaviours enabled since the last start phase
//   UpdateAll        phase 4: Update of every active, enabled, started behaviour, creation order
//   FlushDestroys    phase 7: objects and behaviours whose Destroy was asked leave the scene
//   Quit             once at program end: OnApplicationQuit on every behaviour
// Structural changes during a phase are safe: objects created during UpdateAll are not updated
// until they have started; destroyed ones keep existing (and updating) until FlushDestroys.
// The two step phases walk lists of their own: the behaviours whose type declares that step
// (Behaviour.h, StepsOf), in creation order, joined as behaviours are added or copied and left
// as they are destroyed; the others, most of a scene, cost those phases nothing.
//
// The scene's fields come first. While content builds the scene (between BeginBuild and
// EndBuild, or for the life of a BuildScope) no creation step runs: a behaviour added to an
// active object, on an object switched on, or copied by Instantiate waits, and so does its
// OnEnable. EndBuild then wakes and enables every waiting behaviour whose object is active in
// the hierarchy, in creation order, each with every field the builder set, as when a scene is
// loaded. One whose object was switched off before the build ended wakes when the object is
// first switched on, as always. Outside a build, a behaviour wakes at once: inside AddBehaviour
// on an active object (so a caller that must set fields first adds it to an inactive object and
// switches that on), or once Instantiate has copied and remapped the whole hierarchy (the copy
// has the fields of the original). Behaviours already awake when a build begins enable and
// disable at once during it.
//
// Find by name, tag or type sees only objects active in the hierarchy (the type search also has
// an include-inactive form) and never an object whose Destroy was asked. Results come in
// creation order.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace scene {

class Scene {
  public:
    explicit Scene(platform::Engine* engine = nullptr);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // Creates an object, active, at the root or under parent (local values at rest).
    SceneObject& Create(std::string name, SceneObject* parent = nullptr);
    // Copies original with its children and behaviours. References inside the copied hierarchy
    // point into the copy; the copy's root is named like the original plus "(Clone)". The copy
    // wakes and enables once the whole hierarchy is copied and remapped.
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    // Deferred to FlushDestroys; the object and its children leave every find at once.
    void Destroy(SceneObject& object);
    void Destroy(Behaviour& behaviour);

    SceneObject* Find(const std::string& name) const;
    // The behaviour of type T on the object Find(name) returns, or nullptr.
    template <class T>
    T* FindBehaviour(const std::string& name) const {
        SceneObject* o = Find(name);
        return o ? o->GetBehaviour<T>() : nullptr;
    }
    SceneObject* FindWithTag(const std::string& tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(const std::string& tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_)
            if (Findable(*o, includeInactive))
                if (auto* t = o->GetBehaviour<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_)
            if (Findable(*o, includeInactive))
                for (auto* t : o->GetBehaviours<T>())
                    out.push_back(t);
        return out;
    }
    // Every object in creation order, inactive ones and those waiting to be destroyed included.
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

    // Opens a build scope (scopes nest). EndBuild closes one; closing the outermost runs the
    // creation steps that waited, as above. AbandonBuild closes one without running them.
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();
    void AbandonBuild();
    bool building() const { return buildDepth_ > 0; }

    void FixedUpdateAll();
    void StartPending();
    void UpdateAll();
    void FlushDestroys();
    void Quit();

    // Raised in FlushDestroys for each behaviour and object as it goes (routines stop, tweens are
    // killed, trigger pairs dropped by whoever listens).
    std::vector<std::function<void(Behaviour&)>> onBehaviourDestroyed;
    std::vector<std::function<void(SceneObject&)>> onObjectDestroyed;

    platform::Engine* engine() const { return engine_; }
    int behaviourCount() const { return static_cast<int>(behaviours_.size()); }
    // How many behaviours each step phase visits (live or not).
    int frameStepCount() const { return static_cast<int>(updaters_.size()); }
    int physicsStepCount() const { return static_cast<int>(fixedUpdaters_.size()); }
    // Changes whenever an object or a behaviour joins the scene or leaves it (not when one is
    // switched on or off), so a reader can keep what it found until the next change.
    uint64_t structureVersion() const { return version_; }

  private:
    friend class SceneObject;
    friend class Behaviour;

    static bool Findable(const SceneObject& o, bool includeInactive) {
        return !o.destroyRequested_ && (includeInactive || o.activeInHierarchy_);
    }
    void Register(Behaviour& b) {
        behaviours_.push_back(&b);
        if (b.steps_ & kFrameStep) updaters_.push_back(&b);
        if (b.steps_ & kPhysicsStep) fixedUpdaters_.push_back(&b);
        ++version_;
    }
    // Calls step on the live, started behaviours of list in order; behaviours added meanwhile
    // wait at its end.
    template <class Step>
    static void StepAll(const std::vector<Behaviour*>& list, Step step);
    void QueueStart(Behaviour& b);
    void Wake(Behaviour& b);
    void Enable(Behaviour& b);
    void Disable(Behaviour& b);
    void MarkDestroy(SceneObject& o);
    void DestroyObjectNow(SceneObject& o);
    void DestroyBehaviourNow(Behaviour& b);

    platform::Engine* engine_;
    std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order
    std::vector<Behaviour*> behaviours_;                 // creation order
    // Those whose type has a frame step, and those whose type has a physics step (StepsOf), in
    // creation order.
    std::vector<Behaviour*> updaters_;
    std::vector<Behaviour*> fixedUpdaters_;
    std::vector<Behaviour*> startQueue_;
    std::vector<Behaviour*> startBatch_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Behaviour*> behaviourDestroyQueue_;
    uint64_t nextSerial_ = 1;
    uint64_t version_ = 0;
    int buildDepth_ = 0;
    bool quitting_ = false;
};

// A build scope for its lifetime. Left by an exception it abandons the build: a scene that was
// not built whole does not wake.
class BuildScope {
  public:
    explicit BuildScope(Scene& scene) : scene_(scene), exceptions_(std::uncaught_exceptions()) {
        scene_.BeginBuild();
    }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
    ~BuildScope() {
        if (std::uncaught_exceptions() > exceptions_)
            scene_.AbandonBuild();
        else
            scene_.EndBuild();
    }

  private:
    Scene& scene_;
    int exceptions_;
};

}  // namespace scene
