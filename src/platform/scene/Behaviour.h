// Behaviour: a piece of game logic or an engine component attached to a scene object.
//
// Lifecycle, in this order (the engine calls these; game code never does):
//   Awake        once, when the object is first active in the hierarchy (at creation if it is
//                created active, else when it first becomes active), even if the behaviour is
//                disabled. While content builds the scene, it waits for the build to end, so
//                every field the builder sets is there (Scene.h, the build scope).
//   OnEnable     each time the behaviour becomes enabled and its object active in the hierarchy.
//   Start        once, in the start phase of the first frame after it was enabled (frame phase 3).
//   Update       every frame step (phase 4), in creation order, while active and enabled.
//   FixedUpdate  every physics step (phase 2), before kinematic moves are applied.
//   OnTriggerEnter / OnTriggerExit   when a trigger pair of this object (or of a collider of a
//                body on this object) starts or stops overlapping, after the physics step.
//   OnPreCull / OnPreRender          on behaviours of a camera's object, around its drawing.
//   OnDisable    each time it stops being enabled and active (also before OnDestroy).
//   OnDestroy    once, at the end of the frame in which Destroy was asked (phase 7), if it woke.
//   OnApplicationQuit                once, when the program quits, before the scene is torn down.
//
// Dispatch: the scene visits in the frame-step phase only the behaviours whose type declares
// Update, and in the physics-step phase only those whose type declares FixedUpdate (StepsOf, read
// where AddBehaviour knows the type; a copy keeps its original's). The order stays creation order.
//
// Copies: Instantiate copies behaviours with their copy constructor (AddBehaviour records how),
// then calls References() on each copy so that object references into the copied hierarchy are
// remapped to the copy. A behaviour with SceneObject/Transform/Behaviour pointers lists them there.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {
class Engine;
}
namespace physics {
class Collider;
}
namespace routine {
class Routine;
struct Handle;
}  // namespace routine

namespace scene {

class SceneObject;
class Transform;
class Behaviour;

// Visits the object references of a behaviour. Instantiate uses it to remap references that point
// into the copied hierarchy; references outside it are left alone.
class References {
  public:
    virtual ~References() = default;
    virtual void Visit(SceneObject*& object) = 0;
    virtual void Visit(Behaviour*& behaviour) = 0;

    template <class T>
    void operator()(T*& ref) {
        if constexpr (std::is_base_of_v<SceneObject, T>) {
            SceneObject* o = ref;
            Visit(o);
            ref = static_cast<T*>(o);
        } else if constexpr (std::is_same_v<T, Transform>) {
            VisitTransform(ref);
        } else {
            static_assert(std::is_base_of_v<Behaviour, T>, "only object references are remapped");
            Behaviour* b = ref;
            Visit(b);
            ref = static_cast<T*>(b);
        }
    }
    template <class T>
    void operator()(std::vector<T*>& refs) {
        for (auto*& ref : refs)
            (*this)(ref);
    }

  private:
    void VisitTransform(Transform*& ref);
};

// The per-frame steps a behaviour type has, as a set of flags.
enum Steps : unsigned { kNoSteps = 0, kFrameStep = 1u << 0, kPhysicsStep = 1u << 1 };

class Behaviour;

// The steps T declares: a type has a frame step when it (or a base below Behaviour) declares
// Update, a physics step when it declares FixedUpdate. Only the declaration counts, so a type
// that adds a step can never be left off the phase that calls it.
template <class T>
constexpr unsigned StepsOf() {
    unsigned steps = kNoSteps;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) steps |= kFrameStep;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>)
        steps |= kPhysicsStep;
    return steps;
}

class Behaviour {
  public:
    Behaviour() = default;
    // A copy starts a fresh life: it keeps the enabled flag and the fields, not the engine state.
    Behaviour(const Behaviour& other) : enabled_(other.enabled_) {}
    Behaviour& operator=(const Behaviour&) = delete;
    virtual ~Behaviour() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(physics::Collider& /*other*/) {}
    virtual void OnTriggerExit(physics::Collider& /*other*/) {}
    virtual void OnPreCull() {}
    virtual void OnPreRender() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    // Lists the object references this behaviour holds (see References).
    virtual void ReferencesOf(References& /*refs*/) {}

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    platform::Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Timed routines owned by this behaviour (see routine/Routine.h). The first step runs inside
    // StartRoutine. They stop when stopped here or when this behaviour is destroyed.
    routine::Handle StartRoutine(routine::Routine routine);
    void StopRoutine(routine::Handle handle);
    void StopAllRoutines();

  private:
    friend class SceneObject;
    friend class Scene;

    using CloneFn = std::unique_ptr<Behaviour> (*)(const Behaviour&);

    SceneObject* object_ = nullptr;
    CloneFn clone_ = nullptr;
    unsigned steps_ = kNoSteps;  // StepsOf the behaviour's type
    bool enabled_ = true;
    bool awake_ = false;
    bool live_ = false;  // OnEnable delivered and OnDisable not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyRequested_ = false;
    bool destroyed_ = false;
};

}  // namespace scene
