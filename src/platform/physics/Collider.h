// Collider: a box, sphere or capsule volume on a scene object, solid or trigger.
//
// A collider is a behaviour: add one with object.AddBehaviour<BoxCollider>() (or Sphere/Capsule).
// It takes part in physics while it is enabled and its object is active in the hierarchy: it
// registers with the engine's physics world in OnEnable and leaves it in OnDisable (which a
// destroy also runs). Leaving drops its trigger pairs without exit events.
//
// Its volume follows the object's world position and rotation, and its size follows the object's
// lossy scale (see each shape). Fields may be changed at any time; the world picks the change up
// at its next step. The collider belongs to the nearest enabled Body on its object or a parent,
// if any (see Body.h); trigger events need a body on at least one side.
//
// A copy (Instantiate) is an independent collider with the same fields; it registers on its own
// when it is enabled.
#pragma once

#include <cstddef>
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/scene/Behaviour.h"

namespace physics {

class World;
class Body;

// A collider's volume in world units, centred on its world centre and turned with its object.
struct WorldShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    glm::vec3 halfExtents{0.0f};  // box
    float radius = 0.0f;          // sphere, capsule
    float halfHeight = 0.0f;      // capsule: half the distance between the centres of its caps
    int axis = 1;                 // capsule: 0 x, 1 y, 2 z, in the object's own axes
    // Set when the fields make no volume; the world says so once and leaves the collider out.
    const char* problem = nullptr;
};

class Collider : public scene::Behaviour {
  public:
    Collider() = default;
    Collider(const Collider& other);
    ~Collider() override;

    // A trigger reports enter and exit instead of being solid.
    bool isTrigger = false;
    // Centre of the volume in the object's local space.
    glm::vec3 center{0.0f};

    // The volume for an object whose lossy scale is `scale`.
    virtual WorldShape ShapeFor(const glm::vec3& scale) const = 0;

    // The nearest enabled Body on this object or a parent, or nullptr.
    Body* attachedBody() const;
    // True while this collider is in a physics world.
    bool registered() const { return world_ != nullptr; }

    void OnEnable() final;
    void OnDisable() final;

  protected:
    // Where this collider keeps the fields ShapeFor reads besides the scale: whole 4-byte words,
    // at most four. The world compares them each step and calls ShapeFor only when they, or the
    // scale, changed.
    struct Fields {
        const void* data;
        size_t size;
    };
    virtual Fields ShapeFields() const = 0;

  private:
    friend class World;
    World* world_ = nullptr;
    int slot_ = -1;
    // While disabled, the world keeps its slot and entry for it (see World.h).
    World* parkedIn_ = nullptr;
    int parkedSlot_ = -1;
};

}  // namespace physics
