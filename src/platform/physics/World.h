// World: the engine's physics: colliders, kinematic bodies, the layer matrix and trigger events.
//
// The engine owns one World (platform::Engine::physics). Colliders and bodies join it from their
// OnEnable and leave it from their OnDisable; game code only sets the layer matrix, moves bodies
// and may ask the queries below.
//
// Step is called by the engine once per physics step, after every behaviour's FixedUpdate. In
// order, it:
//   1. applies the pending MovePosition / MoveRotation of every body (see Body.h);
//   2. reads every collider's world placement, lossy scale, fields and layer from the scene
//      (objects moved directly by frame code are seen here);
//   3. computes which colliders overlap (they must interpenetrate; touching is not enough);
//   4. keeps the pairs in which one side is a trigger and at least one side belongs to a body,
//      whose layers collide and whose sides do not belong to the same body;
//   5. compares them with the previous step's pairs: a new pair enters, a pair gone exits;
//   6. delivers OnTriggerExit for the pairs gone, then OnTriggerEnter for the new ones. Each
//      side's object gets the event with the other side's collider, and so does the object of
//      the side's body when that is another object. Within a pair the side that joined the world
//      first goes first; pairs go in the order in which their colliders joined the world, so a
//      run with the same input gives the same events in the same order.
// A collider that leaves the world (disabled, object deactivated or destroyed) loses its pairs at
// once and without exit events; it enters afresh if it comes back while still overlapping.
// Handlers may deactivate, destroy or add anything: an event is only delivered while both its
// colliders are still in the world, and colliders added during delivery join at the next step.
//
// Layers: 32 (0..31), all colliding with each other unless SetLayerCollision says otherwise.
// The matrix is symmetric and takes effect at the next step, for pairs already overlapping too.
//
// Queries see the scene as it is when they are called. Their results are in the order in which
// the colliders joined the world; triggers are included.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace physics {

class Collider;
class Body;

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

class World {
  public:
    static constexpr int layerCount = 32;
    static constexpr uint32_t allLayers = 0xffffffffu;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // One physics step (see above). Bodies are kinematic: the step length does not enter.
    void Step(float fixedDeltaTime);

    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool GetLayerCollision(int layerA, int layerB) const;

    // Colliders on layers in layerMask whose volume interpenetrates the ball.
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                         uint32_t layerMask = allLayers);
    // The nearest collider on layers in layerMask that the ray from origin along direction hits
    // within maxDistance; a collider the ray starts inside is not hit.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 RaycastHit* hit = nullptr, uint32_t layerMask = allLayers);

    int colliderCount() const;
    int bodyCount() const;

  private:
    friend class Collider;
    friend class Body;
    struct Impl;

    // A collider that leaves (is disabled) keeps its slot and entry, parked, for when it comes
    // back: threats are switched off and on again all through a run, and so their comings and
    // goings touch no heap. Forget lets them go, when the collider itself goes.
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Forget(Collider& collider);
    void Register(Body& body);
    void Unregister(Body& body);

    std::unique_ptr<Impl> impl_;
};

}  // namespace physics
